// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/globals.h"
#include "invoice/bands.h"
#include "invoice/item_step.h"
#include "tests/invoice/company_fixture.h"

namespace vta {
namespace {

using test::Item;
using test::PrintedBand;

class ItemStep : public test::CompanyFixture {
protected:
    void SetUp() override {
        CompanyFixture::SetUp();
        city("11001", "Bogot\xC3\xA1 D.C.");
        customer("900123456", "7", "Cliente", "11001");
        retention("RF04", "Retenci\xC3\xB3n en la fuente 4%");
        retention("RI15", "Retenci\xC3\xB3n de IVA 15%");
    }
    void use_mode(ClassificationMode mode) { GLO.TP_APLICACION = mode == ClassificationMode::item_nature ? "1" : "2"; }
    std::vector<PrintedBand> item_bands() const {
        std::vector<PrintedBand> out;
        for (const auto& b : printer.bands())
            if (b.band == kItemBand) out.push_back(b);
        return out;
    }
    std::vector<PrintedBand> totals_bands() const {
        std::vector<PrintedBand> out;
        for (const auto& b : printer.bands())
            if (b.band == kTotalsBand) out.push_back(b);
        return out;
    }
    PrintedBand totals() const {
        for (const auto& b : printer.bands())
            if (b.band == kTotalsBand) return b;
        ADD_FAILURE() << "no totals band";
        return {};
    }
    void run_one(ClassificationMode mode) {
        use_mode(mode);
        printer.calls.clear();
        run({"C1"});
    }
};

const char* const kIncomeTaxLine = "Retenci\xF3n en la fuente 4%         $100.00";
const char* const kVatWithholdingLine = "Retenci\xF3n de IVA 15%         $100.00";

struct RuleCase {
    ClassificationMode mode;
    const char* nature;  // the nature the mode reads; the other source holds the opposite
    const char* tipo;
    const char* clase;
    const char* omitir;
    // Expected:
    bool item_line;
    double valor;
    double tasa1;
    const char* tasa;
    const char* retefuente;
    const char* reteiva;
};

TEST_F(ItemStep, DecisionTableInBothModes) {
    using enum ClassificationMode;
    const RuleCase cases[] = {
        // Item-nature mode: the nature comes from FCTI.
        {item_nature, "DB", "N", "Z", "", true, -100, 0, "", "", ""},
        {item_nature, "DB", "N", "", "1", false, 0, 0, "", "", ""},
        {item_nature, "DB", "C", "O", "1", true, 100, 0, "", "", ""},
        {item_nature, "DB", "C", "A", "", false, 0, -16, "16 %", "", ""},
        {item_nature, "DB", "C", "R", "", false, 0, 0, "", kIncomeTaxLine, ""},
        {item_nature, "DB", "C", "V", "", false, 0, 0, "", "", kVatWithholdingLine},
        {item_nature, "CR", "N", "", "", true, 100, 0, "", "", ""},
        {item_nature, "CR", "N", "O", "1", false, 0, 0, "", "", ""},
        {item_nature, "CR", "C", "A", "", false, 0, 16, "16 %", "", ""},
        {item_nature, "CR", "C", "O", "", false, 0, 0, "", "", ""},
        {item_nature, "CR", "C", "R", "", false, 0, 0, "", "", ""},
        {item_nature, "CR", "C", "V", "", false, 0, 0, "", "", ""},
        {item_nature, "XX", "N", "", "", false, 0, 0, "", "", ""},
        {item_nature, "DB", "Q", "O", "", false, 0, 0, "", "", ""},
        {item_nature, "DB", "C", "Z", "", false, 0, 0, "", "", ""},
        {item_nature, "db", "n", "", "", false, 0, 0, "", "", ""},
        // Master-nature mode: the nature comes from IPF; FCTI.OMITIR is not looked at.
        {master_nature, "DB", "N", "", "1", true, 100, 0, "", "", ""},
        {master_nature, "DB", "N", "", "", true, 100, 0, "", "", ""},
        {master_nature, "DB", "C", "O", "", true, 100, 0, "", "", ""},
        {master_nature, "DB", "C", "A", "", false, 0, 16, "16 %", "", ""},
        {master_nature, "CR", "C", "R", "", false, 0, 0, "", kIncomeTaxLine, ""},
        {master_nature, "CR", "C", "V", "", false, 0, 0, "", "", kVatWithholdingLine},
        {master_nature, "CR", "N", "", "", false, 0, 0, "", "", ""},
        {master_nature, "CR", "C", "O", "", false, 0, 0, "", "", ""},
        {master_nature, "CR", "C", "A", "", false, 0, 0, "", "", ""},
        {master_nature, "DB", "C", "R", "", false, 0, 0, "", "", ""},
        {master_nature, "DB", "C", "V", "", false, 0, 0, "", "", ""},
        {master_nature, "", "N", "", "", false, 0, 0, "", "", ""},
        // A longer class is not one of the four, not its first letter.
        {master_nature, "DB", "C", "AV", "", false, 0, 0, "", "", ""},
        {item_nature, "CR", "C", "Ax", "", false, 0, 0, "", "", ""},
    };
    // All rows go in before the first run: the host keeps its selections open.
    for (std::size_t n = 0; n < std::size(cases); ++n) {
        const auto& c = cases[n];
        const std::string cns = "C" + std::to_string(n);
        const std::string code = "COD" + std::to_string(n);
        const std::string other = std::string(c.nature) == "DB" ? "CR" : "DB";
        const bool item_mode = c.mode == item_nature;
        master(code, "concepto " + code, c.tipo, item_mode ? other : c.nature, c.clase);
        invoice(cns, "F" + std::to_string(n), "900123456");
        const std::string cpto = std::string(c.clase) == "V" ? "RI15" : "RF04";
        item(cns, {code, 100, item_mode ? c.nature : other, 16, cpto, c.omitir});
    }
    for (std::size_t n = 0; n < std::size(cases); ++n) {
        const auto& c = cases[n];
        const std::string code = "COD" + std::to_string(n);
        SCOPED_TRACE(std::string(c.mode == item_nature ? "item " : "master ") + c.nature + " " + c.tipo + " " +
                     c.clase + " omitir=" + c.omitir);
        use_mode(c.mode);
        printer.calls.clear();
        run({"C" + std::to_string(n)});
        const auto items = item_bands();
        ASSERT_EQ(items.size(), c.item_line ? 1u : 0u);
        if (c.item_line) {
            EXPECT_EQ(items[0].VALOR_IPF, 100);
            EXPECT_EQ(items[0].VALOR, 0);  // the base moves after the line is printed
            EXPECT_EQ(clip(items[0].COD_IPF), code);
        }
        const PrintedBand t = totals();
        EXPECT_EQ(t.VALOR, c.valor);
        EXPECT_EQ(t.TASA1, c.tasa1);
        EXPECT_EQ(t.TASA, c.tasa);
        EXPECT_EQ(t.DES_RETEFUENTE, c.retefuente);
        EXPECT_EQ(t.TASARETEF, *c.retefuente ? "16 %" : "");
        EXPECT_EQ(t.DES_RETEIVA, c.reteiva);
        EXPECT_EQ(t.TASARETEI, *c.reteiva ? "16 %" : "");
    }
}

// No rule of the table is hidden behind an earlier one.
TEST(ClassificationTable, EveryRuleIsReachable) {
    for (const auto& r : classification_rules()) {
        const ClassificationRule* found = classify(r.mode, r.nature, r.tipo, r.clase ? r.clase : "X", "");
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found, &r);
    }
}

TEST_F(ItemStep, MissingMasterRowMatchesNothing) {
    invoice("C1", "F1", "900123456");
    item("C1", {"NOEXISTE", 100, "CR", 0, "", ""});
    run_one(ClassificationMode::item_nature);
    EXPECT_TRUE(item_bands().empty());
    EXPECT_EQ(totals().VALOR, 0);
}

TEST_F(ItemStep, InvoiceWithoutItemsPrintsNoItemBand) {
    invoice("C1", "F1", "900123456");
    run_one(ClassificationMode::item_nature);
    EXPECT_TRUE(item_bands().empty());
    EXPECT_EQ(totals().VALOR, 0);
    EXPECT_EQ(totals().TASA1, 0);
}

TEST_F(ItemStep, RateRowsSumInItemNatureModeAndReplaceInMasterNatureMode) {
    master("IVA", "IVA", "C", "DB", "A");
    for (const char* cns : {"C1", "C2", "C3", "C4"}) invoice(cns, cns, "900123456");
    item("C1", {"IVA", 0, "CR", 16, "", ""});
    item("C1", {"IVA", 0, "CR", 16, "", ""});
    item("C2", {"IVA", 0, "CR", 16, "", ""});
    item("C2", {"IVA", 0, "DB", 16, "", ""});
    item("C3", {"IVA", 0, "", 16, "", ""});
    item("C3", {"IVA", 0, "", 10, "", ""});
    item("C4", {"IVA", 0, "", 2.5, "", ""});

    use_mode(ClassificationMode::item_nature);
    run({"C1", "C2"});
    auto t = totals_bands();
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].TASA1, 32);
    EXPECT_EQ(t[1].TASA1, 0);

    printer.calls.clear();
    use_mode(ClassificationMode::master_nature);
    run({"C3", "C4"});
    t = totals_bands();
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].TASA1, 10);
    EXPECT_EQ(t[0].TASA, "10 %");
    EXPECT_EQ(t[1].TASA, "2.5 %");
}

