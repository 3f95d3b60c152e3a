// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "host/globals.h"
#include "host/host_setup.h"
#include "host/records.h"
#include "host/services.h"
#include "host/tables.h"
#include "host/thread_connection.h"
#include "tests/host/company_fixture.h"
#include "tests/host/key_cases.h"
#include "tests/support/results.h"

namespace vta {
namespace {

using test::SqliteCompany;

// Six characters longer than IPF.CODIGO holds, so the whole code and its first thirty characters
// can be stored as two separate items.
const std::string kLongCode = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";  // 36 characters

// The rows come in deliberate contrasts. The two long item codes differ just in length, and so do
// their other columns, which shows which one was found. City 76001 and customer 900300400 are
// stored with trailing blanks, while 05001 and 800123 are not. Customer 900300400 names its city
// without the blanks that the city's own row carries.
SqliteCompany item_company() {
    return SqliteCompany(
        "INSERT INTO IPF VALUES ('01', '" + kLongCode.substr(0, 30) + "', 'Corto a treinta', 'N', 'DB', 'O');"
        "INSERT INTO IPF VALUES ('01', '" + kLongCode + "', 'Código completo', 'C', 'CR', 'A');"
        + std::string(test::kPaddedItemRows) +
        "INSERT INTO CIU VALUES ('11001', 'Bogotá D.C.');"
        "INSERT INTO CIU VALUES ('05001', 'Medellín');"
        "INSERT INTO CIU VALUES ('76001   ', 'Cali');"
        "INSERT INTO PRO (IDTERCERO, RAZONSOCIAL, DV, CIUDAD) VALUES ('800123', 'Almacén Éxito', '7', '05001');"
        "INSERT INTO PRO (IDTERCERO, RAZONSOCIAL, DV, CIUDAD) VALUES ('900300400 ', 'Con blanco', '1', '76001');");
}

// Both the thirty-character code and the full one have a row. The full one has TIPO C and CLASE A,
// so reading N and O proves that the clipped key was searched.
TEST(Tables, ItemCodeLongerThanItsKeyFieldLooksUpItsFirstThirtyCharacters) {
    SqliteCompany db = item_company();
    clear_record(IPF);
    IPF.CIAUSR = "01";
    // Assignment keeps what fits: ABC...XYZ0123 remains and the final 456789 is dropped.
    IPF.CODIGO = kLongCode;
    EXPECT_EQ(IPF.CODIGO.view().size(), 30u);
    ASSERT_TRUE(a_row(access(TableId::IPF).fetch(Key::IPFLLAVE)));
    EXPECT_EQ(IPF.DESCRIPCION.view(), "Corto a treinta");
    EXPECT_EQ(IPF.TIPO.view(), "N");
    EXPECT_EQ(IPF.CLASE.view(), "O");
}

TEST(Tables, KeyLookUpUsesEveryKeyFieldTrailingBlanksAside) {
    SqliteCompany db = item_company();
    test::expect_item_look_ups(test::padded_item_cases());
}

// Here the blanks are in the stored keys and not in the values asked for, and the second look-up
// takes its key from the row the first one found.
TEST(Tables, CustomerAndCityKeysFindTheirRowsTrailingBlanksAside) {
    SqliteCompany db = item_company();
    clear_record(PRO);
    PRO.IDTERCERO = "900300400";
    ASSERT_TRUE(a_row(access(TableId::PRO).get(Key::PROLLAVE)));
    EXPECT_EQ(PRO.RAZONSOCIAL.view(), "Con blanco");
    // The customer's row gives 76001, and the city is stored as 76001 followed by three blanks, so
    // this step fails if blanks count.
    CIU.CODIGO = PRO.CIUDAD.view();
    ASSERT_TRUE(a_row(access(TableId::CIU).fetch(Key::CIULLAVE)));
    EXPECT_EQ(CIU.NOMBRE.view(), "Cali");
    // One digit short of a stored key. Ignoring trailing blanks must not turn into matching by
    // prefix.
    PRO.IDTERCERO = "90030040";
    EXPECT_TRUE(no_row(access(TableId::PRO).get(Key::PROLLAVE)));
}

// The look-ups that leave trailing blanks aside still search the keys' index.
TEST(Tables, EveryKeyedLookUpIsAnIndexSearch) {
    SqliteCompany db = item_company();
    db::Connection* connection = thread_connection();
    ASSERT_NE(connection, nullptr);
    for (const Prepared which : {Prepared::ipf_key, Prepared::pro_key, Prepared::ciu_key, Prepared::ipf_key_clipped,
                                 Prepared::pro_key_clipped, Prepared::ciu_key_clipped}) {
        // The plan is asked for the very text the look-ups prepare, so a change to that text is
        // checked here too.
        const std::string statement(prepared_text(which, *connection));
        SCOPED_TRACE(statement);
        auto plan = connection->prepare("EXPLAIN QUERY PLAN " + statement);
        ASSERT_TRUE(plan) << plan.error().message;
        // The item key takes two values, company and code; the customer and city keys take one. P1
        // need not match a row, because EXPLAIN QUERY PLAN describes the search without running
        // it.
        auto rows = which == Prepared::ipf_key || which == Prepared::ipf_key_clipped ? (*plan)->run({"01", "P1"})
                                                                                   : (*plan)->run({"P1"});
        ASSERT_TRUE(rows) << rows.error().message;
        std::string details;
        // EXPLAIN QUERY PLAN: id, parent, notused, detail.
        while (a_row((*rows)->next())) details += std::string((*rows)->text(3)) + "\n";
        // SQLite writes SEARCH for a step that reaches its rows through an index or key and SCAN
        // for one that walks the table. The first check covers the first step, the second the
        // remaining ones.
        EXPECT_TRUE(details.starts_with("SEARCH ")) << details;
        EXPECT_EQ(details.find("SCAN"), std::string::npos) << details;
    }
}

TEST(Tables, FoundRowReplacesTheRecordAndMissingRowLeavesIt) {
    SqliteCompany db = item_company();
    clear_record(CIU);
    CIU.CODIGO = "11001";
    CIU.NOMBRE = "previo";
    ASSERT_TRUE(a_row(access(TableId::CIU).fetch(Key::CIULLAVE)));
    // Record text uses one byte per accented letter, E1 for á. A hex escape swallows any hex
    // digits after it, so the character that follows it in these literals must not be 0-9 or a-f.
    EXPECT_EQ(CIU.NOMBRE.view(), "Bogot\xE1 D.C.");

    // After a miss the record holds the key just asked for beside the name of the previous city,
    // so callers must go by the result and not by the record.
    CIU.CODIGO = "99999";
    EXPECT_TRUE(no_row(access(TableId::CIU).fetch(Key::CIULLAVE)));
    EXPECT_EQ(CIU.CODIGO.view(), "99999");
    EXPECT_EQ(CIU.NOMBRE.view(), "Bogot\xE1 D.C.");
}

TEST(Tables, CustomerGetFillsTheRecordOrReportsAnError) {
    SqliteCompany db = item_company();
    clear_record(PRO);
    // The insert for this customer gives no TELEFONOS. The old text must still go, since a found
    // row replaces the whole record and not just the columns that have a value.
    PRO.TELEFONOS = "de antes";
    PRO.IDTERCERO = "800123";
    ASSERT_TRUE(a_row(access(TableId::PRO).get(Key::PROLLAVE)));
    EXPECT_EQ(PRO.RAZONSOCIAL.view(), "Almac\xE9n \xC9xito");
    EXPECT_EQ(PRO.DV.view(), "7");
    EXPECT_EQ(PRO.CIUDAD.view(), "05001");
    EXPECT_EQ(PRO.TELEFONOS.view(), "");

    PRO.IDTERCERO = "900999";
    EXPECT_TRUE(no_row(access(TableId::PRO).get(Key::PROLLAVE)));
    EXPECT_EQ(PRO.IDTERCERO.view(), "900999");
    EXPECT_EQ(PRO.RAZONSOCIAL.view(), "Almac\xE9n \xC9xito");
    // A key that is not the table's finds nothing.
    PRO.IDTERCERO = "800123";
    // Customer 800123 exists, so the miss can come only from the key.
    EXPECT_TRUE(no_row(access(TableId::PRO).get(Key::CIULLAVE)));
}

TEST(Tables, KeyedStatementsArePreparedOncePerConnection) {
    SqliteCompany db = item_company();
    // Taken before the look-ups and compared with the one handed out after them. Equal handles
    // mean that neither the two hits nor the miss on 00000 caused a new statement to be prepared.
    auto first = thread_statement(Prepared::ciu_key);
    ASSERT_TRUE(succeeded(first));
    for (const char* code : {"11001", "05001", "00000"}) {
        CIU.CODIGO = code;
        EXPECT_TRUE(succeeded(access(TableId::CIU).fetch(Key::CIULLAVE)));
    }
    auto again = thread_statement(Prepared::ciu_key);
    ASSERT_TRUE(succeeded(again));
    EXPECT_EQ(*again, *first);
}

TEST(Tables, WithoutADatabaseLookUpsAndSelectionsFailNamingIt) {
    test::TempDir dir;
    // The folder exists but the file does not, and opening for a run must not create it.
    host_setup().database = (dir / "no-existe.db").string();
    EXPECT_EQ(thread_connection(), nullptr);
    CIU.CODIGO = "11001";
    CIU.NOMBRE = "igual";
    // The look-up has to report a failure, distinct from no row, which would read as an unknown
    // city.
    const std::string fetched = failure_of(access(TableId::CIU).fetch(Key::CIULLAVE));
    EXPECT_NE(fetched.find("No se pudo abrir la base de datos"), std::string::npos) << fetched;
    EXPECT_EQ(CIU.NOMBRE.view(), "igual");
    const auto set = access(TableId::FCT).set_sql("SELECT * FROM FCT");
    ASSERT_FALSE(set);
    EXPECT_NE(set.error().message.find("No se pudo abrir la base de datos"), std::string::npos) << set.error().message;
    EXPECT_EQ(set.error().subject, (dir / "no-existe.db").string());
    // With no selection in place, next answers no row instead of failing again.
    EXPECT_TRUE(no_row(access(TableId::FCT).next()));
}

TEST(Tables, ConnectionFollowsTheHostsDatabase) {
    SqliteCompany first("INSERT INTO CIU VALUES ('1', 'Primera');");
    CIU.CODIGO = "1";
    ASSERT_TRUE(a_row(access(TableId::CIU).fetch(Key::CIULLAVE)));
    EXPECT_EQ(CIU.NOMBRE.view(), "Primera");
    // The first company is still alive here. CIU.CODIGO still holds 1 from the row just read, so
    // the same key is looked up in the second database.
    SqliteCompany second("INSERT INTO CIU VALUES ('1', 'Segunda');");
    ASSERT_TRUE(a_row(access(TableId::CIU).fetch(Key::CIULLAVE)));
    EXPECT_EQ(CIU.NOMBRE.view(), "Segunda");
}

TEST(Tables, RunsConnectionIsReadOnly) {
    SqliteCompany db;
    ASSERT_NE(thread_connection(), nullptr);
    // Tests that need to change data midway do it through the fixture's run, not through this
    // connection.
    EXPECT_FALSE(thread_connection()->execute("INSERT INTO CIU VALUES ('1', 'x')"));
}

TEST(Tables, RelationsCountOpensAndTraceWhenAsked) {
    host_setup().trace_tables = true;
    table_trace().clear();
    Relation& fct = relation(TableId::FCT);
    // Counts are compared with this starting value, so opens left by earlier tests on the same
    // thread do not matter.
    const int before = fct.opens();
    fct.open(0);
    fct.open(0);
    EXPECT_EQ(fct.opens(), before + 2);
    fct.close(0);
    fct.close(0);
    EXPECT_EQ(fct.opens(), before);
    access(TableId::PRO).use(2);
    // Closing a relation that is not open leaves its count at zero instead of going negative, yet
    // the call is still traced.
    relation(TableId::WDUM).close(0);
    EXPECT_EQ(relation(TableId::WDUM).opens(), 0);
    // The DTS calls after this must leave no line, which is why the expected trace ends with WDUM.
    host_setup().trace_tables = false;
    relation(TableId::DTS).open(0);
    relation(TableId::DTS).close(0);
    EXPECT_EQ(table_trace(), (std::vector<std::string>{"open FCT 0", "open FCT 0", "close FCT 0", "close FCT 0",
                                                        "use PRO 2", "close WDUM 0"}));
}

TEST(Tables, EachThreadHasItsOwnConnectionRecordsAndRelations) {
    SqliteCompany db = item_company();
    struct Seen {
        db::Connection* connection = nullptr;
        const void* record = nullptr;
        // The starting -1 cannot be mistaken for a real count if a thread never gets as far as
        // setting it.
        int opens = -1;
        bool names_right = true;
    };
    // Both threads hold their connection at once, so that one cannot take over
    // the other's freed address.
    std::latch both_connected(2);
    const auto work = [&both_connected](const char* code, const char* expected, int opens, Seen& seen) {
        seen.connection = thread_connection();
        seen.record = &CIU;
        both_connected.arrive_and_wait();
        // One thread opens once and the other three times. A shared counter would show up as a
        // total such as 4 in place of 1 and 3.
        for (int i = 0; i < opens; ++i) relation(TableId::FCT).open(0);
        seen.opens = relation(TableId::FCT).opens();
        // Two hundred rounds let the threads overlap while they ask for different cities, so a
        // shared record would soon show the other thread's name.
        for (int i = 0; i < 200; ++i) {
            clear_record(CIU);
            CIU.CODIGO = code;
            if (!row_read(access(TableId::CIU).fetch(Key::CIULLAVE)) || CIU.NOMBRE.view() != expected)
                seen.names_right = false;
        }
    };
    // Passed by reference and written by the threads, so they must outlive both and be read only
    // after the joins.
    Seen a, b;
    std::thread ta(work, "11001", "Bogot\xE1 D.C.", 1, std::ref(a));
    std::thread tb(work, "05001", "Medell\xEDn", 3, std::ref(b));
    ta.join();
    tb.join();
    EXPECT_TRUE(a.names_right);
    EXPECT_TRUE(b.names_right);
    EXPECT_EQ(a.opens, 1);
    EXPECT_EQ(b.opens, 3);
    ASSERT_NE(a.connection, nullptr);
    ASSERT_NE(b.connection, nullptr);
    EXPECT_NE(a.connection, b.connection);
    EXPECT_NE(a.connection, thread_connection());
    EXPECT_NE(a.record, b.record);
    // The name CIU stands for a different object in each thread, this one included.
    EXPECT_NE(a.record, static_cast<const void*>(&CIU));
}

}  // namespace
}  // namespace vta

