// SPDX-License-Identifier: Apache-2.0
#include "invoice/number_text.h"

#include "platform/base/decimal.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace vta {

namespace {

bool all_zero(std::string_view digits) {
    return digits.find_first_not_of('0') == std::string_view::npos;
}

// The decimal digits rounded at `places`, read back as the nearest double.
double round_at(double x, int places) {
    if (!std::isfinite(x)) return x;
    char digits[kDecimalDigitsCapacity];
    const std::size_t n = rounded_digits(x, places, digits);
    const std::size_t whole = n - static_cast<std::size_t>(places);
    char text[kDecimalDigitsCapacity + 1];
    std::memcpy(text, digits, whole);
    std::size_t t = whole;
    if (places > 0) {
        text[t++] = '.';
        std::memcpy(text + t, digits + whole, n - whole);
        t += n - whole;
    }
    double v = 0;
    std::from_chars(text, text + t, v);
    return x < 0 && v != 0 ? -v : v;
}

}  // namespace

double round_whole(double x) { return round_at(x, 0); }

double round_cents(double x) { return round_at(x, 2); }

std::string_view dollar_amount_text(double amount, char (&out)[kNumberTextCapacity]) {
    constexpr std::size_t kWidth = 15;
    char digits[kDecimalDigitsCapacity];
    const std::size_t m = rounded_digits(std::isfinite(amount) ? amount : 0, 2, digits);
    const std::string_view all(digits, m);
    const std::string_view whole = all.substr(0, m - 2);
    const std::string_view cents = all.substr(m - 2);

    char text[kNumberTextCapacity];
    std::size_t t = 0;
    if (amount < 0 && !all_zero(all)) text[t++] = '-';
    text[t++] = '$';
    for (std::size_t i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0) text[t++] = ',';
        text[t++] = whole[i];
    }
    text[t++] = '.';
    text[t++] = cents[0];
    text[t++] = cents[1];

    const std::size_t lead = t < kWidth ? kWidth - t : 0;
    std::memset(out, ' ', lead);
    std::memcpy(out + lead, text, t);
    return {out, lead + t};
}

std::string_view rate_text(double rate, char (&out)[kNumberTextCapacity]) {
    char digits[kDecimalDigitsCapacity];
    const std::size_t n = rounded_digits(std::isfinite(rate) ? rate : 0, 2, digits);
    const std::string_view all(digits, n);
    const std::string_view whole = all.substr(0, n - 2);
    std::string_view cents = all.substr(n - 2);
    while (!cents.empty() && cents.back() == '0') cents.remove_suffix(1);

    std::size_t t = 0;
    if (rate < 0 && !all_zero(all)) out[t++] = '-';
    std::memcpy(out + t, whole.data(), whole.size());
    t += whole.size();
    if (!cents.empty()) {
        out[t++] = '.';
        std::memcpy(out + t, cents.data(), cents.size());
        t += cents.size();
    }
    out[t++] = ' ';
    out[t++] = '%';
    return {out, t};
}

}  // namespace vta
