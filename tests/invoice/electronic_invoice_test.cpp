// SPDX-License-Identifier: Apache-2.0
// The electronic invoice's mark as the invoice step makes it from the
// company's settings and the invoice's rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/invoice/company_fixture.h"

namespace vta {
namespace {

constexpr const char* kAnnexKey = "693ff6f2a553c3646a063436fd4dd9ded0311471";
constexpr const char* kAnnexCufe =
    "8bb918b19ba22a694f1da11c643b5e9de39adf60311cf179179e9b33381030bcd4c3c3f156c506ed5908f9276f5bd9b4";

class ElectronicInvoice : public test::CompanyFixture {
protected:
    void SetUp() override {
        CompanyFixture::SetUp();
        city("11001", "Bogot\xC3\xA1 D.C.");
        customer("800199436", "1", "Cliente S.A.S.", "11001");
        master("VENTA", "Venta", "N", "CR", "");
        master("IVA19", "IVA 19%", "C", "CR", "A");
        // The company header as the run reads it: dots, blanks and a check digit.
        st.LOC.NIT = "700.085.371 - 5";
    }
    void setting(const std::string& key, const std::string& value) {
        sql("INSERT INTO VSV (CIAUSR, CLAVE, VALOR) VALUES ('01', ?, ?)", {key, value});
    }
    // The invoice of the annex's worked example, from table rows.
    void annex_invoice(const std::string& cns = "E1") {
        invoice(cns, "323200000129", "800199436", "11001", "2019-01-16");
        sql("UPDATE FCT SET H_FACTURA = '10:53:10' WHERE CNSFCT = ?", {cns});
        item(cns, {"VENTA", 1500000, "CR", 0, "", ""});
        item(cns, {"IVA19", 0, "CR", 19, "", ""});
    }
    void annex_settings() {
        setting("Fct:Electronica", "1");
        setting("Fct:ClaveTecnica", kAnnexKey);
        setting("Fct:Ambiente", "1");
    }
    static std::string qr_text(const std::string& time, const std::string& cufe, const std::string& url) {
        return "NumFac: 323200000129\nFecFac: 2019-01-16\nHorFac: " + time +
               "\nNitFac: 700085371\nDocAdq: 800199436\nValFac: 1500000.00\nValIva: 285000.00\n"
               "ValOtroIm: 0.00\nValTolFac: 1785000.00\nCUFE: " + cufe + "\nQRCode: " + url + cufe;
    }
};

TEST_F(ElectronicInvoice, TheAnnexExampleFromTableRowsGivesTheAnnexCufeAndItsQrText) {
    annex_settings();
    annex_invoice();
    run({"E1"});
    ASSERT_EQ(printer.marks.size(), 1u);
    EXPECT_EQ(printer.marks[0].cufe, kAnnexCufe);
    EXPECT_EQ(printer.marks[0].qr_text,
              qr_text("10:53:10-05:00", kAnnexCufe, "https://catalogo-vpfe.dian.gov.co/document/searchqr?documentkey="));
}

TEST_F(ElectronicInvoice, TheMarkFollowsTheTotalsBandOfItsInvoice) {
    annex_settings();
    annex_invoice("E1");
    annex_invoice("E2");
    sql("UPDATE FCT SET N_FACTURA = '323200000130' WHERE CNSFCT = 'E2'", {});
    run({"E1", "E2"});
    ASSERT_EQ(printer.marks.size(), 2u);
    EXPECT_EQ(printer.marks[0].cufe, kAnnexCufe);
    EXPECT_NE(printer.marks[1].cufe, kAnnexCufe);
    EXPECT_NE(printer.marks[1].qr_text.find("NumFac: 323200000130\n"), std::string::npos);
}

TEST_F(ElectronicInvoice, WithoutTheTimeOrEnvironmentTheTestEnvironmentAndMidnightApply) {
    setting("Fct:Electronica", "1");
    setting("Fct:ClaveTecnica", kAnnexKey);
    annex_invoice();
    sql("UPDATE FCT SET H_FACTURA = NULL", {});
    run({"E1"});
    ASSERT_EQ(printer.marks.size(), 1u);
    const std::string& text = printer.marks[0].qr_text;
    EXPECT_NE(text.find("HorFac: 00:00:00-05:00\n"), std::string::npos) << text;
    EXPECT_NE(text.find("QRCode: https://catalogo-vpfe-hab.dian.gov.co/document/searchqr?documentkey=" +
                        printer.marks[0].cufe),
              std::string::npos)
        << text;
    EXPECT_NE(printer.marks[0].cufe, kAnnexCufe);
}

TEST_F(ElectronicInvoice, AProvidersCufeIsPrintedAsItIsAndLeadsTheSearch) {
    annex_settings();
    setting("Fct:UrlDian", "https://ejemplo.test/buscar?clave=");
    annex_invoice();
    const std::string given(96, 'a');
    sql("UPDATE FCT SET CUFE = ?", {given + "  "});
    run({"E1"});
    ASSERT_EQ(printer.marks.size(), 1u);
    EXPECT_EQ(printer.marks[0].cufe, given);
    EXPECT_EQ(printer.marks[0].qr_text, qr_text("10:53:10-05:00", given, "https://ejemplo.test/buscar?clave="));
}

TEST_F(ElectronicInvoice, ATableWithoutTheElectronicColumnsStillPrints) {
    annex_settings();
    annex_invoice();
    sql("ALTER TABLE FCT DROP COLUMN CUFE", {});
    sql("ALTER TABLE FCT DROP COLUMN H_FACTURA", {});
    run({"E1"});
    ASSERT_EQ(printer.marks.size(), 1u);
    EXPECT_NE(printer.marks[0].qr_text.find("HorFac: 00:00:00-05:00\n"), std::string::npos) << printer.marks[0].qr_text;
}

TEST_F(ElectronicInvoice, OnlyTheValueOneSwitchesItOn) {
    annex_invoice();
    for (const char* value : {"", "0", "2", "si", "S", " 1", "10"}) {
        SCOPED_TRACE(value);
        sql("DELETE FROM VSV", {});
        setting("Fct:Electronica", value);
        setting("Fct:ClaveTecnica", kAnnexKey);
        printer.marks.clear();
        run({"E1"});
        EXPECT_TRUE(printer.marks.empty());
        EXPECT_FALSE(printer.bands().empty());
    }
}

}  // namespace
}  // namespace vta
