// SPDX-License-Identifier: Apache-2.0
// Dates as day numbers, the form the runtime formats, and the 4-byte table form.
#pragma once

#include <cstdint>
#include <string_view>

namespace vta {

// Day 1 is 1801-01-01; 0 is "no date".
using DayNumber = std::int32_t;

DayNumber day_number(int year, int month, int day);  // 0 when the date is not valid
bool civil_from_day(DayNumber n, int& year, int& month, int& day);  // false for n <= 0 or past 9999-12-31
DayNumber today();
std::int32_t time_of_day();  // hundredths of a second since midnight, plus 1

// DATE in a table record: day, month, 16-bit little-endian year.
struct TableDate {
    std::uint8_t day;
    std::uint8_t month;
    std::uint8_t year[2];

    DayNumber to_day() const;
    void set(DayNumber n);
};
static_assert(sizeof(TableDate) == 4 && alignof(TableDate) == 1);

// Parses ISO "YYYY-MM-DD"; 0 when it is not a valid date.
DayNumber parse_iso_date(std::string_view text);

}  // namespace vta
