#include "invoice/number_text.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace vta {

namespace {

// The decimal digits of |x| rounded half away from zero at `places` decimals,
// without a point: "123456" for 1234.555 at 2 places. The value rounded is the
// shortest decimal that reads back as x, so 197.44 stays 197.44 and 2.5 rounds
// to 3. At least one digit stands before the decimals ("005" for 0.05).
// Returns the number of digits written to out.
std::size_t rounded_digits(double x, int places, char* out) {
    char fixed[kNumberTextCapacity];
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
        std::size_t i = n;
        while (i-- > 0) {
            if (out[i] == '9') { out[i] = '0'; continue; }
            ++out[i];
            break;
        }
    }
    if (out[0] == '0') {
        std::memmove(out, out + 1, n - 1);
        --n;
    }
    return n;
}

bool all_zero(std::string_view digits) {
    return digits.find_first_not_of('0') == std::string_view::npos;
}

}  // namespace

double round_whole(double x) {
    if (!std::isfinite(x)) return x;
    char digits[kNumberTextCapacity];
    const std::size_t n = rounded_digits(x, 0, digits);
    double v = 0;
    std::from_chars(digits, digits + n, v);
    return x < 0 && v != 0 ? -v : v;
}

std::string_view dollar_amount_text(double amount, char (&out)[kNumberTextCapacity]) {
    constexpr std::size_t kWidth = 15;
    char digits[kNumberTextCapacity];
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
    char digits[kNumberTextCapacity];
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

std::string_view date_d6_text(DayNumber day, char (&out)[11]) {
    int y = 0, m = 0, d = 0;
    if (!civil_from_day(day, y, m, d)) return {};
    auto two = [&](int v, char* at) {
        at[0] = static_cast<char>('0' + v / 10);
        at[1] = static_cast<char>('0' + v % 10);
    };
    two(d, out);
    out[2] = '.';
    two(m, out + 3);
    out[5] = '.';
    std::to_chars(out + 6, out + 10, y);
    return {out, 10};
}

}  // namespace vta