namespace vta {
namespace {

TEST(Tables, TheSameSelectionTextReadsItsRowsAgainEachTime) {
    test::SqliteCompany db("INSERT INTO RET VALUES ('RF25', 'Retención 2.5%'), ('RF40', 'Retención 4%');");
    const std::string rf25 = "SELECT * FROM RET WHERE RET.CPTORETEN = 'RF25'";
    // Read to the end, stopped after the first row, then another text in between.
    for (const bool read_to_the_end : {true, false, true}) {
        // RF25 has a single row. The second pass stops without asking for the end, so the third
        // must restart a selection that was left unfinished.
        EXPECT_TRUE(access(TableId::RET).set_sql(rf25));
        clear_record(RET);
        ASSERT_TRUE(a_row(access(TableId::RET).next()));
        EXPECT_EQ(RET.DESCRIPCION.view(), "Retenci\xF3n 2.5%");
        if (read_to_the_end) {
            EXPECT_TRUE(no_row(access(TableId::RET).next()));
        }
    }
    EXPECT_TRUE(access(TableId::RET).set_sql("SELECT * FROM RET WHERE RET.CPTORETEN = 'RF40'"));
    ASSERT_TRUE(a_row(access(TableId::RET).next()));
    EXPECT_EQ(RET.DESCRIPCION.view(), "Retenci\xF3n 4%");
    // Returning to the first text after another one must give its row again, and then the end.
    EXPECT_TRUE(access(TableId::RET).set_sql(rf25));
    ASSERT_TRUE(a_row(access(TableId::RET).next()));
    EXPECT_EQ(RET.DESCRIPCION.view(), "Retenci\xF3n 2.5%");
    EXPECT_TRUE(no_row(access(TableId::RET).next()));
}

}  // namespace
}  // namespace vta

