// SPDX-License-Identifier: Apache-2.0
// The pictures: any amount, day number, picture text and field value give the
// text a person expects, within the caller's buffer.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "form/pictures.h"
#include "fuzz/cents.h"
#include "fuzz/check.h"

using namespace vta;

namespace {

// "N15.2" worked out from the cents: grouped by threes, minus when not zero, blanks to 15.
std::string expected_amount(double value, bool blank_zero) {
    if (!std::isfinite(value) || std::fabs(value) >= 1e15) return std::string(kAmountWidth, '#');
    const fuzz::Cents c = fuzz::cents_of(value);
    if (c.pesos == "0" && c.cents == 0) {
        if (blank_zero) return {};
    }
    std::string grouped;
    for (std::size_t i = 0; i < c.pesos.size(); ++i) {
        if (i > 0 && (c.pesos.size() - i) % 3 == 0) grouped += ',';
        grouped += c.pesos[i];
    }
    std::string text = grouped + '.' + static_cast<char>('0' + c.cents / 10) + static_cast<char>('0' + c.cents % 10);
    if (value < 0 && (c.pesos != "0" || c.cents != 0)) text.insert(0, 1, '-');
    if (text.size() < kAmountWidth) text.insert(0, kAmountWidth - text.size(), ' ');
    return text;
}

std::string expected_date(DayNumber day) {
    using namespace std::chrono;
    const sys_days first = sys_days{year{1800} / December / 31} + days{1};
    const sys_days last = sys_days{year{9999} / December / 31};
    if (day <= 0 || day > (last - first).count() + 1) return {};
    const year_month_day ymd{first + days{day - 1}};
    const int y = static_cast<int>(ymd.year());
    char text[16];
    std::snprintf(text, sizeof text, "%02u.%02u.%04d", static_cast<unsigned>(ymd.day()),
                  static_cast<unsigned>(ymd.month()), y);
    return text;
}

template <typename T>
T take(const std::uint8_t*& data, std::size_t& size) {
    T v{};
    const std::size_t n = std::min(size, sizeof v);
    std::memcpy(&v, data, n);
    data += n;
    size -= n;
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t mode = take<std::uint8_t>(data, size);
    // A buffer smaller than some results, to show nothing is written past it.
    const std::size_t capacity = 1 + mode / 8 % 32;
    char out[64];
    std::memset(out, '\x7F', sizeof out);
    std::string_view got, want;
    std::string wanted;

    switch (mode % 4) {
        case 0: {  // an amount, as "N15.2" or "n15.2b"
            const double value = take<double>(data, size);
            wanted = expected_amount(value, mode & 4);
            got = format_amount(value, mode & 4, out, capacity);
            break;
        }
        case 1: {  // a day number as "d6."
            const DayNumber day = take<std::int32_t>(data, size);
            wanted = expected_date(day);
            got = format_date(day, out, capacity);
            if (!wanted.empty()) {
                int y = 0, m = 0, d = 0;
                fuzz::check(civil_from_day(day, y, m, d) && day_number(y, m, d) == day,
                            "a date shown reads back as its day");
            }
            break;
        }
        case 2: {  // a picture text, then a STRING value under it
            const std::size_t length = std::min<std::size_t>(take<std::uint8_t>(data, size) % 16, size);
            const std::string picture(reinterpret_cast<const char*>(data), length);
            data += length;
            size -= length;
            const Picture p = parse_picture(picture);
            const std::string value(reinterpret_cast<const char*>(data), size);
            const FieldRef field{FieldKind::fixed_text, value.data(), value.size()};
            got = format_field(p, field, out, capacity);
            // "sN" or "SN" with N a count that fits the picture; other pictures show a text whole.
            std::size_t count = 0;
            bool text_picture = picture.size() >= 2 && (picture[0] == 's' || picture[0] == 'S');
            for (std::size_t i = 1; text_picture && i < picture.size(); ++i) {
                text_picture = picture[i] >= '0' && picture[i] <= '9';
                count = count * 10 + static_cast<std::size_t>(picture[i] - '0');
                text_picture = text_picture && count <= 0xFFFF;
            }
            fuzz::check((p.kind == PictureKind::text) == text_picture, "a text picture is s or S and a count");
            if (text_picture) fuzz::check(p.count == count, "a text picture keeps the characters it names");
            if (!text_picture)
                fuzz::check(p.kind == PictureKind::none || picture == "N15.2" || picture == "n15.2b" || picture == "d6.",
                            "only the form's pictures are read as such");
            wanted = text_picture ? value.substr(0, count) : value;
            break;
        }
        default: {  // a CSTRING value: it ends at its zero byte
            const std::string value(reinterpret_cast<const char*>(data), size);
            const FieldRef field{FieldKind::c_text, value.data(), value.size()};
            got = format_field(Picture{PictureKind::text, static_cast<std::uint16_t>(mode)}, field, out, capacity);
            wanted = value.substr(0, value.find('\0')).substr(0, mode);
            break;
        }
    }
    want = std::string_view(wanted).substr(0, capacity);
    fuzz::check(got.data() == out, "the text is in the caller's buffer");
    fuzz::check(got == want, "the text is the one expected, cut at the buffer");
    for (std::size_t i = capacity; i < sizeof out; ++i) fuzz::check(out[i] == '\x7F', "nothing is written past the buffer");
    return 0;
}
