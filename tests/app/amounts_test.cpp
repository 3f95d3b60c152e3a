// SPDX-License-Identifier: Apache-2.0
// The amounts a printed invoice shows, read back from the exported pages: they
// must add up on paper, as a person checks them, and the words must say the total.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "form/controls.h"
#include "platform/base/encoding.h"
#include "platform/base/text.h"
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

int right_edge(const Page& page, const TextOp& t) {
    int x = t.x;
    for (std::int16_t d : page.dx_of(t)) x += d;
    return x;
}

// The withholding controls show at most 70 characters of description and
// amount, within their width: the description gives way, never the amount.
TEST(Amounts, ALongWithholdingDescriptionNeverCutsItsAmount) {
    const std::string long_name = "Retenci\xC3\xB3n en la fuente por compras generales declarantes";  // 56
    const std::string longer_name = long_name + " del 2.5 %";                                        // 66
    struct Case {
        int control;
        std::string description;  // UTF-8, as the database holds it
        double amount;
        std::string amount_text;
        std::string shown;  // when the test knows it whole
    };
    const std::vector<Case> cases = {
        {LOC_DES_RETEFUENTE, long_name, 25000, "$25,000.00", utf8_to_cp1252(long_name) + " $25,000.00"},
        {LOC_DES_RETEIVA, longer_name, 3750.5, "$3,750.50", utf8_to_cp1252(longer_name).substr(0, 60) + " $3,750.50"},
        {LOC_DES_RETEIVA, "Reteiva 15 %", 3750, "$3,750.00", "Reteiva 15 %       $3,750.00"},
        // Capitals are wider: the width cuts the description before 70 characters do.
        {LOC_DES_RETEFUENTE, "RETENCION EN LA FUENTE POR COMPRAS GENERALES DECLARANTES", 1234567.89, "$1,234,567.89", ""},
    };
    test::CompanyDb db;
    db.sql("INSERT INTO IPF(CIAUSR, CODIGO, DESCRIPCION, TIPO, NATURALEZA, CLASE) VALUES "
           "('01', 'RTF', 'Retefuente', 'C', 'CR', 'R'), ('01', 'RTI', 'Reteiva', 'C', 'CR', 'V');");
    std::string selection;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const std::string cns = std::to_string(i + 1), concept_code = "C" + cns;
        db.add_invoice(cns, "FV-" + cns);
        test::add_items(db, cns, 1, 1000000);
        db.sql("INSERT INTO RET(CPTORETEN, DESCRIPCION) VALUES ('" + concept_code + "', '" + c.description + "');"
               "INSERT INTO FCTI(CNSFCT, CODIGO, VALOR, NATURALEZA, TASA, CPTORETEN, OMITIR) VALUES ('" + cns +
               "', '" + (c.control == LOC_DES_RETEFUENTE ? "RTF" : "RTI") + "', " + std::to_string(c.amount) +
               ", 'CR', 2.5, '" + concept_code + "', '');");
        selection += " " + cns;
    }
    const auto run = test::export_pages(db.path(), db.dir.path(), selection);
    ASSERT_EQ(run.process.status, 0) << run.process.err;
    ASSERT_EQ(run.pages.size(), cases.size());
    const auto totals = detail_at(kItemHeight + test::kConceptHeight);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE("invoice " + std::to_string(i + 1));
        const std::string text = text_at(run.pages[i], c.control, totals);
        if (!c.shown.empty()) {
            EXPECT_EQ(text, c.shown);
        }
        const std::string tail = " " + c.amount_text;
        ASSERT_GT(text.size(), tail.size());
        EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
        const std::string head(clip(std::string_view(text).substr(0, text.size() - tail.size())));
        EXPECT_FALSE(head.empty());
        EXPECT_EQ(utf8_to_cp1252(c.description).substr(0, head.size()), head);
        EXPECT_LE(text.size(), 70u);
        const TextOp* op = test::find_text(run.pages[i], text);
        ASSERT_NE(op, nullptr);
        const ControlDef& def = control_def(c.control);
        EXPECT_LE(right_edge(run.pages[i], *op), totals.x + def.x + def.width);
    }
}

}  // namespace
}  // namespace vta
