// SPDX-License-Identifier: Apache-2.0
#include "tests/invoice/company_fixture.h"

#include "host/globals.h"
#include "host/host_setup.h"
#include "host/records.h"
#include "host/schema.h"
#include "host/tables.h"
#include "invoice/batch.h"
#include "tests/support/results.h"

namespace vta::test {

namespace {
constexpr TableId kRelations[] = {TableId::FCT, TableId::FCTI, TableId::IPF, TableId::RET};
}

void CompanyFixture::SetUp() {
    const std::string path = (dir / "empresa.db").string();
    ASSERT_TRUE(succeeded(create_company_database(path)));
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    host_setup() = HostSetup{};
    host_setup().database = path;
    GLO.CIAUSR = "01";
    GLO.TP_APLICACION = "1";
    GLO.QGCIG.clear();
    GLO.TREG = 0;
    for (TableId t : kRelations) relation(t).open(0);
    access(TableId::PRO).use(2);
    access(TableId::CIU).use(2);
    clear_record(FCT);
    clear_record(PRO);
    clear_record(CIU);
    st.report = &printer;
    st.progress = &progress;
}

void CompanyFixture::TearDown() {
    for (TableId t : kRelations) relation(t).close(0);
    GLO.QGCIG.clear();
    host_setup() = HostSetup{};
    if (db) sqlite3_close(db);
}

void CompanyFixture::sql(const std::string& statement, const std::vector<std::string>& values) {
    sqlite3_stmt* s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, statement.c_str(), -1, &s, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    for (std::size_t i = 0; i < values.size(); ++i)
        sqlite3_bind_text(s, static_cast<int>(i + 1), values[i].c_str(), -1, SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(s), SQLITE_DONE) << sqlite3_errmsg(db);
    sqlite3_finalize(s);
}

void CompanyFixture::city(const std::string& codigo, const std::string& nombre) {
    sql("INSERT INTO CIU (CODIGO, NOMBRE) VALUES (?, ?)", {codigo, nombre});
}

void CompanyFixture::customer(const std::string& id, const std::string& dv, const std::string& razon,
                              const std::string& ciudad) {
    sql("INSERT INTO PRO (IDTERCERO, DV, RAZONSOCIAL, DIRECCION, CIUDAD, TELEFONOS) VALUES (?, ?, ?, ?, ?, ?)",
        {id, dv, razon, "Calle 1 # 2-3", ciudad, "6015550000"});
}

void CompanyFixture::invoice(const std::string& cnsfct, const std::string& n_factura, const std::string& idtercero,
                             const std::string& ciudad, const std::string& fecha, const std::string& concepto,
                             const std::string& observaciones) {
    sql("INSERT INTO FCT (CNSFCT, IDTERCERO, N_FACTURA, F_FACTURA, F_VENCE, OBSERVACIONES, CIUDAD, CONCEPTO) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
        {cnsfct, idtercero, n_factura, fecha, fecha, observaciones, ciudad, concepto});
}

void CompanyFixture::item(const std::string& cnsfct, const Item& i) {
    sql("INSERT INTO FCTI (CNSFCT, CODIGO, VALOR, NATURALEZA, TASA, CPTORETEN, OMITIR) "
        "VALUES (?, ?, CAST(? AS REAL), ?, CAST(? AS REAL), ?, ?)",
        {cnsfct, i.codigo, std::to_string(i.valor), i.naturaleza, std::to_string(i.tasa), i.cptoreten, i.omitir});
}

void CompanyFixture::master(const std::string& codigo, const std::string& descripcion, const std::string& tipo,
                            const std::string& naturaleza, const std::string& clase, const std::string& ciausr) {
    sql("INSERT INTO IPF (CIAUSR, CODIGO, DESCRIPCION, TIPO, NATURALEZA, CLASE) VALUES (?, ?, ?, ?, ?, ?)",
        {ciausr, codigo, descripcion, tipo, naturaleza, clase});
}

void CompanyFixture::retention(const std::string& cpto, const std::string& descripcion) {
    sql("INSERT INTO RET (CPTORETEN, DESCRIPCION) VALUES (?, ?)", {cpto, descripcion});
}

void CompanyFixture::run(const std::vector<std::string>& consecutives) {
    GLO.QGCIG.clear();
    for (const auto& c : consecutives) GLO.QGCIG.add(c);
    run_batch(st);
}

}  // namespace vta::test
