// SPDX-License-Identifier: Apache-2.0
// The CUFE formula against the published worked examples, and the way the
// invoice's values are written before they enter it.
#include <gtest/gtest.h>

#include <string>

#include "invoice/cufe.h"

namespace vta {
namespace {

struct CufeCase {
    const char* source;
    CufeFields fields;
    const char* composition;
    const char* cufe;
};

// The first case is the worked example of the DIAN's technical annex for
// electronic sales invoices. The credit and debit notes are the annex's, as an
// independent implementation's tests reproduce them; the transmission document
// is the annex's example with cents and a municipal tax, as several other
// implementations quote it. The notes' codes take the software PIN where an
// invoice takes the technical key, so that every field's place in the
// composition is checked, the taxes 04 and 03 included.
const CufeCase kCases[] = {
    {"annex: sales invoice",
     {"323200000129", "2019-01-16", "10:53:10-05:00", "1500000.00", "285000.00", "0.00", "0.00", "1785000.00",
      "700085371", "800199436", "693ff6f2a553c3646a063436fd4dd9ded0311471", "1"},
     "3232000001292019-01-1610:53:10-05:001500000.0001285000.00040.00030.001785000.00700085371800199436"
     "693ff6f2a553c3646a063436fd4dd9ded03114711",
     "8bb918b19ba22a694f1da11c643b5e9de39adf60311cf179179e9b33381030bcd4c3c3f156c506ed5908f9276f5bd9b4"},
    {"annex, independent: credit note",
     {"8110007871", "2019-01-12", "07:00:00-05:00", "5000.00", "950.00", "0.00", "0.00", "5950.00", "900373076",
      "8355990", "12301", "1"},
     "81100078712019-01-1207:00:00-05:005000.0001950.00040.00030.005950.009003730768355990123011",
     "907e4444decc9e59c160a2fb3b6659b33dc5b632a5008922b9a62f83f757b1c448e47f5867f2b50dbdb96f48c7681168"},
    {"annex, independent: debit note with consumption tax",
     {"ND1001", "2019-01-18", "10:58:00-05:00", "30000.00", "0.00", "2400.00", "0.00", "32400.00", "900197264",
      "10254102", "10201", "2"},
     "ND10012019-01-1810:58:00-05:0030000.00010.00042400.00030.0032400.0090019726410254102102012",
     "3fa73a86d57d9341c536afde1f85c4efd9d4591c2c22bce4dfb0e6b0d2e83b8f047a8bde7098292e9d2493e60d1c31da"},
    {"annex, quoted: transmission with cents and municipal tax",
     {"8110007871", "2019-02-20", "16:46:55-05:00", "235.28", "19.00", "0.00", "8.28", "262.56", "900373076",
      "8355990", "12345", "2"},
     "81100078712019-02-2016:46:55-05:00235.280119.00040.00038.28262.569003730768355990123452",
     "955327eb55f8bdf16d069358a063d87e1577a292cb088ec186ed60bbc38e750b7b3980659b278ead789b95f9c51a9ef7"},
};

TEST(Cufe, PublishedExamplesGiveTheirCompositionAndCode) {
    for (const CufeCase& c : kCases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(cufe_composition(c.fields), c.composition);
        EXPECT_EQ(cufe(c.fields), c.cufe);
    }
}

TEST(Cufe, EveryFieldChangesTheCode) {
    const CufeFields base = kCases[0].fields;
    std::string CufeFields::* const members[] = {
        &CufeFields::NumFac, &CufeFields::FecFac, &CufeFields::HorFac, &CufeFields::ValFac,
        &CufeFields::ValIva, &CufeFields::ValInc, &CufeFields::ValIca, &CufeFields::ValTot,
        &CufeFields::NitOFE, &CufeFields::NumAdq, &CufeFields::ClTec,  &CufeFields::TipoAmbiente,
    };
    for (auto member : members) {
        CufeFields changed = base;
        changed.*member += "0";
        EXPECT_NE(cufe(changed), kCases[0].cufe) << cufe_composition(changed);
    }
}

TEST(Cufe, ALetterBeyondAsciiEntersAsUtf8) {
    CufeFields f = kCases[0].fields;
    f.NumFac = "\xD1" + f.NumFac;  // Windows-1252, as the record holds it
    EXPECT_EQ(cufe(f), "5c2f80fd6c7ee4991e57b63c037a99334a8f290d68a7f41e8bfbac77a69112080844a3df0d9cdee10a7be3a2c3773270");
}

TEST(Cufe, AmountsHaveTwoDecimalsAPointAndNoSeparators) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {1123, "1123.00"},
        {1500000, "1500000.00"},
        {235.28, "235.28"},
        {8.2, "8.20"},
        {262.569, "262.56"},           // truncated, not rounded
        {10.999, "10.99"},
        {0.005, "0.00"},
        {0.1 + 0.2, "0.30"},           // a hair above its cent
        {1123.01 - 0.01, "1123.00"},   // a hair below
        {1234567.891, "1234567.89"},
        {0, "0.00"},
        {-0.0, "0.00"},
        {-0.001, "0.00"},
        {-5.5, "-5.50"},
        {123456789012.34, "123456789012.34"},
    };
    for (const Case& c : cases) EXPECT_EQ(cufe_amount(c.value), c.text) << c.value;
}

TEST(Cufe, TheCompanyNitEntersWithoutDotsBlanksOrCheckDigit) {
    struct Case {
        const char* nit;
        const char* digits;
    };
    const Case cases[] = {
        {"900.555.121 - 3", "900555121"},
        {"800.197.268-4", "800197268"},
        {"700085371", "700085371"},
        {" 901 555 218 ", "901555218"},
        {"NIT 900.123.456-7", "900123456"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(nit_digits(c.nit), c.digits) << c.nit;
}

}  // namespace
}  // namespace vta
