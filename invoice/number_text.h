// SPDX-License-Identifier: Apache-2.0
// Number texts that the invoice generation writes into the working record
// itself (the form formats the bound amounts on its own).
#pragma once

#include <cstddef>
#include <string_view>

namespace vta {

// x rounded to a whole number, halfway away from zero, on its decimal value.
double round_whole(double x);

// x rounded to the cent the same way: the amount the picture prints.
double round_cents(double x);

// Room for any text below, however large the amount.
inline constexpr std::size_t kNumberTextCapacity = 420;

// "N$15.2": a dollar sign right before the digits, thousands separated by
// commas, two decimals, right-aligned in 15 characters ("      $1,000.00",
// "     -$1,000.00"). A wider amount is written whole. Returns the text in out.
std::string_view dollar_amount_text(double amount, char (&out)[kNumberTextCapacity]);

// A rate as printed: whole rates without decimals ("16 %"), others with up to
// two decimals and no trailing zeros ("2.5 %", "0.75 %").
std::string_view rate_text(double rate, char (&out)[kNumberTextCapacity]);

}  // namespace vta
