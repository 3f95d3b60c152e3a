// The amounts a printed invoice shows, read back from the exported pages: they
// must add up on paper, as a person checks them, and the words must say the total.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "form/controls.h"
#include "platform/encoding.h"
#include "tests/support/amount_words.h"
#include "tests/support/company_db.h"
#include "tests/support/pages.h"

namespace vta {
namespace {

using test::detail_at;
using test::kItemHeight;
using test::text_at;

// "-1,160.02" -> -116002.
long long printed_cents(const std::string& text) {
    long long cents = 0;
    for (char c : text)
        if (c >= '0' && c <= '9') cents = cents * 10 + (c - '0');
    return text.find('-') == std::string::npos ? cents : -cents;
}

long long words_cents(const std::string& words) {
    const auto read = test::parse_amount_words(cp1252_to_utf8(words));
    if (!read) {
        ADD_FAILURE() << "not an amount in words: " << words;
        return 0;
    }
    const long long cents = std::stoll(read->pesos) * 100 + read->cents;
    return read->negative ? -cents : cents;
}

TEST(Amounts, LinesOfFractionsOfACentAddUpAsPrinted) {
    struct Case {
        std::vector<double> lines;
        double rate;
        std::vector<std::string> shown;
        std::string subtotal, iva, total, words;
    };
    const std::vector<Case> cases = {
        {{0.005, 0.005, 0.005}, 0, {"0.01", "0.01", "0.01"}, "0.03", "0.00", "0.03",
         "CERO PESOS CON TRES CENTAVOS M/CTE"},
        {{-0.005, -0.005, -0.005}, 0, {"-0.01", "-0.01", "-0.01"}, "-0.03", "0.00", "-0.03",
         "MENOS CERO PESOS CON TRES CENTAVOS M/CTE"},
        {{0.125, 0.125}, 0, {"0.13", "0.13"}, "0.26", "0.00", "0.26",
         "CERO PESOS CON VEINTIS\xC9IS CENTAVOS M/CTE"},
        {{1000.015}, 16, {"1,000.02"}, "1,000.02", "160.00", "1,160.02",
         "MIL CIENTO SESENTA PESOS CON DOS CENTAVOS M/CTE"},
    };
    test::CompanyDb db;
    std::string selection;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string cns = std::to_string(i + 1);
        db.add_invoice(cns, "FV-" + cns);
        for (std::size_t k = 0; k < cases[i].lines.size(); ++k)
            test::add_items(db, cns, 1, cases[i].lines[k], "L" + std::to_string(k));
        if (cases[i].rate != 0) test::add_vat(db, cns, cases[i].rate);
        selection += " " + cns;
    }
    const auto run = test::export_pages(db.path(), db.dir.path(), selection);
    ASSERT_EQ(run.process.status, 0) << run.process.err;
    ASSERT_EQ(run.pages.size(), cases.size());

    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const Page& page = run.pages[i];
        SCOPED_TRACE("invoice " + std::to_string(i + 1));
        const int items = static_cast<int>(c.lines.size());
        std::vector<std::string> shown;
        long long lines_sum = 0;
        for (int k = 0; k < items; ++k) {
            shown.push_back(text_at(page, LOC_VALOR_IPF, detail_at(k * kItemHeight)));
            lines_sum += printed_cents(shown.back());
        }
        const auto totals = detail_at(items * kItemHeight + test::kConceptHeight);
        const std::string subtotal = text_at(page, LOC_SUBTOTAL, totals);
        const std::string iva = text_at(page, LOC_IVA, totals);
        const std::string total = text_at(page, LOC_TOTAL, totals);
        const std::string words = text_at(page, LOC_TOTALL, totals);

        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(subtotal, c.subtotal);
        EXPECT_EQ(iva, c.iva);
        EXPECT_EQ(total, c.total);
        EXPECT_EQ(words, c.words);
        EXPECT_EQ(lines_sum, printed_cents(subtotal));
        EXPECT_EQ(printed_cents(subtotal) + printed_cents(iva), printed_cents(total));
        EXPECT_EQ(words_cents(words), printed_cents(total));
    }
}

}  // namespace
}  // namespace vta
