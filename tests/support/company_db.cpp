// SPDX-License-Identifier: Apache-2.0
#include "tests/support/company_db.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "host/globals.h"
#include "host/host_setup.h"
#include "host/schema.h"
#include "tests/support/results.h"

namespace vta::test {

CompanyDb::CompanyDb() : path_((dir / "empresa.db").string()) {
    EXPECT_TRUE(succeeded(create_company_database(path_)));
    sql("INSERT INTO PERMISOS(USUARIO, APLICACION, PROCESO) VALUES ('tester', 'VTA', 'VTA51');"
        "INSERT INTO IPF(CIAUSR, CODIGO, DESCRIPCION, TIPO, NATURALEZA, CLASE) VALUES "
        "('01', 'SERV', 'Servicio', 'N', 'DB', 'O');"
        "INSERT INTO CIU(CODIGO, NOMBRE) VALUES ('11001', 'Bogotá D.C.'), ('05001', 'Medellín');"
        "INSERT INTO PRO(IDTERCERO, RAZONSOCIAL, DV, DIRECCION, CIUDAD, TELEFONOS) VALUES "
        "('800123', 'Ferretería El Tornillo S.A.S.', '7', 'Cra 7 No. 12-34', '05001', '604 5550000');");
    sql(identity_settings_sql());
}

std::string identity_settings_sql() {
    return "INSERT INTO VSV(CIAUSR, CLAVE, VALOR) VALUES "
           "('01', 'Fct:Razon_Social', 'ORVANTE COMERCIAL LTDA.'), ('01', 'Fct:Nit', '900.555.121 - 3'), "
           "('01', 'Fct:Direccion', 'CLL 10 A No. 20 - 30'), ('01', 'Fct:Ciudad', 'Sanvela - Norvalle - Colombia'), "
           "('01', 'Fct:Resolucion', 'No. 310000527468'), ('01', 'Fct:Fecha_Res', '2003/02/14'), "
           "('01', 'Fct:Num_Desde', '00000000000001'), ('01', 'Fct:Num_Hasta', '00000000001000'), "
           "('01', 'Fct:Razon_Social_Alt', 'ORVANTE LTDA.'), ('01', 'Fct:Iva_Reg', 'IVA REGIMEN COMUN'), "
           "('01', 'Fct:Telefono', '(57 1) 5550101'), ('01', 'Fct:Fax', '(57 1) 5550102');";
}

void CompanyDb::without_settings() { sql("DELETE FROM VSV;"); }

void CompanyDb::sql(const std::string& statements) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    const int rc = sqlite3_exec(db, statements.c_str(), nullptr, nullptr, &message);
    const std::string text = message ? message : "";
    sqlite3_free(message);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << text << "\n" << statements;
}

void CompanyDb::add_invoice(const std::string& cnsfct, const std::string& n_factura, const std::string& customer) {
    sql("INSERT INTO FCT(CNSFCT, IDTERCERO, N_FACTURA, F_FACTURA, F_VENCE, OBSERVACIONES, CIUDAD, CONCEPTO) VALUES ('" +
        cnsfct + "', '" + customer + "', '" + n_factura + "', '2026-03-05', '2026-04-04', 'Obs 1', '11001', 'Venta de mercancía');");
}

void CompanyDb::use_for_run(const std::string& destino) {
    HostSetup& host = host_setup();
    host = HostSetup{};
    host.database = path_;
    host.trace_tables = true;
    host.device.destino = destino;
    host.device.tmpfile = (dir / "salida").string();
    GLO.CIAUSR = "01";
    GLO.TP_APLICACION = "";
    GLO.QGCIG.clear();
    KRX.USUARIO = "tester";
    KRX.APLICACION = "VTA";
}

}  // namespace vta::test