TEST_F(ItemStep, LastWithholdingLineWinsAndMissingConceptKeepsTheAmount) {
    master("RTE", "Retencion", "C", "DB", "R");
    master("RIV", "Rete IVA", "C", "DB", "V");
    invoice("C1", "F1", "900123456");
    item("C1", {"RTE", 100, "DB", 4, "RF04", ""});
    item("C1", {"RTE", 2500000, "DB", 3.5, "NOHAY", ""});
    item("C1", {"RIV", -1000, "DB", 15, "RI15", ""});
    run_one(ClassificationMode::item_nature);
    const PrintedBand t = totals();
    EXPECT_EQ(t.DES_RETEFUENTE, "   $2,500,000.00");
    EXPECT_EQ(t.TASARETEF, "3.5 %");
    EXPECT_EQ(t.DES_RETEIVA, "Retenci\xF3n de IVA 15%      -$1,000.00");
    EXPECT_EQ(t.TASARETEI, "15 %");
    EXPECT_TRUE(item_bands().empty());
    EXPECT_EQ(t.VALOR, 0);
}

TEST_F(ItemStep, ACodeOfTheMastersKeyWidthFindsItsRowAndPrintsCutAndUpperCase) {
    // 30 characters, the width of the master's key, one of them two bytes in the database.
    const std::string code = "c\xC3\xADmara-digital-0123456789-abcd";
    master(code, "c\xC3\xA1mara digital \xC3\xB1" "and\xC3\xBA", "N", "CR", "");
    invoice("C1", "F1", "900123456");
    item("C1", {code, 150, "CR", 0, "", ""});
    run_one(ClassificationMode::item_nature);
    const auto items = item_bands();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].COD_IPF, "C\xCDMARA-DIGITAL-0");
    EXPECT_EQ(clip(items[0].DES_IPF), "C\xC1MARA DIGITAL \xD1" "AND\xDA");
    EXPECT_EQ(items[0].VALOR_IPF, 150);
}

TEST_F(ItemStep, MasterRowsOfAnotherCompanyAreNotUsed) {
    master("VENTA", "Venta", "N", "CR", "", "02");
    invoice("C1", "F1", "900123456");
    item("C1", {"VENTA", 100, "CR", 0, "", ""});
    run_one(ClassificationMode::item_nature);
    EXPECT_TRUE(item_bands().empty());
}

}  // namespace
}  // namespace vta
