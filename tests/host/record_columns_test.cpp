// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <string>

#include "host/records.h"
#include "host/services.h"
#include "host/tables.h"
#include "tests/host/company_fixture.h"
#include "tests/support/results.h"

namespace vta {
namespace {

using test::SqliteCompany;

void select_fct(std::string_view consecutive) {
    EXPECT_TRUE(access(TableId::FCT).set_sql(std::string("SELECT * FROM FCT WHERE FCT.CNSFCT = ") + FNSQLFMT(consecutive)));
}

TEST(RecordColumns, FillsFctFieldsFromTheRow) {
    SqliteCompany db(R"sql(
        INSERT INTO FCT (CNSFCT, IDTERCERO, N_FACTURA, F_FACTURA, F_VENCE, OBSERVACIONES, CIUDAD, CONCEPTO) VALUES ('F1', '800123', 'FV-0001', '2024-02-29', '2024-03-30',
                                'Línea uno' || char(13, 10) || 'Línea dos', '11001', 'Servicios de diseño €');
    )sql");
    select_fct("F1");
    ASSERT_TRUE(a_row(access(TableId::FCT).next()));
    EXPECT_EQ(FCT.CNSFCT.view(), "F1");
    EXPECT_EQ(FCT.IDTERCERO.view(), "800123");
    EXPECT_EQ(FCT.N_FACTURA.view(), "FV-0001");
    EXPECT_EQ(FCT.F_FACTURA.to_day(), day_number(2024, 2, 29));
    EXPECT_EQ(FCT.F_VENCE.to_day(), day_number(2024, 3, 30));
    EXPECT_EQ(FCT.OBSERVACIONES.view(), "L\xEDnea uno\r\nL\xEDnea dos");
    EXPECT_EQ(FCT.CIUDAD.view(), "11001");
    EXPECT_EQ(FCT.CONCEPTO.view(), "Servicios de dise\xF1o \x80");
    EXPECT_TRUE(no_row(access(TableId::FCT).next()));
}

TEST(RecordColumns, NullsAndEmptyDatesReadEmptyAndEachRowStartsCleared) {
    SqliteCompany db(R"sql(
        INSERT INTO FCT (CNSFCT, IDTERCERO, N_FACTURA, F_FACTURA, F_VENCE, OBSERVACIONES, CIUDAD, CONCEPTO) VALUES ('F2', '1', 'A', '2024-01-31', '2024-02-01', 'observación', '05001', 'x');
        INSERT INTO FCT (CNSFCT, F_FACTURA, F_VENCE) VALUES ('F2', '', NULL);
        INSERT INTO FCTI (CNSFCT, CODIGO, VALOR, TASA) VALUES ('F2', 'P1', NULL, '16');
    )sql");
    select_fct("F2");
    ASSERT_TRUE(a_row(access(TableId::FCT).next()));
    EXPECT_EQ(FCT.OBSERVACIONES.view(), "observaci\xF3n");
    ASSERT_TRUE(a_row(access(TableId::FCT).next()));
    EXPECT_EQ(FCT.IDTERCERO.view(), "");
    EXPECT_EQ(FCT.OBSERVACIONES.view(), "");
    EXPECT_EQ(FCT.CIUDAD.view(), "");
    EXPECT_EQ(FCT.F_FACTURA.to_day(), 0);
    EXPECT_EQ(FCT.F_VENCE.to_day(), 0);
    EXPECT_EQ(FCT.F_FACTURA.day, 0);
    EXPECT_EQ(FCT.F_FACTURA.month, 0);

    FCTI.VALOR = 99.0;
    EXPECT_TRUE(access(TableId::FCTI).set_sql("SELECT * FROM FCTI WHERE FCTI.CNSFCT = 'F2'"));
    ASSERT_TRUE(a_row(access(TableId::FCTI).next()));
    EXPECT_EQ(static_cast<double>(FCTI.VALOR), 0.0);
    EXPECT_EQ(static_cast<double>(FCTI.TASA), 16.0);
    EXPECT_EQ(FCTI.CODIGO.view(), "P1");
}

// An invoice is never printed without the date its row holds; the fault is
// the row's own, and the rows after it are read as ever.
TEST(RecordColumns, ADateThatDoesNotReadIsAnErrorOfItsRowNamingColumn) {
    SqliteCompany db(R"sql(
        INSERT INTO FCT (CNSFCT, N_FACTURA, F_FACTURA, F_VENCE) VALUES ('F5', 'A', '2024-01-31', '2024-02-01');
        INSERT INTO FCT (CNSFCT, N_FACTURA, F_FACTURA, F_VENCE) VALUES ('F5', 'B', '2024-01-31', 'mañana');
        INSERT INTO FCT (CNSFCT, N_FACTURA, F_FACTURA, F_VENCE) VALUES ('F5', 'C', '2024-02-29', NULL);
    )sql");
    select_fct("F5");
    ASSERT_TRUE(a_row(access(TableId::FCT).next()));
    const Result<bool> second = access(TableId::FCT).next();
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().message, "El valor «mañana» de la columna FCT.F_VENCE no es una fecha (AAAA-MM-DD).");
    EXPECT_EQ(second.error().reach, Reach::row);
    ASSERT_TRUE(a_row(access(TableId::FCT).next()));
    EXPECT_EQ(FCT.N_FACTURA.view(), "C");
    EXPECT_EQ(FCT.F_FACTURA.to_day(), day_number(2024, 2, 29));
    EXPECT_TRUE(no_row(access(TableId::FCT).next()));

