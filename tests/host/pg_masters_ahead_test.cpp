// SPDX-License-Identifier: Apache-2.0
// The master rows a batch's invoices name, read ahead from a PostgreSQL
// company at once, answer each look-up as its own statements do, trailing
// blanks and all, with no further word from the server.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "host/globals.h"
#include "host/records.h"
#include "host/tables.h"
#include "host/thread_connection.h"
#include "tests/host/pg_company.h"
#include "tests/support/results.h"

namespace vta {
namespace {

using PgMastersAhead = test::PgCompanyTest;

TEST_F(PgMastersAhead, LookUpsAnswerAsTheirOwnStatementsWithoutTheServer) {
    run("INSERT INTO IPF VALUES ('01', 'P1', 'Producto uno', 'N', 'DB', 'O');"
        "INSERT INTO IPF VALUES ('02', 'P1', 'Otra empresa', 'N', 'DB', 'O');"
        "INSERT INTO IPF VALUES ('01', 'SVC-01 ', 'Servicio con blanco', 'N', 'DB', 'O');"
        "INSERT INTO IPF VALUES ('01  ', 'Q1', 'Empresa con blancos', 'N', 'DB', 'O');"
        "INSERT INTO IPF VALUES ('01', 'X1  ', 'Con dos blancos', 'N', 'DB', 'O');"
        "INSERT INTO IPF VALUES ('01', 'X1 ', 'Con un blanco', 'N', 'DB', 'O');"
        "INSERT INTO IPF VALUES ('01', 'X1', 'Exacto', 'N', 'DB', 'O');"
        "INSERT INTO CIU VALUES ('76001   ', 'Cali'), ('11001', 'Bogotá D.C.'), ('05001', 'Medellín');"
        "INSERT INTO PRO (IDTERCERO, RAZONSOCIAL, DV, CIUDAD) VALUES ('900300400 ', 'Con blanco', '1', '05001'),"
        " ('800123 ', 'Con blanco detrás', '7', '76001'), ('800123', 'Almacén Éxito', '7', '11001');"
        "INSERT INTO FCT (CNSFCT, IDTERCERO, CIUDAD) VALUES ('F1', '900300400', '76001'), ('F2', '800123', '11001');"
        "INSERT INTO FCTI (CNSFCT, CODIGO) VALUES ('F1', 'X1'), ('F1', 'X1 '), ('F1', 'SVC-01'), ('F1', 'P1 '),"
        " ('F2', 'Q1'), ('F2', 'X1  '), ('F2', 'NADA');");
    GLO.CIAUSR = "01";
    relation(TableId::FCT).open(0);
    const std::string_view batch[] = {"F1", "F2"};
    read_masters_ahead(batch);

    auto pid = thread_connection()->query("SELECT pg_backend_pid()");
    ASSERT_TRUE(pid && a_row((*pid)->next()));
    auto admin = test::open_for_test(uri_, db::OpenMode::read_write);
    ASSERT_TRUE(admin);
    auto killed = admin->query("SELECT pg_terminate_backend(" + std::string((*pid)->text(0)) + ", 10000)");
    ASSERT_TRUE(killed && a_row((*killed)->next()));
    ASSERT_EQ((*killed)->text(0), "t");

    const struct {
        const char* company;
        const char* code;
        const char* description;
    } items[] = {
        {"01", "X1", "Exacto"},
        {"01", "X1 ", "Con un blanco"},
        {"01", "X1  ", "Con dos blancos"},
        {"01", "X1   ", "Exacto"},
        {"01", "SVC-01", "Servicio con blanco"},
        {"01", "P1 ", "Producto uno"},
        {"01", "Q1", "Empresa con blancos"},
    };
    for (const auto& c : items) {
        clear_record(IPF);
        IPF.CIAUSR = c.company;
        IPF.CODIGO = c.code;
        EXPECT_TRUE(a_row(access(TableId::IPF).fetch(Key::IPFLLAVE))) << c.code;
        EXPECT_EQ(IPF.DESCRIPCION.view(), c.description) << "'" << c.code << "'";
    }
    const struct {
        const char* customer;
        const char* name;
        const char* city;
        const char* city_name;
    } customers[] = {
        {"800123", "Almac\xE9n \xC9xito", "11001", "Bogot\xE1 D.C."},
        {"900300400", "Con blanco", "05001", "Medell\xEDn"},
    };
    for (const auto& c : customers) {
        clear_record(PRO);
        PRO.IDTERCERO = c.customer;
        ASSERT_TRUE(a_row(access(TableId::PRO).get(Key::PROLLAVE))) << c.customer;
        EXPECT_EQ(PRO.RAZONSOCIAL.view(), c.name);
        EXPECT_EQ(PRO.CIUDAD.view(), c.city);
        CIU.CODIGO = PRO.CIUDAD.view();
        ASSERT_TRUE(a_row(access(TableId::CIU).fetch(Key::CIULLAVE))) << c.city;
        EXPECT_EQ(CIU.NOMBRE.view(), c.city_name);
    }
    CIU.CODIGO = "76001";
    ASSERT_TRUE(a_row(access(TableId::CIU).fetch(Key::CIULLAVE)));
    EXPECT_EQ(CIU.NOMBRE.view(), "Cali");

    // What the invoices do not name, or names without a row, still asks the server, which is gone.
    for (const auto& [company, code] : {std::pair{"01", "NADA"}, std::pair{"02", "P1"}}) {
        clear_record(IPF);
        IPF.CIAUSR = company;
        IPF.CODIGO = code;
        const Result<bool> r = access(TableId::IPF).fetch(Key::IPFLLAVE);
        EXPECT_NE(failure_of(r).find(db::printable_source(uri_)), std::string::npos)
            << code << (r && *r ? ": found" : ": not found");
    }
    relation(TableId::FCT).close(0);
}

}  // namespace
}  // namespace vta
