// SPDX-License-Identifier: Apache-2.0
// The numbers of a PDF written into room made for them: kNumberRoom bytes
// hold any of them. Always inlined, for a page's contents hold thousands.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace vta {

inline constexpr std::size_t kNumberRoom = 24;

// Writes a whole number at `at` and gives where what it wrote ends.
[[gnu::always_inline]] inline char* write_int(char* at, long long v) {
    unsigned long long u = v < 0 ? 0 - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    if (v < 0) *at++ = '-';
    int digits = 1;
    for (unsigned long long rest = u; rest >= 10; rest /= 10) ++digits;
    char* const end = at + digits;
    char* p = end;
    do {
        *--p = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u != 0);
    return end;
}

// Writes a number to the thousandth, rounded half away from zero, without
// the fraction's trailing zeros and without a point when it is whole.
[[gnu::always_inline]] inline char* write_real(char* at, double v) {
    const long long thousandths = std::llround(v * 1000);
    if (thousandths % 1000 == 0) return write_int(at, thousandths / 1000);
    if (thousandths < 0) *at++ = '-';
    const long long a = std::llabs(thousandths);
    at = write_int(at, a / 1000);
    int frac = static_cast<int>(a % 1000);
    const char digits[4] = {'.', static_cast<char>('0' + frac / 100), static_cast<char>('0' + frac / 10 % 10),
                            static_cast<char>('0' + frac % 10)};
    std::size_t n = 4;
    for (; frac % 10 == 0; frac /= 10) --n;
    std::memcpy(at, digits, n);
    return at + n;
}

}  // namespace vta
