// SPDX-License-Identifier: Apache-2.0
#include "platform/base/decimal.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

namespace vta {

// Rounds in decimal text, not in binary: the shortest fixed form of |x| is split at its point, the
// wanted digits are copied behind a spare zero, and the first dropped digit decides the rounding.
std::size_t rounded_digits(double x, int places, char (&out)[kDecimalDigitsCapacity]) {
    char fixed[kDecimalDigitsCapacity];
    const auto r = std::to_chars(fixed, fixed + sizeof fixed, std::fabs(x), std::chars_format::fixed);
    const std::string_view text(fixed, static_cast<std::size_t>(r.ptr - fixed));
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);

    // One leading slot for a carry out of the first digit.
    std::size_t n = 0;
    out[n++] = '0';
    for (char c : whole) out[n++] = c;
    for (int i = 0; i < places; ++i)
        out[n++] = static_cast<std::size_t>(i) < fraction.size() ? fraction[static_cast<std::size_t>(i)] : '0';
    const std::size_t next = static_cast<std::size_t>(places);
    if (next < fraction.size() && fraction[next] >= '5') {
        // The carry runs leftwards over nines: 9.96 at 1 place is held as "099", the dropped 6
        // turns it into "100", and the spare slot becomes part of the number.
        std::size_t i = n;
        while (i-- > 0) {
            if (out[i] == '9') { out[i] = '0'; continue; }
            ++out[i];
            break;
        }
    }
    // Without a carry the spare zero goes; the regions overlap, hence memmove.
    if (out[0] == '0') {
        std::memmove(out, out + 1, n - 1);
        --n;
    }
    return n;
}

}  // namespace vta
