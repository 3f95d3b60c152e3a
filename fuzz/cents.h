// SPDX-License-Identifier: Apache-2.0
// An amount rounded to the cent as a person reads it, worked out apart from
// the module's own rounding: from the shortest decimal form of the double,
// half away from zero, digit by digit; a double too large to hold cents is
// the whole number it is.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

namespace vta::fuzz {

struct Cents {
    std::string pesos;  // decimal digits, no leading zero, "0" for none
    int cents = 0;
};

inline Cents cents_of(double x) {
    // From 2^53 on every double is a whole number, and all of its digits are its own.
    if (std::fabs(x) >= 0x1p53) {
        char whole[400];
        std::snprintf(whole, sizeof whole, "%.0f", std::fabs(x));
        return {whole, 0};
    }
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific);
    const std::string text(buf, r.ptr);
    const std::size_t e = text.find('e');
    std::string digits = text.substr(0, 1) + (e > 2 ? text.substr(2, e - 2) : "");
    const long exponent = std::stol(text.substr(e + 1));
    // Digits before the point of x * 100.
    const long whole = exponent + 1 + 2;
    std::string scaled;
    if (whole <= 0) {
        scaled = whole == 0 && digits[0] >= '5' ? "1" : "0";
    } else if (static_cast<std::size_t>(whole) >= digits.size()) {
        scaled = digits + std::string(static_cast<std::size_t>(whole) - digits.size(), '0');
    } else {
        scaled = digits.substr(0, static_cast<std::size_t>(whole));
        if (digits[static_cast<std::size_t>(whole)] >= '5') {
            std::size_t i = scaled.size();
            while (i > 0 && scaled[i - 1] == '9') scaled[--i] = '0';
            if (i == 0) scaled.insert(scaled.begin(), '1');
            else ++scaled[i - 1];
        }
    }
    if (scaled.size() < 3) scaled.insert(0, 3 - scaled.size(), '0');
    Cents c;
    c.cents = (scaled[scaled.size() - 2] - '0') * 10 + (scaled.back() - '0');
    c.pesos = scaled.substr(0, scaled.size() - 2);
    const std::size_t first = c.pesos.find_first_not_of('0');
    c.pesos = first == std::string::npos ? "0" : c.pesos.substr(first);
    return c;
}

}  // namespace vta::fuzz
