// SPDX-License-Identifier: Apache-2.0
#include "platform/base/date.h"

#include <chrono>
#include <charconv>
#include <ctime>

namespace vta {

namespace {
using namespace std::chrono;
// Day 1 is therefore 1 January 1801, which leaves 0 free to mean no date.
constexpr sys_days kDayZero = sys_days{year{1800} / December / 31};
// The calendar's years end at 9999; past it a year would no longer fit the
// calendar type and would wrap round to an earlier one.
constexpr DayNumber kLastDay = static_cast<DayNumber>((sys_days{year{9999} / December / 31} - kDayZero).count());
}  // namespace

// Dates that do not exist, such as 30 February, and years outside 1801 to 9999 give 0.
DayNumber day_number(int y, int m, int d) {
    const year_month_day ymd{year{y}, month{static_cast<unsigned>(m)}, day{static_cast<unsigned>(d)}};
    if (!ymd.ok() || y < 1801 || y > 9999) return 0;
    return static_cast<DayNumber>((sys_days{ymd} - kDayZero).count());
}

// The reverse of day_number; when it returns false, y, m and d keep their earlier values.
bool civil_from_day(DayNumber n, int& y, int& m, int& d) {
    if (n <= 0 || n > kLastDay) return false;
    const year_month_day ymd{kDayZero + days{n}};
    y = static_cast<int>(ymd.year());
    m = static_cast<int>(static_cast<unsigned>(ymd.month()));
    d = static_cast<int>(static_cast<unsigned>(ymd.day()));
    return true;
}

namespace {
std::tm local_now(long& centiseconds) {
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    std::tm tm{};
    ::localtime_r(&ts.tv_sec, &tm);
    // Both parts come from one clock reading, so the fraction belongs to the second in tm. Ten
    // million nanoseconds make a hundredth, giving 0 to 99.
    centiseconds = ts.tv_nsec / 10'000'000;
    return tm;
}
}  // namespace

DayNumber today() {
    long cs = 0;
    const std::tm tm = local_now(cs);
    return day_number(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

// Hundredths of a second since local midnight, counted from 1: midnight is 1, one second later is
// 101, and 0 does not occur.
std::int32_t time_of_day() {
    long cs = 0;
    const std::tm tm = local_now(cs);
    return static_cast<std::int32_t>(((tm.tm_hour * 60 + tm.tm_min) * 60 + tm.tm_sec) * 100 + cs) + 1;
}

DayNumber TableDate::to_day() const {
    // The year is stored low byte first: 232 and 7 give 232 + 7 * 256 = 2024.
    const int y = year[0] | (year[1] << 8);
    return day_number(y, month, day);
}

void TableDate::set(DayNumber n) {
    int y = 0, m = 0, d = 0;
    // A number without a date is stored as all zeros, which to_day turns back into 0.
    if (!civil_from_day(n, y, m, d)) { day = month = year[0] = year[1] = 0; return; }
    day = static_cast<std::uint8_t>(d);
    month = static_cast<std::uint8_t>(m);
    year[0] = static_cast<std::uint8_t>(y & 0xFF);
    year[1] = static_cast<std::uint8_t>(y >> 8);
}

// Reads the first ten characters as YYYY-MM-DD and ignores what follows, such as a time.
DayNumber parse_iso_date(std::string_view t) {
    if (t.size() < 10 || t[4] != '-' || t[7] != '-') return 0;
    int y = 0, m = 0, d = 0;
    auto num = [&](std::size_t at, std::size_t len, int& out) {
        const auto r = std::from_chars(t.data() + at, t.data() + at + len, out);
        // The whole part must be digits: "1 " stops early and is refused, not read as 1.
        return r.ec == std::errc{} && r.ptr == t.data() + at + len;
    };
    if (!num(0, 4, y) || !num(5, 2, m) || !num(8, 2, d)) return 0;
    return day_number(y, m, d);
}

}  // namespace vta
