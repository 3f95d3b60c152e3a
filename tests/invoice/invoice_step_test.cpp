// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "host/globals.h"
#include "host/host_setup.h"
#include "host/services.h"
#include "invoice/bands.h"
#include "tests/invoice/company_fixture.h"

namespace vta {
namespace {

using test::Item;
using test::PrintedBand;

class InvoiceStep : public test::CompanyFixture {
protected:
    void SetUp() override {
        CompanyFixture::SetUp();
        city("11001", "Bogot\xC3\xA1 D.C.");
        city("05001", "Medell\xC3\xADn");
        customer("900123456", "7", "Ferreter\xC3\xAD" "a El Tornillo S.A.S.", "05001");
        master("VENTA", "Venta de mercanc\xC3\xAD" "a", "N", "CR", "");
        master("IVA16", "IVA 16%", "C", "CR", "A");
    }
    // An invoice of one sale line of base at rate percent.
    void simple_invoice(const std::string& cns, const std::string& number, double base, double rate) {
        invoice(cns, number, "900123456");
        item(cns, {"VENTA", base, "CR", 0, "", ""});
        if (rate != 0) item(cns, {"IVA16", 0, "CR", rate, "", ""});
    }
    std::vector<PrintedBand> totals() const {
        std::vector<PrintedBand> out;
        for (const auto& b : printer.bands())
            if (b.band == kTotalsBand) out.push_back(b);
        return out;
    }
};

TEST_F(InvoiceStep, VatSubtotalTotalAndWordsAtTheTotalsBand) {
    struct Case { double base, rate, iva, total; };
    const Case cases[] = {{1234, 16, 197, 1431}, {1000000, 16, 160000, 1160000}, {1234, 0, 0, 1234}};
    std::vector<std::string> queue;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string cns = "C" + std::to_string(i);
        simple_invoice(cns, "F" + std::to_string(i), cases[i].base, cases[i].rate);
        queue.push_back(cns);
    }
    run(queue);
    const auto t = totals();
    ASSERT_EQ(t.size(), std::size(cases));
    for (std::size_t i = 0; i < t.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(t[i].IVA, cases[i].iva);
        EXPECT_EQ(t[i].SUBTOTAL, cases[i].base);
        EXPECT_EQ(t[i].TOTAL, cases[i].total);
        EXPECT_EQ(clip(t[i].TOTALL), clip(MONTOESC(cases[i].total)));
    }
    // The third invoice has no rate row: its rate text is empty, not the previous one's.
    EXPECT_EQ(t[0].TASA, "16 %");
    EXPECT_EQ(t[2].TASA, "");
    EXPECT_EQ(t[2].TASA1, 0);
}

TEST_F(InvoiceStep, ProgressTextAdvancesPerInvoiceHeaderRow) {
    for (int i = 1; i <= 4; ++i) simple_invoice("C" + std::to_string(i), "F" + std::to_string(i), 100, 16);
    run({"C1", "C2", "C3", "C4"});
    std::vector<std::string> shown;
    for (const auto& b : totals()) shown.push_back(b.progress_text);
    EXPECT_EQ(shown, (std::vector<std::string>{"Generando Factura 25", "Generando Factura 50",
                                               "Generando Factura 75", "Generando Factura 100"}));
    EXPECT_EQ(GLO.TREG, 100);
    EXPECT_EQ(st.counters.FACTURAS_PROCESADAS, 4);
    EXPECT_EQ(st.TOTAL_FACTURAS, 4);
}

TEST_F(InvoiceStep, AnEntryWithoutHeaderRowLeavesTheProgressBelow100) {
    for (int i = 1; i <= 3; ++i) simple_invoice("C" + std::to_string(i), "F" + std::to_string(i), 100, 16);
    run({"C1", "NONE", "C2", "C3"});
    EXPECT_EQ(totals().size(), 3u);
    EXPECT_EQ(st.counters.FACTURAS_PROCESADAS, 3);
    EXPECT_EQ(GLO.TREG, 75);
    EXPECT_EQ(progress.window().text(PROGRESS_USERSTRING), "Generando Factura 75");
}

TEST_F(InvoiceStep, TrailingBlanksOfTheQueuedConsecutiveAreRemoved) {
    simple_invoice("C1", "F1", 100, 16);
    run({"C1   "});
    EXPECT_EQ(totals().size(), 1u);
}

TEST_F(InvoiceStep, TwoHeaderRowsOfOneConsecutivePrintTwiceAndCountTwice) {
    simple_invoice("C1", "F1", 100, 16);
    invoice("C1", "F2", "900123456");
    run({"C1"});
    const auto t = totals();
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].N_FACTURA, "F1");
    EXPECT_EQ(t[1].N_FACTURA, "F2");
    EXPECT_EQ(st.counters.FACTURAS_PROCESADAS, 2);
    EXPECT_EQ(GLO.TREG, 200);
}

