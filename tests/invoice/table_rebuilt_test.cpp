// SPDX-License-Identifier: Apache-2.0
// Another program rebuilds the company's tables between two runs of one
// session, with their columns in another order, as SQLite rebuilds a table
// to change it. The statements the session keeps prepared read the new
// tables by their columns' names: every field of the next invoice is its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "invoice/bands.h"
#include "platform/base/text.h"
#include "tests/invoice/company_fixture.h"

namespace vta {
namespace {

using test::Item;

class TableRebuilt : public test::CompanyFixture {
protected:
    // The table again, its columns in the reverse order.
    void rebuild_reversed(const std::string& table, const std::vector<std::string>& columns) {
        std::string reversed;
        for (auto c = columns.rbegin(); c != columns.rend(); ++c) reversed += (reversed.empty() ? "" : ", ") + *c;
        sql("CREATE TABLE NUEVA AS SELECT " + reversed + " FROM " + table, {});
        sql("DROP TABLE " + table, {});
        sql("ALTER TABLE NUEVA RENAME TO " + table, {});
    }
    const test::PrintedBand* band_of(const std::string& number, int band) const {
        for (const auto& b : printer.calls)
            if (b.N_FACTURA == number && b.band == band) return &b;
        return nullptr;
    }
};

TEST_F(TableRebuilt, TheNextRunReadsEveryFieldByItsColumnsName) {
    city("11001", "Bogotá D.C.");
    customer("800123", "7", "Cliente Uno S.A.S.", "11001");
    master("SERV", "Servicio", "N", "CR", "O");
    invoice("1", "FV-1", "800123");
    item("1", {"SERV", 100, "CR", 0, "", ""});
    run({"1"});
    ASSERT_FALSE(st.outcome.failed()) << st.outcome.failure->error.message;
    ASSERT_NE(band_of("FV-1", kTotalsBand), nullptr);

    rebuild_reversed("FCT", {"CNSFCT", "IDTERCERO", "N_FACTURA", "F_FACTURA", "F_VENCE", "OBSERVACIONES", "CIUDAD",
                             "CONCEPTO", "H_FACTURA", "CUFE"});
    rebuild_reversed("FCTI", {"CNSFCT", "CODIGO", "VALOR", "NATURALEZA", "TASA", "CPTORETEN", "OMITIR"});
    rebuild_reversed("IPF", {"CIAUSR", "CODIGO", "DESCRIPCION", "TIPO", "NATURALEZA", "CLASE"});
    rebuild_reversed("PRO", {"IDTERCERO", "RAZONSOCIAL", "DV", "DIRECCION", "CIUDAD", "TELEFONOS"});
    rebuild_reversed("CIU", {"CODIGO", "NOMBRE"});
    // Keys the first run did not read, so that each look-up reaches the new tables.
    city("05001", "Medellín");
    customer("900456", "2", "Cliente Dos Ltda.", "05001");
    master("PROD", "Producto", "N", "CR", "O");
    invoice("2", "FV-2", "900456", "05001", "2026-04-09");
    item("2", {"PROD", 250, "CR", 0, "", ""});
    item("2", {"SERV", 50, "CR", 0, "", ""});
    run({"2"});

    ASSERT_FALSE(st.outcome.failed()) << st.outcome.failure->error.message;
    std::vector<std::pair<std::string, double>> lines;
    for (const auto& b : printer.calls)
        if (b.N_FACTURA == "FV-2" && b.band == kItemBand) lines.emplace_back(std::string(clip(b.COD_IPF)) + " " + std::string(clip(b.DES_IPF)), b.VALOR_IPF);
    EXPECT_EQ(lines, (std::vector<std::pair<std::string, double>>{{"PROD PRODUCTO", 250}, {"SERV SERVICIO", 50}}));
    const test::PrintedBand* totals = band_of("FV-2", kTotalsBand);
    ASSERT_NE(totals, nullptr);
    EXPECT_EQ(totals->TOTAL, 300);
    EXPECT_EQ(totals->RAZONSOCIAL, "Cliente Dos Ltda.");
    EXPECT_EQ(totals->IDTERCERO, "900456 - 2");
    EXPECT_EQ(clip(totals->CIUDADFCT), "Medell\xEDn,09.04.2026");
    EXPECT_EQ(totals->CIU_NOMBRE, "Medell\xEDn");
}

}  // namespace
}  // namespace vta