namespace vta {
namespace {

// What each read of the master tables and the settings gives, as one line.
std::string master_reads() {
    // Parts are joined by bars and a dash marks a miss. The second city also shows the name left
    // in the record, so an untouched record reads "- previo".
    std::string seen;
    clear_record(CIU);
    CIU.CODIGO = "11001";
    seen += a_row(access(TableId::CIU).fetch(Key::CIULLAVE)) ? std::string(CIU.NOMBRE.view()) : "-";
    clear_record(CIU);
    CIU.CODIGO = "99999";
    CIU.NOMBRE = "previo";
    seen += a_row(access(TableId::CIU).fetch(Key::CIULLAVE)) ? "|" + std::string(CIU.NOMBRE.view()) : "|- " + std::string(CIU.NOMBRE.view());
    clear_record(PRO);
    PRO.IDTERCERO = "800";
    seen += a_row(access(TableId::PRO).fetch(Key::PROLLAVE)) ? "|" + std::string(PRO.RAZONSOCIAL.view()) : "|-";
    clear_record(IPF);
    IPF.CIAUSR = "01";
    IPF.CODIGO = "P1";
    seen += a_row(access(TableId::IPF).fetch(Key::IPFLLAVE)) ? "|" + std::string(IPF.DESCRIPCION.view()) : "|-";
    // Two rows can share this code, and the ordering fixes which comes first in the line.
    EXPECT_TRUE(access(TableId::RET).set_sql("SELECT * FROM RET WHERE RET.CPTORETEN = 'RF25' ORDER BY DESCRIPCION"));
    while (row_read(access(TableId::RET).next())) seen += "|" + std::string(RET.DESCRIPCION.view());
    seen += "|" + value_of(LEERVSV("Fct:Nit", kSettingsFlag, {}, {}, "sin nit"));
    return seen;
}

// A run lasts while FCT is open. The same reads are made before and after a change within the run,
// then again once it has ended.
TEST(Tables, ARunKeepsTheMasterRowsItReadUntilItEnds) {
    SqliteCompany db("INSERT INTO CIU VALUES ('11001', 'Bogota');"
                     "INSERT INTO PRO (IDTERCERO, RAZONSOCIAL) VALUES ('800', 'Cliente');"
                     "INSERT INTO IPF VALUES ('01', 'P1', 'Producto', 'N', 'DB', 'O');"
                     "INSERT INTO RET VALUES ('RF25', 'Ret A'), ('RF25', 'Ret B');");
    // The setting that change() inserts belongs to company 01.
    GLO.CIAUSR = "01";
    const std::string before = "Bogota|- previo|Cliente|Producto|Ret A|Ret B|sin nit";
    // Covers updated rows, a city that was missing, a deleted row of a selection and a setting
    // that had given its default.
    const auto change = [&] {
        db.run("UPDATE CIU SET NOMBRE = 'Cambiada'; INSERT INTO CIU VALUES ('99999', 'Nueva');"
               "UPDATE PRO SET RAZONSOCIAL = 'Otro'; UPDATE IPF SET DESCRIPCION = 'Otro producto';"
               "DELETE FROM RET WHERE DESCRIPCION = 'Ret A'; INSERT INTO VSV VALUES ('01', 'Fct:Nit', '900');");
    };

    relation(TableId::FCT).open(0);
    // This first pass also does the reading whose answers the run then keeps.
    EXPECT_EQ(master_reads(), before);
    change();
    // Within the run: found and missing rows alike answer as first read; a
    // missing row still leaves the record as it was.
    EXPECT_EQ(master_reads(), before);
    relation(TableId::FCT).close(0);
    // Between runs every read goes to the database.
    EXPECT_EQ(master_reads(), "Cambiada|Nueva|Otro|Otro producto|Ret B|900");
    db.run("UPDATE CIU SET NOMBRE = 'Otra vez'");
    // No run is open between this change and the previous reads, so nothing may be kept from them.
    // The first eight characters are exactly "Otra vez", the name of city 11001.
    EXPECT_EQ(master_reads().substr(0, 8), "Otra vez");
}

}  // namespace
}  // namespace vta