TEST_F(InvoiceStep, EmptySelectionShowsOneMessageAndPrintsNothing) {
    GLO.TREG = 55;
    st.counters.FACTURAS_PROCESADAS = 9;
    ::testing::internal::CaptureStderr();
    run({});
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "Mensaje [Imprimir]: No Existen Facturas para Imprimir\n");
    EXPECT_TRUE(printer.calls.empty());
    EXPECT_EQ(GLO.TREG, 0);
    EXPECT_EQ(st.counters.FACTURAS_PROCESADAS, 0);
}

TEST_F(InvoiceStep, MissingCustomerPrintsNothingShowsTheMessageAndCounts) {
    invoice("C1", "F1", "111");  // no such customer
    item("C1", {"VENTA", 500, "CR", 0, "", ""});
    simple_invoice("C2", "F2", 100, 16);
    ::testing::internal::CaptureStderr();
    run({"C1", "C2"});
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "Mensaje []: Tercero No Encontrado \n");
    const auto bands = printer.bands();
    ASSERT_FALSE(bands.empty());
    for (const auto& b : bands) EXPECT_EQ(b.N_FACTURA, "F2");
    EXPECT_EQ(totals().size(), 1u);
    EXPECT_EQ(st.counters.FACTURAS_PROCESADAS, 2);
    EXPECT_EQ(GLO.TREG, 100);
}

TEST_F(InvoiceStep, CustomerIdentificationAndCityDateLine) {
    city("76001", std::string(45, 'X'));
    customer("12345678901234567", "3", "Largo", "99999");  // 17 characters, city unknown
    invoice("C1", "F1", "900123456", "11001", "2026-03-07");
    invoice("C2", "F2", "12345678901234567", "76001", "2026-11-20");
    invoice("C3", "F3", "900123456", "00000", "2026-01-02");
    run({"C1", "C2", "C3"});
    const auto t = totals();
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0].IDTERCERO, "900123456 - 7");
    EXPECT_EQ(clip(t[0].CIUDADFCT), "Bogot\xE1 D.C.,07.03.2026");
    EXPECT_EQ(t[0].CIU_NOMBRE, "Medell\xEDn");  // the customer's city, for the page header
    EXPECT_EQ(t[0].RAZONSOCIAL, "Ferreter\xED" "a El Tornillo S.A.S.");
    EXPECT_EQ(t[1].IDTERCERO, "12345678901234567 - ");
    EXPECT_EQ(t[1].CIUDADFCT, std::string(40, 'X'));
    EXPECT_EQ(t[1].CIU_NOMBRE, "");
    EXPECT_EQ(clip(t[2].CIUDADFCT), ",02.01.2026");
}

// The totals band is the invoice's last band: its page footer keeps what the
// fields hold then, so the observation lines are filled before it.
TEST_F(InvoiceStep, ObservationLinesAreFilledBeforeTheTotalsBandAndEmptiedForTheNextInvoice) {
    invoice("C1", "F1", "900123456", "11001", "2026-03-07", "Concepto", "Obs uno\r\nObs dos");
    item("C1", {"VENTA", 100, "CR", 0, "", ""});
    invoice("C2", "F2", "900123456", "11001", "2026-03-07", "", "Otra");
    run({"C1", "C2"});
    EXPECT_EQ(printer.band_numbers(),
              (std::vector<int>{kItemBand, kConceptBand, kTotalsBand, kConceptBand, kTotalsBand}));
    EXPECT_EQ(printer.calls[1].OBSERVACIONES[0], "");
    EXPECT_EQ(printer.calls[2].OBSERVACIONES[0], "Obs uno");
    EXPECT_EQ(printer.calls[2].OBSERVACIONES[1], "Obs dos");
    EXPECT_EQ(printer.calls[3].N_FACTURA, "F2");
    EXPECT_EQ(printer.calls[3].OBSERVACIONES[0], "");
    EXPECT_EQ(printer.calls[4].OBSERVACIONES[0], "Otra");
    EXPECT_EQ(printer.calls[4].OBSERVACIONES[1], "");
}

TEST_F(InvoiceStep, LogoIsSetOnlyWhenTheFileExists) {
    const std::string logo = (dir / "logo.png").string();
    std::ofstream(logo) << "png";
    std::string setting = logo;
    host_setup().settings = [&](std::string_view key) -> std::optional<std::string> {
        if (key == "Rpt:logo") return setting;
        return std::nullopt;
    };
    simple_invoice("C1", "F1", 100, 16);
    simple_invoice("C2", "F2", 100, 16);
    run({"C1"});
    EXPECT_EQ(printer.images, (std::vector<std::string>{"2 " + logo}));
    EXPECT_EQ(clip(st.LOC.LOGO.view()), logo);
    setting = (dir / "missing.png").string();
    run({"C2"});
    EXPECT_EQ(printer.images.size(), 1u);
}

}  // namespace
}  // namespace vta
