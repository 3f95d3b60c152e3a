// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "form/pictures.h"

namespace vta {
namespace {

struct PictureCase {
    const char* picture;
    FieldRef field;
    std::string expected;
};

FixedString<200> company("EMPRESA DE PRUEBAS DE FACTURACION LTDA 40");  // 41 characters
FixedString<16> item_code("ABCDEFGHIJKL");
CString<10> withholding_rate = [] { CString<10> c{}; c = "2.5000%"; return c; }();
CString<10> vat_rate = [] { CString<10> c{}; c = "19.00000%"; return c; }();
FixedString<20> fax("601 555 12");
CString<17> invoice_number = [] { CString<17> c{}; c = "FV-0001"; return c; }();
double zero = 0.0, small = 1.5, big = 1234567.891, negative = -98765.4, round_up = 0.005, tiny_negative = -0.001,
       ten_digits = 1234567890.12, below_half_cent = 1.005, twelve_digits = 123456789012.34, negative_max = -999999999.99;
TableDate no_date{0, 0, {0, 0}};
TableDate christmas = [] { TableDate d{}; d.set(day_number(2024, 12, 25)); return d; }();
TableDate first_of_march = [] { TableDate d{}; d.set(day_number(2025, 3, 1)); return d; }();
TableDate bad_date{31, 2, {0xE9, 0x07}};  // 31.02.2025

const PictureCase kCases[] = {
    // Text pictures cut after their count; the letter's case has no meaning.
    {"s30", bind(company), "EMPRESA DE PRUEBAS DE FACTURAC"},
    {"S10", bind(item_code), "ABCDEFGHIJ"},
    {"s6", bind(withholding_rate), "2.5000"},
    {"S8", bind(vat_rate), "19.00000"},
    {"s16", bind(invoice_number), "FV-0001"},
    // A STRING field keeps its trailing blanks up to the picture's count.
    {"s20", bind(fax), "601 555 12          "},
    {"s100", bind(fax), "601 555 12          "},
    // Amounts: two decimals, commas by threes, right-aligned in 15.
    {"N15.2", bind(zero), "           0.00"},
    {"N15.2", bind(small), "           1.50"},
    {"N15.2", bind(big), "   1,234,567.89"},
    {"N15.2", bind(negative), "     -98,765.40"},
    {"N15.2", bind(round_up), "           0.01"},
    {"N15.2", bind(tiny_negative), "           0.00"},
    // Rounded as written (1.005), not as the double lies (1.00499...), like the amount in words.
    {"N15.2", bind(below_half_cent), "           1.01"},
    {"N15.2", bind(negative_max), "-999,999,999.99"},
    {"N15.2", bind(ten_digits), "1,234,567,890.12"},
    {"N15.2", bind(twelve_digits), "123,456,789,012.34"},
    {"n15.2b", bind(zero), ""},
    {"n15.2b", bind(tiny_negative), ""},
    {"n15.2b", bind(small), "           1.50"},
    // Dates: day, month, four-digit year; no date draws nothing.
    {"d6.", bind(christmas), "25.12.2024"},
    {"d6.", bind(first_of_march), "01.03.2025"},
    {"d6.", bind(no_date), ""},
    {"d6.", bind(bad_date), ""},
};

TEST(Pictures, FormatEachKind) {
    for (const PictureCase& c : kCases) {
        char buf[64];
        const std::string got(format_field(parse_picture(c.picture), c.field, buf, sizeof buf));
        EXPECT_EQ(got, c.expected) << c.picture;
    }
}

TEST(Pictures, ParseKnowsTheFormsPictures) {
    struct {
        const char* text;
        PictureKind kind;
        int count;
    } const cases[] = {
        {"s6", PictureKind::text, 6},     {"S80", PictureKind::text, 80},  {"s100", PictureKind::text, 100},
        {"N15.2", PictureKind::amount, 0}, {"n15.2b", PictureKind::amount_blank, 0},
        {"d6.", PictureKind::date, 0},     {"", PictureKind::none, 0},      {"s", PictureKind::none, 0},
        {"s1x", PictureKind::none, 0},     {"@n15.2", PictureKind::none, 0},
        // A count too large to keep is no picture, not the smaller count it would wrap to.
        {"s65535", PictureKind::text, 65535}, {"s65537", PictureKind::none, 0},
        {"s99999999999", PictureKind::none, 0},
    };
    for (const auto& c : cases) {
        const Picture p = parse_picture(c.text);
        EXPECT_EQ(p.kind, c.kind) << c.text;
        EXPECT_EQ(p.count, c.count) << c.text;
    }
}

// Past the calendar's last year a day number once wrapped round to an earlier
// year and showed as a wrong date.
TEST(Pictures, DayNumbersPastYear9999DrawNothing) {
    char buf[16];
    const DayNumber last = day_number(9999, 12, 31);
    EXPECT_EQ(std::string(format_date(last, buf, sizeof buf)), "31.12.9999");
    for (DayNumber day : {last + 1, DayNumber{24'000'000}, DayNumber{INT32_MAX}}) {
        EXPECT_EQ(format_date(day, buf, sizeof buf).size(), 0u) << day;
        int y = 0, m = 0, d = 0;
        EXPECT_FALSE(civil_from_day(day, y, m, d)) << day;
    }
}

TEST(Pictures, UnboundFieldDrawsNothing) {
    char buf[16];
    EXPECT_TRUE(format_field(parse_picture("s20"), FieldRef{}, buf, sizeof buf).empty());
}

}  // namespace
}  // namespace vta
