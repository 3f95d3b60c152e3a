// SPDX-License-Identifier: Apache-2.0
// The demo company, printed by the batch as a run would print it.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <map>
#include <string>
#include <vector>

#include "host/globals.h"
#include "host/host_setup.h"
#include "host/records.h"
#include "host/services.h"
#include "host/tables.h"
#include "invoice/bands.h"
#include "invoice/batch.h"
#include "invoice/number_text.h"
#include "tests/invoice/recording_printer.h"
#include "tests/support/pg_cluster.h"
#include "tests/support/test_env.h"

// The demo belongs to the command, which the test programs do not link.
#include "app/demo.h"
#include "app/demo_writer.h"
#include "app/options.h"
#include "tests/support/results.h"

namespace vta {
namespace {

struct InvoicePrint {
    int items = 0;
    int concepts = 0;
    test::PrintedBand totals;
};

class DemoCompany : public ::testing::Test {
protected:
    void SetUp() override {
        const auto created = create_demo_company((dir / "demo").string(), "", "tester");
        ASSERT_TRUE(created) << created.error().message;
        host_setup() = HostSetup{};
        host_setup().database = (dir / "demo" / "empresa.db").string();
        GLO.CIAUSR = "01";
        for (TableId t : {TableId::FCT, TableId::FCTI, TableId::IPF, TableId::RET}) relation(t).open(0);
        access(TableId::PRO).use(2);
        access(TableId::CIU).use(2);
    }
    void TearDown() override {
        for (TableId t : {TableId::FCT, TableId::FCTI, TableId::IPF, TableId::RET}) relation(t).close(0);
        GLO.QGCIG.clear();
        host_setup() = HostSetup{};
    }
    // Every invoice of the demo, printed in the given classification mode.
    std::map<std::string, InvoicePrint> print_all(const char* mode) {
        GLO.TP_APLICACION = mode;
        GLO.QGCIG.clear();
        for (int n = 0; n < 25; ++n) GLO.QGCIG.add("FV" + std::to_string(1001 + n));
        RunState st;
        std::uint8_t value = 0;
        ProgressWindow progress(&value);
        test::RecordingPrinter printer(st, &progress);
        st.report = &printer;
        st.progress = &progress;
        run_batch(st);
        EXPECT_EQ(GLO.TREG, 100);
        std::map<std::string, InvoicePrint> out;
        for (const auto& b : printer.bands()) {
            auto& p = out[b.N_FACTURA];
            if (b.band == kItemBand) ++p.items;
            if (b.band == kConceptBand) ++p.concepts;
            if (b.band == kTotalsBand) p.totals = b;
        }
        return out;
    }
    test::TempDir dir;
};

TEST_F(DemoCompany, EveryInvoicePrintsAliveInBothModes) {
    const auto item_mode = print_all("1");
    const auto master_mode = print_all("2");
    ASSERT_EQ(item_mode.size(), 25u);
    int withholdings = 0, vat5 = 0, vat19 = 0, exempt = 0, multi_line = 0;
    for (const auto& [number, p] : item_mode) {
        SCOPED_TRACE(number);
        const auto& other = master_mode.at(number);
        EXPECT_EQ(p.items, other.items);
        EXPECT_EQ(p.totals.TOTAL, other.totals.TOTAL);
        EXPECT_EQ(p.totals.DES_RETEFUENTE, other.totals.DES_RETEFUENTE);
        EXPECT_GE(p.items, 1);
        EXPECT_GT(p.totals.SUBTOTAL, 0);
        EXPECT_EQ(p.totals.IVA, round_whole(p.totals.TASA1 / 100 * p.totals.SUBTOTAL));
        EXPECT_EQ(p.totals.TOTAL, p.totals.SUBTOTAL + p.totals.IVA);
        EXPECT_NE(clip(p.totals.RAZONSOCIAL), "");
        EXPECT_NE(p.totals.CIUDADFCT.substr(0, 1), ",");
        EXPECT_NE(clip(p.totals.TOTALL), "");
        withholdings += !p.totals.DES_RETEFUENTE.empty() && !p.totals.DES_RETEIVA.empty();
        vat5 += p.totals.TASA == "5 %";
        vat19 += p.totals.TASA == "19 %";
        exempt += p.totals.TASA.empty();
        multi_line += p.concepts > 1;
    }
    EXPECT_GT(withholdings, 0);
    EXPECT_GT(vat5, 0);
    EXPECT_GT(vat19, 0);
    EXPECT_EQ(exempt, 1);
    EXPECT_GT(multi_line, 0);
    EXPECT_EQ(item_mode.at("FV-1013").items, 24);  // runs onto a second page
}

TEST_F(DemoCompany, SettingsRightAndLogo) {
    for (const char* key : {"Fct:Resolucion", "Fct:Fecha_Res", "Fct:Razon_Social", "Fct:Razon_Social_Alt", "Fct:Nit",
                            "Fct:Iva_Reg", "Fct:Direccion", "Fct:Ciudad", "Fct:Telefono", "Fct:Fax", "Fct:Num_Desde",
                            "Fct:Num_Hasta"})
        EXPECT_NE(value_of(LEERVSV(key, 1, "", "Alfanumerica", "sin valor")), "sin valor") << key;
    EXPECT_EQ(value_of(LEERVSV("Fct:Iva_Reg")), "RESPONSABLE DE IVA");
    const std::string logo = value_of(LEERVSV("Rpt:logo"));
    const QImage image(QString::fromStdString(logo));
    EXPECT_FALSE(image.isNull()) << logo;
    EXPECT_EQ(image.width(), 368);
    EXPECT_EQ(value_of(O_VERIFI(*account_name(), "VTA", "VTA51")), 1);
    EXPECT_EQ(value_of(O_VERIFI("tester", "VTA", "VTA51")), 1);
    EXPECT_EQ(value_of(O_VERIFI("otro", "VTA", "VTA51")), 0);
}

// The demo's writer on either engine: a prepared statement serves row after
// row, and a refused row is told, in Spanish, and stops the writer.
TEST(DemoWriter, RefusedInsertIsToldOnBothEngines) {
    test::TempDir dir;
    std::vector<std::string> sources{(dir / "escritor.db").string()};
    if (test::PgCluster::binaries_found()) {
        test::PgCluster* cluster = test::PgCluster::shared();
        ASSERT_TRUE(cluster) << test::PgCluster::start_error();
        const std::string database = cluster->create_database();
        ASSERT_FALSE(database.empty());
        sources.push_back(cluster->uri(database));
    }
    for (const std::string& source : sources) {
        SCOPED_TRACE(db::printable_source(source));
        auto connection = test::open_for_test(source, db::OpenMode::create);
        ASSERT_TRUE(connection);
        ASSERT_TRUE(connection->execute("CREATE TABLE T (A TEXT NOT NULL PRIMARY KEY, B DOUBLE PRECISION)"))
            << connection->last_error();
        Writer writer(*connection, db::printable_source(source));
        constexpr std::string_view kInsert = "INSERT INTO T (A, B) VALUES (?, CAST(? AS DOUBLE PRECISION))";
        EXPECT_TRUE(writer.insert(kInsert, {"uno", "0.1"}));
        EXPECT_TRUE(writer.insert(kInsert, {"dos", "1234567.89"}));
        EXPECT_TRUE(writer.result());
        // A row the table refuses stops the writer: nothing after it is written.
        EXPECT_FALSE(writer.insert(kInsert, {"uno", "2"}));
        EXPECT_FALSE(writer.insert(kInsert, {"tres", "3"}));
        const auto failed = writer.result();
        ASSERT_FALSE(failed);
        const std::string& error = failed.error().message;
        EXPECT_NE(error.find("No se pudieron guardar los datos de demostración en «" + db::printable_source(source) + "»: "),
                  std::string::npos) << error;
        EXPECT_EQ(error.find(test::PgCluster::kPassword), std::string::npos) << error;
        Writer unknown_table(*connection, db::printable_source(source));
        EXPECT_FALSE(unknown_table.insert("INSERT INTO NADA (A) VALUES (?)", {"x"}));
        EXPECT_FALSE(unknown_table.result());

        auto rows = connection->query("SELECT A, B FROM T ORDER BY A");
        ASSERT_TRUE(rows) << connection->last_error();
        ASSERT_TRUE(a_row(rows->next()));
        EXPECT_EQ(rows->text(0), "dos");
        EXPECT_EQ(rows->real(1), 1234567.89);
        ASSERT_TRUE(a_row(rows->next()));
        EXPECT_EQ(rows->text(0), "uno");
        EXPECT_EQ(rows->real(1), 0.1);  // eight bytes: a four-byte real would not read back 0.1
        EXPECT_TRUE(no_row(rows->next()));
    }
}

}  // namespace
}  // namespace vta
