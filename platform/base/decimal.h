// SPDX-License-Identifier: Apache-2.0
// Decimal rounding of amounts as a person reads them: on the shortest decimal
// form that reads back as the same double (1234.56 has 56 cents although the
// double lies slightly below it), half away from zero. The pictures, the
// withholding lines, the VAT and the amount in words all round this way.
#pragma once

#include <cstddef>

namespace vta {

// Room for the digits of any finite double in fixed notation.
inline constexpr std::size_t kDecimalDigitsCapacity = 420;

// The digits of |x| rounded at `places` decimals, without a point ("123456" for
// 1234.555 at 2 places), at least one digit before the decimals ("005" for
// 0.05). x must be finite; returns the number of digits written.
std::size_t rounded_digits(double x, int places, char (&out)[kDecimalDigitsCapacity]);

}  // namespace vta