    for (const char* date : {"2023-02-29", "05/03/2026", "2026-3-5", "1800-12-31", "fecha"}) {
        SCOPED_TRACE(date);
        db.run(std::string("DELETE FROM FCT; INSERT INTO FCT (CNSFCT, F_FACTURA) VALUES ('F6', '") + date + "');");
        select_fct("F6");
        const Result<bool> read = access(TableId::FCT).next();
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error().message,
                  std::string("El valor «") + date + "» de la columna FCT.F_FACTURA no es una fecha (AAAA-MM-DD).");
        EXPECT_TRUE(no_row(access(TableId::FCT).next()));
    }
}

TEST(RecordColumns, MatchesColumnsByNameAndIgnoresTheRest) {
    SqliteCompany db(R"sql(
        INSERT INTO RET VALUES ('RF', 'Retención en la fuente');
    )sql");
    EXPECT_TRUE(access(TableId::RET).set_sql(
        "SELECT 'sobra' AS EXTRA, 7 AS VALOR, descripcion AS descripcion, CPTORETEN FROM RET"));
    ASSERT_TRUE(a_row(access(TableId::RET).next()));
    EXPECT_EQ(RET.DESCRIPCION.view(), "Retenci\xF3n en la fuente");
    EXPECT_EQ(RET.CPTORETEN.view(), "RF");
}

TEST(RecordColumns, CutsTextAtTheFieldWidthInWindows1252) {
    // N_FACTURA holds 16 bytes, CIUDAD 5; each accented letter is one byte in
    // the record but two in the database.
    SqliteCompany db(R"sql(
        INSERT INTO FCT (CNSFCT, CIUDAD, N_FACTURA, OBSERVACIONES) VALUES
            ('F3', 'ÁÉÍÓÚ', 'ÁÉÍÓÚÜÑ0123456789ABC', 'marca ✓ fin');
    )sql");
    select_fct("F3");
    ASSERT_TRUE(a_row(access(TableId::FCT).next()));
    EXPECT_EQ(FCT.CIUDAD.view(), "\xC1\xC9\xCD\xD3\xDA");
    EXPECT_EQ(FCT.N_FACTURA.view(), "\xC1\xC9\xCD\xD3\xDA\xDC\xD1" "012345678");
    // A character that Windows-1252 cannot hold becomes '?'.
    EXPECT_EQ(FCT.OBSERVACIONES.view(), "marca ? fin");
}

TEST(RecordColumns, StatementTextIsConvertedToUtf8) {
    SqliteCompany db(R"sql(
        INSERT INTO FCT (CNSFCT, N_FACTURA) VALUES ('Ñ-1', 'eñe');
        INSERT INTO FCT (CNSFCT, N_FACTURA) VALUES ('N-1', 'ene');
    )sql");
    select_fct("\xD1-1");
    ASSERT_TRUE(a_row(access(TableId::FCT).next()));
    EXPECT_EQ(FCT.N_FACTURA.view(), "e\xF1" "e");
    EXPECT_TRUE(no_row(access(TableId::FCT).next()));
}

TEST(RecordColumns, AFinishedOrRefusedStatementReadsNoMoreRowsAndLeavesTheRecord) {
    SqliteCompany db("INSERT INTO FCT (CNSFCT, N_FACTURA) VALUES ('F4', 'uno');");
    select_fct("F4");
    ASSERT_TRUE(a_row(access(TableId::FCT).next()));
    EXPECT_TRUE(no_row(access(TableId::FCT).next()));
    // Reading on after the end must not start the statement over.
    EXPECT_TRUE(no_row(access(TableId::FCT).next()));
    EXPECT_EQ(FCT.N_FACTURA.view(), "uno");

    const auto set = access(TableId::FCT).set_sql("SELECT * FROM NO_EXISTE");
    ASSERT_FALSE(set);
    EXPECT_NE(set.error().message.find("No se pudo leer la tabla FCT de la base de datos"), std::string::npos)
        << set.error().message;
    EXPECT_NE(set.error().message.find("NO_EXISTE"), std::string::npos) << set.error().message;
    EXPECT_TRUE(no_row(access(TableId::FCT).next()));
    EXPECT_EQ(FCT.N_FACTURA.view(), "uno");
}

}  // namespace
}  // namespace vta
