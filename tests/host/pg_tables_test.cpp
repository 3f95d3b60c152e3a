// SPDX-License-Identifier: Apache-2.0
// The module's tables and host services read a PostgreSQL company exactly as
// they read a SQLite one.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "host/globals.h"
#include "host/record_columns.h"
#include "host/records.h"
#include "host/services.h"
#include "host/tables.h"
#include "host/thread_connection.h"
#include "platform/base/encoding.h"
#include "tests/host/company_fixture.h"
#include "tests/host/key_cases.h"
#include "tests/host/pg_company.h"
#include "tests/support/results.h"

namespace vta {
namespace {

using PgTables = test::PgCompanyTest;

// Every value goes into a real statement; it must select exactly the rows
// whose column holds that value, whatever quotes and backslashes it carries.
TEST_F(PgTables, FnsqlfmtLiteralSelectsExactlyTheRowsEqualToTheValue) {
    // The values must stay distinct: a repeated one would select two ids and fail the comparison
    // with a set of one. Pairs such as "RF " and "RF", or one and two backslashes, differ by a
    // single character, so a literal that trims or doubles something finds the wrong row.
    const std::vector<std::string> values = {
        "x' OR '1'='1", "x", "1", "'", "''", "'''", "a\\b", "a\\\\b", "a\\'b", "\\", "\\'", "'\\",
        "x'; DROP TABLE RET; --", "x\\'; DROP TABLE RET; --", "E'x", "\xD1" "and\xFA \x80", "Nandu \x80", "",
        " ", "RF ", "RF", "--", "/*", "$$", "$1", "?", "x\" OR \"1\"=\"1",
    };
    {
        // Values go in as bound parameters, so the stored column owes nothing to FNSQLFMT, and the
        // literal is tested against data it had no part in writing.
        auto writer = test::open_for_test(uri_, db::OpenMode::read_write);
        ASSERT_TRUE(writer);
        auto insert = writer->prepare("INSERT INTO RET (CPTORETEN, DESCRIPCION) VALUES (?, ?)");
        ASSERT_TRUE(insert) << writer->last_error();
        for (std::size_t i = 0; i < values.size(); ++i) {
            // The list is in code page 1252, where \x80 is the euro sign, while this insert takes
            // UTF-8. FNSQLFMT further down gets the same value unconverted.
            const std::string value = cp1252_to_utf8(values[i]);
            // The index goes into DESCRIPCION, so a selected row tells which value it was inserted
            // for.
            const std::string id = std::to_string(i);
            ASSERT_TRUE(insert->run({value, id})) << writer->last_error();
            insert->finish();
        }
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
        // FNSQLFMT has to give the surrounding quotes too: the statement adds none, and a bare x
        // after the equals sign would be read as a column name.
        EXPECT_TRUE(access(TableId::RET).set_sql("SELECT * FROM RET WHERE RET.CPTORETEN = " + FNSQLFMT(values[i])));
        std::set<std::string> found;
        while (row_read(access(TableId::RET).next())) found.insert(std::string(RET.DESCRIPCION.view()));
        // "RF " is value 19 and "RF" is value 20, so their sets must be {"19"} and {"20"}. A first
        // value that broke out of its quotes would bring in the ids of the whole table instead of
        // {"0"}.
        EXPECT_EQ(found, std::set<std::string>{std::to_string(i)}) << values[i];
        // The record's CPTORETEN holds four characters.
        EXPECT_EQ(RET.CPTORETEN.view(), values[i].substr(0, 4));
    }
    // Counting all the rows last shows that the values carrying DROP TABLE, once selected with,
    // left the table and its 27 rows in place.
    EXPECT_TRUE(access(TableId::RET).set_sql("SELECT * FROM RET"));
    int rows = 0;
    while (row_read(access(TableId::RET).next())) ++rows;
    EXPECT_EQ(rows, static_cast<int>(values.size()));
}

// The same data in both engines; literals only, in SQL that both read alike.
const std::string kSameData =
    "INSERT INTO FCT (CNSFCT, IDTERCERO, N_FACTURA, F_FACTURA, F_VENCE, OBSERVACIONES, CIUDAD, CONCEPTO) VALUES ('F1', '800123', 'FV-0001', '2024-02-29', '2024-03-30', "
    "'Línea uno\r\nLínea dos', '11001', 'Servicios de diseño €');"
    "INSERT INTO FCT (CNSFCT, F_FACTURA, F_VENCE) VALUES ('F1', '', NULL);"
    "INSERT INTO FCT (CNSFCT, CIUDAD, N_FACTURA, OBSERVACIONES, CONCEPTO) VALUES "
    "('F1', 'ÁÉÍÓÚ', 'ÁÉÍÓÚÜÑ0123456789ABC', 'marca ✓ fin', '');"
    "INSERT INTO FCT (CNSFCT, N_FACTURA) VALUES ('F1 ', 'con blanco');"
    "INSERT INTO FCTI VALUES ('F1', 'P1', 1234.5, 'DB', 19, 'RF', '0');"
    "INSERT INTO FCTI VALUES ('F1', 'p-ñ', 0.1, 'CR', 16.0, NULL, '1');"
    "INSERT INTO FCTI VALUES ('F1', 'P3', 123456789012.34, 'DB', 0.000001, 'RF ', NULL);"
    "INSERT INTO FCTI VALUES ('F1', 'P4', -5e-7, NULL, NULL, '', '');"
    "INSERT INTO FCTI (CNSFCT, VALOR, TASA) VALUES ('F1', 1.0000000000000002, '16');"
    "INSERT INTO RET VALUES ('RF', 'Retención en la fuente 2,5 %');"
    "INSERT INTO RET (CPTORETEN) VALUES ('RF');";

// Every row of every selection, as record bytes.
std::vector<std::string> records_read() {
    // The second selection differs from the first by a trailing blank and must find another row.
    // The last has a column the record lacks, a lower-case name and another column order, so it
    // reads right only if columns are matched by name, ignoring case, and not by position.
    const struct {
        TableId table;
        const char* statement;
    } selections[] = {
        {TableId::FCT, "SELECT * FROM FCT WHERE FCT.CNSFCT = 'F1'"},
        {TableId::FCT, "SELECT * FROM FCT WHERE FCT.CNSFCT = 'F1 '"},
        {TableId::FCTI, "SELECT * FROM FCTI WHERE FCTI.CNSFCT = 'F1'"},
        {TableId::RET, "SELECT * FROM RET WHERE RET.CPTORETEN = 'RF'"},
        {TableId::RET, "SELECT 'sobra' AS EXTRA, descripcion AS descripcion, CPTORETEN FROM RET"},
    };
    std::vector<std::string> out;
    for (const auto& s : selections) {
        EXPECT_TRUE(access(s.table).set_sql(s.statement));
        // The whole record is copied by its layout size, so fields the selection leaves NULL or
        // does not name are compared as well.
        while (row_read(access(s.table).next()))
            out.emplace_back(static_cast<const char*>(record_buffer(s.table)), record_layout(s.table)->size);
        // The end mark carries the statement, so a row missing from one selection cannot be made
        // up for by an extra row in the next.
        out.push_back(std::string("fin ") + s.statement);
    }
    return out;
}

TEST_F(PgTables, ColumnMapGivesTheSameRecordsAsOnSqlite) {
    run(kSameData);
    const std::vector<std::string> from_pg = records_read();
    std::vector<std::string> from_sqlite;
    {
        // The SQLite company lives only for this block. Afterwards the database setting is pointed
        // at uri_ again, before the values are checked one by one.
        test::SqliteCompany sqlite(kSameData);
        from_sqlite = records_read();
    }
    // This has to stop the test: the loop below indexes both lists by the size of the first. With
    // 13 rows and 5 end marks the size is 18.
    ASSERT_EQ(from_pg.size(), from_sqlite.size());
    // Rows and an end mark per selection.
    EXPECT_EQ(from_pg.size(), (3u + 1) + (1 + 1) + (5 + 1) + (2 + 1) + (2 + 1));
    // Comparing inside EXPECT_TRUE makes a failure print the record's index and not its raw bytes.
    for (std::size_t i = 0; i < from_pg.size(); ++i) EXPECT_TRUE(from_pg[i] == from_sqlite[i]) << "record " << i;

    // And they hold what the data says, not merely the same bytes twice.
    host_setup().database = uri_;
    EXPECT_TRUE(access(TableId::FCT).set_sql("SELECT * FROM FCT WHERE FCT.CNSFCT = 'F1'"));
    ASSERT_TRUE(a_row(access(TableId::FCT).next()));
    EXPECT_EQ(FCT.OBSERVACIONES.view(), "L\xEDnea uno\r\nL\xEDnea dos");
    EXPECT_EQ(FCT.F_FACTURA.to_day(), day_number(2024, 2, 29));
    EXPECT_EQ(FCT.CONCEPTO.view(), "Servicios de dise\xF1o \x80");
    ASSERT_TRUE(a_row(access(TableId::FCT).next()));
    // This invoice's date is an empty text, which reads as day 0.
    EXPECT_EQ(FCT.F_FACTURA.to_day(), 0);
    // The row gives no IDTERCERO. The empty text also shows that the 800123 of the row before was
    // not left in the record.
    EXPECT_EQ(FCT.IDTERCERO.view(), "");
    ASSERT_TRUE(a_row(access(TableId::FCT).next()));
    EXPECT_EQ(FCT.CIUDAD.view(), "\xC1\xC9\xCD\xD3\xDA");
    // The 20 characters sent are cut to 16, counted after conversion: seven accented letters and
    // nine digits. Counting UTF-8 bytes, the letters alone would take 14 and only two digits would
    // fit.
    EXPECT_EQ(FCT.N_FACTURA.view(), "\xC1\xC9\xCD\xD3\xDA\xDC\xD1" "012345678");
    // The check mark has no place in code page 1252 and becomes a question mark; the text around
    // it is kept.
    EXPECT_EQ(FCT.OBSERVACIONES.view(), "marca ? fin");
    // Three rows only: the invoice stored under 'F1 ' with a trailing blank is not equal to 'F1'.
    EXPECT_TRUE(no_row(access(TableId::FCT).next()));
    EXPECT_TRUE(access(TableId::FCTI).set_sql("SELECT * FROM FCTI WHERE FCTI.CNSFCT = 'F1'"));
    ASSERT_TRUE(a_row(access(TableId::FCTI).next()));
    ASSERT_TRUE(a_row(access(TableId::FCTI).next()));
    // Compared exactly, with no tolerance: the column must give the same double as the literal
    // 0.1.
    EXPECT_EQ(static_cast<double>(FCTI.VALOR), 0.1);
    EXPECT_EQ(FCTI.CODIGO.view(), "p-\xF1");
}

// A company may keep its dates in the server's own date type, which the
// server writes as its date style says: a server set to day-month order
// still gives every invoice its dates.
TEST_F(PgTables, DateColumnsReadWhateverDateStyleTheServerIsSetTo) {
    // A setting made with ALTER DATABASE applies to sessions begun after it, so it comes before
    // the first table access. The inserted date is in year-month-day form, which the server reads
    // alike under any date order.
    run("ALTER TABLE FCT ALTER COLUMN F_FACTURA TYPE date USING F_FACTURA::date;"
        "ALTER TABLE FCT ALTER COLUMN F_VENCE TYPE date USING F_VENCE::date;"
        "ALTER DATABASE \"" + database_ + "\" SET DateStyle = 'SQL, DMY';"
        "INSERT INTO FCT (CNSFCT, F_FACTURA, F_VENCE) VALUES ('D1', '2026-03-05', NULL);");
    EXPECT_TRUE(access(TableId::FCT).set_sql("SELECT * FROM FCT WHERE FCT.CNSFCT = 'D1'"));
    ASSERT_TRUE(a_row(access(TableId::FCT).next()));
    // In this style the server writes 5 March as 05/03/2026, which read month first would be 3
    // May. A day above 12 would not show that mix-up.
    EXPECT_EQ(FCT.F_FACTURA.to_day(), day_number(2026, 3, 5));
    EXPECT_EQ(FCT.F_VENCE.to_day(), 0);
}

TEST_F(PgTables, KeyedLookUpsUseEveryKeyFieldTrailingBlanksAside) {
    const std::string long_code = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    run("INSERT INTO IPF VALUES ('01', '" + long_code.substr(0, 30) + "', 'Corto a treinta', 'N', 'DB', 'O');"
        "INSERT INTO IPF VALUES ('01', '" + long_code + "', 'Código completo', 'C', 'CR', 'A');"
        "INSERT INTO IPF VALUES ('01', 'Ñ''1', 'Eñe con comilla', 'C', 'CR', 'V');"
        + std::string(test::kPaddedItemRows) +
        "INSERT INTO CIU VALUES ('76001   ', 'Cali');"
        "INSERT INTO PRO (IDTERCERO, RAZONSOCIAL, DV, CIUDAD) VALUES ('900300400 ', 'Con blanco', '1', '76001');"
        "INSERT INTO CIU VALUES ('11001', 'Bogotá D.C.');"
        "INSERT INTO PRO (IDTERCERO, RAZONSOCIAL, DV, CIUDAD) VALUES ('800123', 'Almacén Éxito', '7', '05001');");
    std::vector<test::ItemKeyCase> cases = test::padded_item_cases();
    cases.push_back({"01", long_code, "Corto a treinta"});
    cases.push_back({"01", "\xD1'1", "E\xF1" "e con comilla"});
    cases.push_back({"01", "' OR '1'='1", nullptr});
    test::expect_item_look_ups(cases);
    clear_record(PRO);
    PRO.IDTERCERO = "800123";
    ASSERT_TRUE(a_row(access(TableId::PRO).get(Key::PROLLAVE)));
    EXPECT_EQ(PRO.RAZONSOCIAL.view(), "Almac\xE9n \xC9xito");
    EXPECT_EQ(PRO.CIUDAD.view(), "05001");
    CIU.CODIGO = PRO.CIUDAD.view();
    CIU.NOMBRE = "previo";
    EXPECT_TRUE(no_row(access(TableId::CIU).fetch(Key::CIULLAVE)));
    CIU.CODIGO = "11001";
    ASSERT_TRUE(a_row(access(TableId::CIU).fetch(Key::CIULLAVE)));
    EXPECT_EQ(CIU.NOMBRE.view(), "Bogot\xE1 D.C.");
    PRO.IDTERCERO = "900300400";
    ASSERT_TRUE(a_row(access(TableId::PRO).get(Key::PROLLAVE)));
    EXPECT_EQ(PRO.RAZONSOCIAL.view(), "Con blanco");
    CIU.CODIGO = PRO.CIUDAD.view();
    ASSERT_TRUE(a_row(access(TableId::CIU).fetch(Key::CIULLAVE)));
    EXPECT_EQ(CIU.NOMBRE.view(), "Cali");
}

TEST_F(PgTables, RightsAndSettingsComeFromTheServer) {
    run("INSERT INTO PERMISOS VALUES ('ana', 'VENTAS', 'VTA51');"
        "INSERT INTO PERMISOS VALUES ('josé', 'VENTAS', 'VTA51');"
        "INSERT INTO VSV VALUES ('01', 'Fct:Razon_Social', 'Compañía Andina S.A.');"
        "INSERT INTO VSV VALUES ('01', 'Fct:Nit', '  900.123  ');"
        "INSERT INTO VSV (CIAUSR, CLAVE) VALUES ('01', 'Fct:Vacio');"
        "INSERT INTO VSV VALUES ('02', 'Fct:Razon_Social', 'Otra');");
    // Trailing blanks in the application's name do not count here, unlike in the product codes
    // above, where "P1 " finds nothing. Upper and lower case do count: "Ana" has no rights.
    EXPECT_EQ(value_of(O_VERIFI("ana", "VENTAS      ", "VTA51")), 1);
    EXPECT_EQ(value_of(O_VERIFI("jos\xE9", "VENTAS", "VTA51")), 1);
    EXPECT_EQ(value_of(O_VERIFI("ana", "COMPRAS", "VTA51")), 0);
    EXPECT_EQ(value_of(O_VERIFI("Ana", "VENTAS", "VTA51")), 0);
    EXPECT_EQ(value_of(O_VERIFI("ana' OR '1'='1", "VENTAS", "VTA51")), 0);

    // The company is taken from GLO, whose trailing blanks do not keep it from matching '01'.
    GLO.CIAUSR = "01   ";
    // The literal is split after \xED because a hexadecimal escape takes in the hex digits that
    // follow, and the next letter is an a.
    EXPECT_EQ(value_of(LEERVSV("Fct:Razon_Social", 1, "Nombre", "Alfanumerica")), "Compa\xF1\xED" "a Andina S.A.");
    // Blanks that belong to the stored value are returned as they are.
    EXPECT_EQ(value_of(LEERVSV("Fct:Nit")), "  900.123  ");
    EXPECT_EQ(value_of(LEERVSV("Fct:Telefono", 1, "Tel\xE9" "fono", "Alfanumerica", "sin tel\xE9" "fono")), "sin tel\xE9" "fono");
    // The row exists but its value is NULL, which gives the default just as a missing row does.
    EXPECT_EQ(value_of(LEERVSV("Fct:Vacio", 1, {}, {}, "defecto")), "defecto");
    EXPECT_EQ(value_of(LEERVSV("fct:razon_social")), "");
    // The same key now gives the other company's value, so an answer kept without regard to the
    // company would fail here.
    GLO.CIAUSR = "02";
    EXPECT_EQ(value_of(LEERVSV("Fct:Razon_Social")), "Otra");
}

TEST_F(PgTables, ConnectionKilledMidRunFailsEverySelectionFromThenOn) {
    run("INSERT INTO PERMISOS VALUES ('ana', 'VENTAS', 'VTA51');"
        "INSERT INTO VSV VALUES ('01', 'Fct:Nit', '900');"
        "INSERT INTO CIU VALUES ('11001', 'Bogotá D.C.');"
        "INSERT INTO FCT (CNSFCT, N_FACTURA) VALUES ('F1', 'uno'), ('F1', 'dos');");
    GLO.CIAUSR = "01";
    // These reads succeed first, so that their failures further down can only come from the lost
    // session.
    ASSERT_EQ(value_of(O_VERIFI("ana", "VENTAS", "VTA51")), 1);
    ASSERT_EQ(value_of(LEERVSV("Fct:Nit")), "900");
    CIU.CODIGO = "11001";
    ASSERT_TRUE(a_row(access(TableId::CIU).fetch(Key::CIULLAVE)));
    // A run has its invoice headers open: only the next run opens a new session.
    relation(TableId::FCT).open(0);
    EXPECT_TRUE(access(TableId::FCT).set_sql("SELECT * FROM FCT WHERE FCT.CNSFCT = 'F1'"));
    // Only the first of two rows is taken, leaving the second to be read after the session is
    // gone.
    ASSERT_TRUE(a_row(access(TableId::FCT).next()));

    // The process to end is that of this thread's connection, which the tables and services read
    // through.
    auto pid = thread_connection()->query("SELECT pg_backend_pid()");
    ASSERT_TRUE(pid && a_row(pid->next()));
    auto admin = test::open_for_test(uri_, db::OpenMode::read_write);
    ASSERT_TRUE(admin);
    // The second argument makes the server wait up to ten seconds for the process to end. The "t"
    // checked below then means it is gone, not merely signalled, so the following reads cannot
    // race with it.
    auto killed = admin->query("SELECT pg_terminate_backend(" + std::string(pid->text(0)) + ", 10000)");
    ASSERT_TRUE(killed && a_row(killed->next()));
    ASSERT_EQ(killed->text(0), "t");

    // The rows the server sent stand; every selection and look-up after the loss fails.
    EXPECT_TRUE(a_row(access(TableId::FCT).next()));
    EXPECT_EQ(FCT.N_FACTURA.view(), "dos");
    EXPECT_TRUE(no_row(access(TableId::FCT).next()));
    // The second round shows that the first failure neither led to a new session within the run
    // nor turned into an empty answer.
    for (int again = 0; again < 2; ++again) {
        const auto set = access(TableId::FCT).set_sql("SELECT * FROM FCT WHERE FCT.CNSFCT = 'F1'");
        ASSERT_FALSE(set);
        EXPECT_NE(set.error().message.find("No se pudo leer la tabla FCT"), std::string::npos) << set.error().message;
        // After a failed selection there are no rows to take, not even those of the selection
        // before it.
        EXPECT_TRUE(no_row(access(TableId::FCT).next()));
        clear_record(CIU);
        CIU.CODIGO = "11001";
        const std::string fetched = failure_of(access(TableId::CIU).fetch(Key::CIULLAVE));
        EXPECT_NE(fetched.find("No se pudo leer la base de datos"), std::string::npos) << fetched;
        EXPECT_EQ(fetched.find(test::PgCluster::kPassword), std::string::npos) << fetched;
        EXPECT_EQ(CIU.NOMBRE.view(), "");
        // A right or a setting that cannot be read is neither a refusal nor the default.
        const std::string right = failure_of(O_VERIFI("ana", "VENTAS", "VTA51"));
        EXPECT_TRUE(right.starts_with("No se pudieron leer los permisos del usuario ana (proceso VTA51 de la aplicación "
                                      "VENTAS): No se pudo leer la base de datos"))
            << right;
        // The default is passed so that returning it would show: "sin dato" here would pass a lost
        // connection off as a missing setting.
        const std::string setting = failure_of(LEERVSV("Fct:Nit", 1, {}, {}, "sin dato"));
        EXPECT_TRUE(setting.starts_with("No se pudo leer el ajuste Fct:Nit de la compañía 01: No se pudo leer la base de datos"))
            << setting;
        EXPECT_EQ(setting.find(test::PgCluster::kPassword), std::string::npos) << setting;
    }
    relation(TableId::FCT).close(0);
}

// What a run read ahead and never took is not kept for the next run, which
// reads the invoices as they are then.
TEST_F(PgTables, AReadAheadThatARunLeftIsNotWhatTheNextRunReads) {
    run("INSERT INTO FCT (CNSFCT, N_FACTURA) VALUES ('F1', 'uno'), ('F2', 'dos');");
    const std::string f1 = "SELECT * FROM FCT WHERE FCT.CNSFCT = 'F1'";
    const std::string f2 = "SELECT * FROM FCT WHERE FCT.CNSFCT = 'F2'";
    relation(TableId::FCT).open(0);
    // This first query prepares the shape. The second statement differs only in its literal, so it
    // can be sent ahead.
    ASSERT_TRUE(access(TableId::FCT).set_sql(f1));
    ASSERT_TRUE(a_row(access(TableId::FCT).next()));
    const SelectionAhead ahead[] = {{TableId::FCT, f2}};
    // Sent while F2 still holds 'dos', and not asked for again in this run.
    read_ahead(ahead);
    // The server answered before the run ended: a selection between waits for it.
    ASSERT_TRUE(access(TableId::FCT).set_sql(f1));
    relation(TableId::FCT).close(0);

    // The change falls between the two runs, so the answer read ahead and the table now differ.
    run("UPDATE FCT SET N_FACTURA = 'otra' WHERE CNSFCT = 'F2'");
    relation(TableId::FCT).open(0);
    ASSERT_TRUE(access(TableId::FCT).set_sql(f2));
    ASSERT_TRUE(a_row(access(TableId::FCT).next()));
    // 'dos' here would mean that the answer read ahead had outlived the close of its run.
    EXPECT_EQ(FCT.N_FACTURA.view(), "otra");
    relation(TableId::FCT).close(0);
}

}  // namespace
}  // namespace vta
