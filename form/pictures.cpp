// SPDX-License-Identifier: Apache-2.0
#include "form/pictures.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "platform/base/decimal.h"

namespace vta {

namespace {

std::string_view copy_out(std::string_view s, char* out, std::size_t capacity) {
    const std::size_t n = std::min(s.size(), capacity);
    std::memcpy(out, s.data(), n);
    return {out, n};
}

// Amounts beyond this have no place on an invoice; they show as a row of '#'
// rather than overflow the conversion to whole cents.
constexpr double kLargestAmount = 1e15;

}  // namespace

std::string_view format_text(std::string_view value, std::size_t count, char* out, std::size_t capacity) {
    return copy_out(value.substr(0, std::min(value.size(), count)), out, capacity);
}

std::string_view format_amount(double value, bool blank_zero, char* out, std::size_t capacity) {
    if (!std::isfinite(value) || std::fabs(value) >= kLargestAmount) {
        char hashes[kAmountWidth];
        std::memset(hashes, '#', sizeof hashes);
        return copy_out({hashes, sizeof hashes}, out, capacity);
    }
    char rounded[kDecimalDigitsCapacity];
    const std::size_t n = rounded_digits(value, 2, rounded);
    long long cents = 0;
    std::from_chars(rounded, rounded + n, cents);
    if (cents == 0 && blank_zero) return {out, 0};

    // Built from the right: two decimals, the point, then the digit groups.
    char buf[32];
    std::size_t at = sizeof buf;
    long long rest = cents;
    buf[--at] = static_cast<char>('0' + rest % 10);
    rest /= 10;
    buf[--at] = static_cast<char>('0' + rest % 10);
    rest /= 10;
    buf[--at] = '.';
    int digits = 0;
    do {
        if (digits > 0 && digits % 3 == 0) buf[--at] = ',';
        buf[--at] = static_cast<char>('0' + rest % 10);
        rest /= 10;
        ++digits;
    } while (rest > 0);
    if (value < 0 && cents != 0) buf[--at] = '-';
    while (sizeof buf - at < kAmountWidth) buf[--at] = ' ';
    return copy_out({buf + at, sizeof buf - at}, out, capacity);
}

std::string_view format_date(DayNumber day, char* out, std::size_t capacity) {
    int y = 0, m = 0, d = 0;
    if (!civil_from_day(day, y, m, d)) return {out, 0};
    const char text[10] = {
        static_cast<char>('0' + d / 10), static_cast<char>('0' + d % 10), '.',
        static_cast<char>('0' + m / 10), static_cast<char>('0' + m % 10), '.',
        static_cast<char>('0' + y / 1000), static_cast<char>('0' + y / 100 % 10),
        static_cast<char>('0' + y / 10 % 10), static_cast<char>('0' + y % 10),
    };
    return copy_out({text, sizeof text}, out, capacity);
}

std::string_view format_field(const Picture& picture, const FieldRef& field, char* out, std::size_t capacity) {
    if (field.data == nullptr) return {out, 0};
    switch (field.kind) {
        case FieldKind::fixed_text:
        case FieldKind::c_text: {
            const char* s = static_cast<const char*>(field.data);
            const std::size_t n = field.kind == FieldKind::c_text ? ::strnlen(s, field.width) : field.width;
            const std::size_t keep = picture.kind == PictureKind::text ? picture.count : n;
            return format_text({s, n}, keep, out, capacity);
        }
        case FieldKind::real: {
            double v;
            std::memcpy(&v, field.data, sizeof v);
            return format_amount(v, picture.kind == PictureKind::amount_blank, out, capacity);
        }
        case FieldKind::date:
            return format_date(static_cast<const TableDate*>(field.data)->to_day(), out, capacity);
    }
    return {out, 0};
}

}  // namespace vta
