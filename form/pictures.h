// SPDX-License-Identifier: Apache-2.0
// Pictures: how a field's value becomes the text its control draws. Each
// formatter writes into the caller's buffer and allocates nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "form/bindings.h"
#include "platform/base/date.h"

namespace vta {

enum class PictureKind : std::uint8_t {
    none,         // text and line controls
    text,         // "sN" / "SN": the first N characters
    amount,       // "N15.2"
    amount_blank, // "n15.2b": as "N15.2", zero draws nothing
    date,         // "d6.": dd.mm.yyyy
};

struct Picture {
    PictureKind kind = PictureKind::none;
    std::uint16_t count = 0;  // characters kept by a text picture
};

// Reads the picture texts the form uses; anything else is PictureKind::none.
constexpr Picture parse_picture(std::string_view p) {
    if (p.size() >= 2 && (p[0] == 's' || p[0] == 'S')) {
        std::uint32_t n = 0;
        for (std::size_t i = 1; i < p.size(); ++i) {
            if (p[i] < '0' || p[i] > '9') return {};
            n = n * 10 + static_cast<std::uint32_t>(p[i] - '0');
            // A count too large to keep is no picture, rather than a smaller count.
            if (n > 0xFFFF) return {};
        }
        return {PictureKind::text, static_cast<std::uint16_t>(n)};
    }
    if (p == "N15.2") return {PictureKind::amount, 0};
    if (p == "n15.2b") return {PictureKind::amount_blank, 0};
    if (p == "d6.") return {PictureKind::date, 0};
    return {};
}

// Characters of an amount picture: the text is right-aligned in them.
inline constexpr std::size_t kAmountWidth = 15;

// The first `count` characters of value.
std::string_view format_text(std::string_view value, std::size_t count, char* out, std::size_t capacity);

// Two decimals, digits grouped by threes with commas, a leading minus when
// negative, right-aligned in 15 with blanks. A value too wide for 15 is given
// in full, unpadded. blank_zero: a value that rounds to zero gives "".
std::string_view format_amount(double value, bool blank_zero, char* out, std::size_t capacity);

// dd.mm.yyyy; no date (0 or not valid) gives "".
std::string_view format_date(DayNumber day, char* out, std::size_t capacity);

// The text of the bound field under the picture. STRING fields keep their
// trailing blanks; CSTRING fields end at their zero byte.
std::string_view format_field(const Picture& picture, const FieldRef& field, char* out, std::size_t capacity);

}  // namespace vta
