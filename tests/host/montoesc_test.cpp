// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include <unicode/locid.h>
#include <unicode/rbnf.h>
#include <unicode/unistr.h>

#include "host/services.h"
#include "platform/base/encoding.h"
#include "tests/support/amount_words.h"

namespace vta {
namespace {

// Tests the Spanish amount words of MONTOESC in three ways: against fixed examples, against ICU's
// spell-out for many numbers, and by reading the words back with parse_amount_words. MONTOESC
// returns Windows-1252, so most checks go through this conversion to compare with the UTF-8
// literals here. The ICU checks cut the currency off for whole pesos, and build the full sentence
// around ICU's words for cents.
std::string words_utf8(double amount) { return cp1252_to_utf8(MONTOESC(amount)); }

TEST(Montoesc, WritesAmountsAsInvoicesPrintThem) {
    struct Case {
        double amount;
        const char* words;
    };
    // The sign is settled after rounding: -0.005 becomes one cent and keeps MENOS, while -0.004
    // becomes zero and loses it. DE comes before PESOS only when the number ends in MILLÓN,
    // MILLONES, BILLÓN or BILLONES, so 1000000 takes it and 1000001 does not.
    const Case cases[] = {
        {0, "CERO PESOS M/CTE"},
        {1, "UN PESO M/CTE"},
        {16, "DIECISÉIS PESOS M/CTE"},
        {21, "VEINTIÚN PESOS M/CTE"},
        {22, "VEINTIDÓS PESOS M/CTE"},
        {31, "TREINTA Y UN PESOS M/CTE"},
        {100, "CIEN PESOS M/CTE"},
        {101, "CIENTO UN PESOS M/CTE"},
        {1001, "MIL UN PESOS M/CTE"},
        {1431, "MIL CUATROCIENTOS TREINTA Y UN PESOS M/CTE"},
        {21000, "VEINTIÚN MIL PESOS M/CTE"},
        {101000, "CIENTO UN MIL PESOS M/CTE"},
        {1000001, "UN MILLÓN UN PESOS M/CTE"},
        {1160000, "UN MILLÓN CIENTO SESENTA MIL PESOS M/CTE"},
        {2000000, "DOS MILLONES DE PESOS M/CTE"},
        {2001000, "DOS MILLONES MIL PESOS M/CTE"},
        {1e9, "MIL MILLONES DE PESOS M/CTE"},
        {1e12, "UN BILLÓN DE PESOS M/CTE"},
        {3000000000001.0, "TRES BILLONES UN PESOS M/CTE"},
        {1234.5, "MIL DOSCIENTOS TREINTA Y CUATRO PESOS CON CINCUENTA CENTAVOS M/CTE"},
        {1234.56, "MIL DOSCIENTOS TREINTA Y CUATRO PESOS CON CINCUENTA Y SEIS CENTAVOS M/CTE"},
        {1000000.5, "UN MILLÓN DE PESOS CON CINCUENTA CENTAVOS M/CTE"},
        {0.01, "CERO PESOS CON UN CENTAVO M/CTE"},
        {7.21, "SIETE PESOS CON VEINTIÚN CENTAVOS M/CTE"},
        // Rounded on the shortest decimal form, half away from zero.
        {1.005, "UN PESO CON UN CENTAVO M/CTE"},
        {0.995, "UN PESO M/CTE"},
        {999999.995, "UN MILLÓN DE PESOS M/CTE"},
        {2.004999, "DOS PESOS M/CTE"},
        {-1431, "MENOS MIL CUATROCIENTOS TREINTA Y UN PESOS M/CTE"},
        {-0.005, "MENOS CERO PESOS CON UN CENTAVO M/CTE"},
        {-0.004, "CERO PESOS M/CTE"},
        {-0.0, "CERO PESOS M/CTE"},
    };
    for (const Case& c : cases) EXPECT_EQ(words_utf8(c.amount), c.words) << c.amount;
}

// NaN, infinity and an amount too large to be worded give an empty string rather than partial
// words. The first check compares raw bytes, without the conversion, to pin the encoding itself.
TEST(Montoesc, IsWindows1252AndEmptyForAmountsWithoutWords) {
    EXPECT_EQ(MONTOESC(1e6), "UN MILL\xD3N DE PESOS M/CTE");
    EXPECT_EQ(MONTOESC(NAN), "");
    EXPECT_EQ(MONTOESC(INFINITY), "");
    EXPECT_EQ(MONTOESC(1e300), "");
}

// ICU's Spanish spell-out, upper case, with the final "UNO" apocopated as it
// is before "PESOS" and "CENTAVOS".
class IcuWords {
public:
    IcuWords() : format_(icu::URBNF_SPELLOUT, icu::Locale("es"), status_) {
        // ICU calls do nothing once the status holds a failure, so one ok() after construction
        // covers both the constructor and this call.
        format_.setDefaultRuleSet("%spellout-cardinal-masculine", status_);
    }
    bool ok() const { return U_SUCCESS(status_); }
    std::string operator()(std::int64_t n) {
        icu::UnicodeString s;
        format_.format(n, s);
        // ICU puts soft hyphens (U+00AD) inside its words; they would make equal words compare
        // unequal.
        s.findAndReplace(icu::UnicodeString(static_cast<UChar>(0x00AD)), icu::UnicodeString());
        s.toUpper(icu::Locale("es"));
        std::string out;
        s.toUTF8String(out);
        const auto ends_with = [&](std::string_view tail) {
            return out.size() >= tail.size() && out.compare(out.size() - tail.size(), tail.size(), tail) == 0;
        };
        // VEINTIUNO also ends in UNO, so it must be tried first: cutting one letter would give
        // VEINTIUN without its accent. The nine bytes are all ASCII. Other numbers just lose the
        // O, as CIENTO UNO becomes CIENTO UN.
        if (ends_with("VEINTIUNO"))
            out.replace(out.size() - 9, 9, "VEINTIÚN");
        else if (ends_with("UNO"))
            out.resize(out.size() - 1);
        return out;
    }
private:
    // Must stay declared before format_, whose constructor takes it by reference; members are
    // initialised in declaration order.
    UErrorCode status_ = U_ZERO_ERROR;
    icu::RuleBasedNumberFormat format_;
};

// The number words of MONTOESC for whole pesos, without the currency.
std::string peso_words(std::int64_t n) {
    std::string w = words_utf8(static_cast<double>(n));
    // The longest tail goes first, because " PESOS M/CTE" also ends the DE form: 2000000 would
    // otherwise leave "DOS MILLONES DE" instead of "DOS MILLONES".
    for (std::string_view tail : {" DE PESOS M/CTE", " PESOS M/CTE", " PESO M/CTE"}) {
        if (w.size() > tail.size() && w.compare(w.size() - tail.size(), tail.size(), tail) == 0) {
            w.resize(w.size() - tail.size());
            break;
        }
    }
    return w;
}

TEST(Montoesc, NumberWordsAgreeWithIcu) {
    IcuWords icu;
    ASSERT_TRUE(icu.ok());
    for (std::int64_t n = 0; n <= 20000; ++n) ASSERT_EQ(peso_words(n), icu(n)) << n;
    // The fixed seed makes a failure repeatable with the same standard library.
    std::mt19937_64 random(51);
    // The largest scale, 10^15, is below 2^53, so each number picked converts to double exactly
    // and both sides word the same value.
    for (std::int64_t scale : {100'000LL, 10'000'000LL, 10'000'000'000LL, 1'000'000'000'000'000LL}) {
        std::uniform_int_distribution<std::int64_t> pick(0, scale);
        for (int i = 0; i < 3000; ++i) {
            const std::int64_t n = pick(random);
            ASSERT_EQ(peso_words(n), icu(n)) << n;
        }
    }
    // Round scales are unlikely to be picked at random. The last number has 21 in the billones,
    // the millones and the units, so it needs the shortened form in all three places.
    for (std::int64_t n : {1'000'000LL, 21'000'000LL, 1'000'000'000LL, 1'001'000'000LL, 1'000'000'000'000LL,
                           21'000'021'000'021LL})
        EXPECT_EQ(peso_words(n), icu(n)) << n;
}

TEST(Montoesc, CentWordsAgreeWithIcu) {
    IcuWords icu;
    ASSERT_TRUE(icu.ok());
    for (int c = 1; c < 100; ++c) {
        // The peso part stays fixed at DOS PESOS, so only the cents vary; one cent alone takes the
        // singular.
        const std::string expected =
            "DOS PESOS CON " + icu(c) + (c == 1 ? " CENTAVO M/CTE" : " CENTAVOS M/CTE");
        EXPECT_EQ(words_utf8(2 + c / 100.0), expected) << c;
    }
}

// The reader the fuzz target uses to check that the words name their amount:
// it reads what MONTOESC writes and refuses words that are not well formed.
TEST(Montoesc, WordsReadBackAsTheirAmount) {
    struct Case {
        double amount;
        std::string pesos;
        int cents;
    };
    // Pesos are compared as text because 1e22 does not fit in 64 bits; it is still exact as a
    // double, so its digits are a one and 22 zeros.
    const Case cases[] = {
        {0, "0", 0}, {1, "1", 0}, {0.01, "0", 1}, {1431.5, "1431", 50}, {21000, "21000", 0}, {100000, "100000", 0},
        {101001, "101001", 0}, {1e6, "1000000", 0}, {1000001, "1000001", 0}, {2e12, "2000000000000", 0},
        {-7.25, "7", 25}, {1.005, "1", 1}, {1e22, "1" + std::string(22, '0'), 0},
    };
    for (const Case& c : cases) {
        const std::string words = words_utf8(c.amount);
        const auto read = test::parse_amount_words(words);
        ASSERT_TRUE(read.has_value()) << words;
        EXPECT_EQ(read->pesos, c.pesos) << words;
        EXPECT_EQ(read->cents, c.cents) << words;
        // The sign is reported apart from the digits: -7.25 reads as "7", 25 and negative.
        EXPECT_EQ(read->negative, c.amount < 0) << words;
    }
    // Each entry breaks one form that MONTOESC keeps to, such as singular and plural, DE after a
    // round million, larger scales before smaller ones, or single blanks. MENOS CERO PESOS is
    // refused because an amount that rounds to zero is written without a sign.
    for (const char* bad : {"UN MIL PESOS M/CTE", "DOS PESO M/CTE", "UN PESOS M/CTE", "DOS MILLÓN DE PESOS M/CTE",
                            "UN MILLÓN PESOS M/CTE", "MIL UN MILLONES PESOS M/CTE", "CIENTO PESOS M/CTE",
                            "TREINTA Y DIEZ PESOS M/CTE", "DOS PESOS CON UN CENTAVOS M/CTE", "DOS PESOS",
                            "MENOS CERO PESOS M/CTE", "UN MILLÓN UN BILLÓN DE PESOS M/CTE", "DOS  PESOS M/CTE"})
        EXPECT_FALSE(test::parse_amount_words(bad).has_value()) << bad;
}

}  // namespace
}  // namespace vta
