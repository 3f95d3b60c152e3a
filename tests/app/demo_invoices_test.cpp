// SPDX-License-Identifier: Apache-2.0
// The demo's invoices are ones an accountant signs, checked on the pages that
// `vta51 demo` writes, read back from their WMF files, with the tax rules
// written here once more: each article's VAT rate, who withholds what, the
// check digit of a NIT, the arithmetic of the totals and the words.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "form/controls.h"
#include "platform/base/date.h"
#include "platform/base/encoding.h"
#include "host/database.h"
#include "tests/support/amount_words.h"
#include "tests/support/pages.h"
#include "tests/support/results.h"
#include "tests/support/test_env.h"

namespace vta {
namespace {

namespace fs = std::filesystem;
using test::kFooter;
using test::kHeader;
using test::text_at;

// The statute's VAT of each article the demo sells, by its printed code.
struct Taxed {
    double rate;  // percent; -1: excluded
    bool service;
};
const std::map<std::string, Taxed> kTaxOf = {
    {"PAP-001", {19, false}}, {"TON-85A", {19, false}}, {"SIL-ERG", {19, false}}, {"ESC-120", {19, false}},
    {"CAF-500", {5, false}},  {"AZU-250", {5, false}},  {"ARR-001", {-1, false}}, {"MAN-MTO", {19, true}},
    {"CAP-8H", {19, true}},
};

// The bases of the withholding at source in 2026 (UVT $52,374): 27 UVT for
// purchases, 4 UVT for services.
constexpr long long kPurchaseBaseCents = 27LL * 52374 * 100, kServiceBaseCents = 4LL * 52374 * 100;

// "-1,160.02" -> -116002.
long long cents_of(const std::string& text) {
    long long cents = 0;
    for (char c : text)
        if (c >= '0' && c <= '9') cents = cents * 10 + (c - '0');
    return text.find('-') == std::string::npos ? cents : -cents;
}

// The DIAN's check digit of a NIT.
int check_digit(const std::string& nit) {
    static constexpr int kWeights[] = {3, 7, 13, 17, 19, 23, 29, 37, 41, 43, 47, 53, 59, 67, 71};
    int sum = 0;
    for (std::size_t i = 0; i < nit.size(); ++i) sum += (nit[nit.size() - 1 - i] - '0') * kWeights[i];
    const int r = sum % 11;
    return r < 2 ? r : 11 - r;
}

DayNumber day_of(const std::string& ddmmyyyy) {
    if (ddmmyyyy.size() != 10) return 0;
    return day_number(std::stoi(ddmmyyyy.substr(6, 4)), std::stoi(ddmmyyyy.substr(3, 2)), std::stoi(ddmmyyyy.substr(0, 2)));
}

struct Op {
    int x, y;
    std::string text;
};

std::vector<Op> ops_of(const Page& page) {
    std::vector<Op> ops;
    for (const DrawOp& op : page.ops)
        if (const auto* t = std::get_if<TextOp>(&op)) ops.push_back({t->x, t->y, std::string(page.text_of(*t))});
    return ops;
}

// The text drawn from x on the row of the given baseline (texts of one row
// stand less than a third of a line apart); "" when none.
std::string on_row(const std::vector<Op>& ops, int y, int x_from, int x_to = 1 << 20) {
    for (const Op& o : ops)
        if (std::abs(o.y - y) < 60 && o.x >= x_from && o.x < x_to) return o.text;
    return "";
}

const Op* op_of(const std::vector<Op>& ops, const std::string& text) {
    for (const Op& o : ops)
        if (o.text == text) return &o;
    return nullptr;
}

// The amount of a withholding line stands right-aligned after its description.
std::string squeezed(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c != ' ' || (!out.empty() && out.back() != ' ')) out += c;
    return out;
}

struct Printed {
    std::vector<std::pair<std::string, long long>> lines;  // code and amount, in order
    std::vector<const Page*> pages;
};

TEST(DemoInvoices, EachOneIsAnInvoiceAnAccountantSigns) {
    test::TempDir dir;
    const auto r = test::run_process(test::vta51("demo " + test::quoted((dir / "demo").string()) + " --sin-ventanas"));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<Page> pages = test::read_copies(dir / "demo" / "factura");
    ASSERT_EQ(pages.size(), 26u);
    const auto db = test::open_for_test((dir / "demo" / "empresa.db").string(), db::OpenMode::read_only);
    ASSERT_TRUE(db);

    // The pages of each invoice, in the order they were printed.
    std::vector<std::string> order;
    std::map<std::string, Printed> invoices;
    const int code_x = kDetailArea.x + control_def(LOC_COD_IPF).x;
    const int amount_x = kDetailArea.x + control_def(LOC_VALOR_IPF).x;
    for (const Page& page : pages) {
        const std::string number = text_at(page, FCT_N_FACTURA, kHeader);
        if (order.empty() || order.back() != number) order.push_back(number);
        Printed& p = invoices[number];
        p.pages.push_back(&page);
        const std::vector<Op> ops = ops_of(page);
        for (const Op& o : ops) {
            if (o.x != code_x || o.y < kDetailArea.y || o.y > kDetailArea.bottom()) continue;
            const std::string amount = on_row(ops, o.y, amount_x);
            if (!amount.empty()) p.lines.push_back({o.text, cents_of(amount)});  // a concept line has none
        }
    }
    ASSERT_EQ(order.size(), 25u);

    ASSERT_EQ(check_digit("901555218"), 9);  // the company's own
    DayNumber last_date = 0;
    int withheld = 0, vat_withheld = 0, excluded = 0, cash = 0, credit = 0;
    std::set<double> rates_seen;
    for (std::size_t n = 0; n < order.size(); ++n) {
        const std::string& number = order[n];
        SCOPED_TRACE(number);
        EXPECT_EQ(number, "FV-" + std::to_string(1001 + n));
        const Printed& inv = invoices.at(number);
        const Page& first = *inv.pages.front();
        const Page& last = *inv.pages.back();
        for (const Page* page : inv.pages) {
            EXPECT_TRUE(test::has_text(*page, "RESPONSABLE DE IVA"));
            EXPECT_TRUE(test::has_text(*page, "901.555.218 - 9"));
        }

        // Numbers follow the dates.
        const DayNumber issued = day_of(text_at(first, FCT_F_FACTURA, kHeader));
        const DayNumber due = day_of(text_at(first, FCT_F_VENCE, kHeader));
        ASSERT_GT(issued, 0);
        ASSERT_GE(due, issued);
        EXPECT_GE(issued, last_date);
        last_date = issued;

        // The buyer's NIT carries its check digit; a 9-digit NIT from 8 or 9 is a legal person's.
        const std::string nit_shown = text_at(first, LOC_IDTERCERO, kHeader);
        const std::size_t dash = nit_shown.find(" - ");
        ASSERT_NE(dash, std::string::npos) << nit_shown;
        const std::string nit = nit_shown.substr(0, dash);
        EXPECT_EQ(nit_shown.substr(dash + 3), std::to_string(check_digit(nit))) << nit_shown;
        const bool legal_person = nit.size() == 9 && (nit[0] == '8' || nit[0] == '9');
        const std::string buyer = text_at(first, PRO_RAZONSOCIAL, kHeader);
        const bool state = buyer.starts_with("E.S.E. ");
        // The buyer's name shows whole, as the company keeps it.
        auto rows = db->query("SELECT RAZONSOCIAL FROM PRO WHERE IDTERCERO = '" + nit + "'");
        ASSERT_TRUE(rows && a_row((*rows)->next())) << nit;
        EXPECT_EQ(buyer, utf8_to_cp1252((*rows)->text(0)));

        // One VAT rate for every line; freight only with goods at 19 %.
        ASSERT_FALSE(inv.lines.empty());
        std::set<double> rates;
        std::set<bool> kinds;
        long long lines_cents = 0;
        bool freight = false;
        for (const auto& [code, cents] : inv.lines) {
            lines_cents += cents;
            if (code == "FLETE") {
                freight = true;
                continue;
            }
            const auto taxed = kTaxOf.find(code);
            ASSERT_NE(taxed, kTaxOf.end()) << code;
            rates.insert(taxed->second.rate);
            kinds.insert(taxed->second.service);
        }
        ASSERT_EQ(rates.size(), 1u) << "goods of different VAT rates on one invoice";
        ASSERT_EQ(kinds.size(), 1u) << "goods and services on one invoice";
        const double rate = *rates.begin();
        const bool services = *kinds.begin();
        if (freight) {
            EXPECT_TRUE(rate == 19 && !services);
        }
        rates_seen.insert(rate);

        // The totals, as a person adds them up.
        const std::vector<Op> ops = ops_of(last);
        const Op* subtotal_label = op_of(ops, "SUBTOTAL :");
        const Op* vat_label = op_of(ops, "IVA :");
        const Op* total_label = op_of(ops, "TOTAL :");
        const Op* words_label = op_of(ops, "Valor en Letras:");
        ASSERT_TRUE(subtotal_label && vat_label && total_label && words_label);
        const int amount_column = kDetailArea.x + control_def(LOC_SUBTOTAL).x;
        const long long subtotal = cents_of(on_row(ops, subtotal_label->y, amount_column));
        const long long vat = cents_of(on_row(ops, vat_label->y, amount_column));
        const long long total = cents_of(on_row(ops, total_label->y, amount_column));
        const std::string rate_shown =
            on_row(ops, vat_label->y, kDetailArea.x + control_def(LOC_TASA).x, amount_column);
        EXPECT_EQ(lines_cents, subtotal);
        if (rate < 0) {
            ++excluded;
            EXPECT_EQ(rate_shown, "");
            EXPECT_EQ(vat, 0);
        } else {
            EXPECT_EQ(rate_shown, (rate == 5 ? "5 %" : "19 %"));
            EXPECT_EQ(vat, std::llround(static_cast<double>(subtotal) * rate / 100 / 100) * 100);
        }
        EXPECT_EQ(total, subtotal + vat);
        std::string words;
        for (const Op& o : ops)
            if (o.x == words_label->x && o.y > words_label->y && o.y < words_label->y + 400)
                words += (words.empty() ? "" : " ") + o.text;
        const auto read = test::parse_amount_words(cp1252_to_utf8(words));
        ASSERT_TRUE(read) << words;
        EXPECT_FALSE(read->negative);
        EXPECT_EQ(std::stoll(read->pesos) * 100 + read->cents, total) << words;

        // Withholdings: at source by a legal person above the base of its kind
        // of purchase; of VAT by a state entity.
        std::vector<std::string> expected;
        const auto money = [](long long cents) {
            std::string digits = std::to_string(cents / 100), grouped;
            for (std::size_t i = 0; i < digits.size(); ++i) {
                if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
                grouped += digits[i];
            }
            const long long c = cents % 100;
            return "$" + grouped + "." + (c < 10 ? "0" : "") + std::to_string(c);
        };
        if (legal_person && subtotal >= (services ? kServiceBaseCents : kPurchaseBaseCents)) {
            ++withheld;
            const double income_rate = services ? 4 : 2.5;
            expected.push_back(std::string(services ? "4 %" : "2.5 %") + " | " +
                               utf8_to_cp1252(services ? "Retención en la fuente por servicios 4%"
                                                       : "Retención en la fuente por compras 2.5%") +
                               " " + money(std::llround(static_cast<double>(subtotal) * income_rate / 100 / 100) * 100));
            if (state && rate > 0) {
                ++vat_withheld;
                expected.push_back("15 % | " + utf8_to_cp1252("Retención de IVA 15%") + " " +
                                   money(std::llround(static_cast<double>(vat) * 0.15 / 100) * 100));
            }
        }
        std::vector<std::string> shown;
        const int rate_x = kDetailArea.x + control_def(LOC_TASARETEF).x;
        const int description_x = kDetailArea.x + control_def(LOC_DES_RETEFUENTE).x;
        for (const Op& o : ops)
            if (o.x == rate_x && o.y > total_label->y) shown.push_back(o.text + " | " + squeezed(on_row(ops, o.y, description_x)));
        EXPECT_EQ(shown, expected);

        // The payment terms agree with the due date and the observations.
        const std::string terms = text_at(last, STRING49, kFooter);
        const std::string observations = text_at(last, LOC_OBSERVACIONES_1, kFooter);
        if (due == issued) {
            ++cash;
            EXPECT_EQ(terms, "FORMA DE PAGO : Contado");
        } else {
            ++credit;
            EXPECT_EQ(terms, utf8_to_cp1252("FORMA DE PAGO : Crédito " + std::to_string(due - issued) + " días"));
        }
        if (observations.starts_with(utf8_to_cp1252("Pago a 30 días")) ||
            observations.starts_with("Descuento por pronto pago")) {
            EXPECT_NE(due, issued) << observations;
        }
        const std::string means = text_at(last, FCT_MEDIO_PAGO, kFooter);
        EXPECT_TRUE(means.starts_with("MEDIO DE PAGO : ")) << means;
        if (observations.find("transferencia bancaria") != std::string::npos) {
            EXPECT_EQ(means, "MEDIO DE PAGO : Transferencia bancaria");
        }
        if (observations.find("consignar") != std::string::npos) {
            EXPECT_EQ(means, utf8_to_cp1252("MEDIO DE PAGO : Consignaci\xC3\xB3n bancaria"));
        }
    }
    // The demo shows each kind of invoice it can.
    EXPECT_EQ(rates_seen, (std::set<double>{-1, 5, 19}));
    EXPECT_EQ(excluded, 1);
    EXPECT_GT(withheld, 0);
    EXPECT_GT(vat_withheld, 0);
    EXPECT_GT(cash, 0);
    EXPECT_GT(credit, 0);
    EXPECT_LT(withheld, 25);
}

}  // namespace
}  // namespace vta
