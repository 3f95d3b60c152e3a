// SPDX-License-Identifier: Apache-2.0
#include "host/schema.h"

#include <string_view>
#include <vector>

#include "host/database.h"
#include "host/record_columns.h"

namespace vta {

namespace {

// One text for SQLite and PostgreSQL alike: texts are UTF-8, amounts and
// rates double precision, dates ISO text 'YYYY-MM-DD', so that the column map
// reads both the same way. An invoice consecutive may repeat in FCT; the
// indexes serve the module's selections and keyed look-ups.
constexpr std::string_view kSchema = R"sql(
BEGIN;
CREATE TABLE FCT (
    CNSFCT TEXT NOT NULL,
    IDTERCERO TEXT,
    N_FACTURA TEXT,
    F_FACTURA TEXT,
    F_VENCE TEXT,
    OBSERVACIONES TEXT,
    CIUDAD TEXT,
    CONCEPTO TEXT,
    H_FACTURA TEXT,
    CUFE TEXT,
    FORMA_PAGO TEXT,
    MEDIO_PAGO TEXT
);
CREATE INDEX FCT_CNSFCT ON FCT (CNSFCT);
CREATE TABLE FCTI (
    CNSFCT TEXT NOT NULL,
    CODIGO TEXT,
    VALOR DOUBLE PRECISION,
    NATURALEZA TEXT,
    TASA DOUBLE PRECISION,
    CPTORETEN TEXT,
    OMITIR TEXT
);
CREATE INDEX FCTI_CNSFCT ON FCTI (CNSFCT);
CREATE TABLE IPF (
    CIAUSR TEXT NOT NULL,
    CODIGO TEXT NOT NULL,
    DESCRIPCION TEXT,
    TIPO TEXT,
    NATURALEZA TEXT,
    CLASE TEXT,
    PRIMARY KEY (CIAUSR, CODIGO)
);
CREATE TABLE PRO (
    IDTERCERO TEXT NOT NULL PRIMARY KEY,
    RAZONSOCIAL TEXT,
    DV TEXT,
    DIRECCION TEXT,
    CIUDAD TEXT,
    TELEFONOS TEXT,
    CORREO TEXT
);
CREATE TABLE CIU (
    CODIGO TEXT NOT NULL PRIMARY KEY,
    NOMBRE TEXT
);
CREATE TABLE RET (
    CPTORETEN TEXT NOT NULL,
    DESCRIPCION TEXT
);
CREATE INDEX RET_CPTORETEN ON RET (CPTORETEN);
CREATE TABLE GCSS (ID INTEGER PRIMARY KEY);
CREATE TABLE DTS (ID INTEGER PRIMARY KEY);
CREATE TABLE WDUM (ID INTEGER PRIMARY KEY);
CREATE TABLE VSV (
    CIAUSR TEXT NOT NULL,
    CLAVE TEXT NOT NULL,
    VALOR TEXT,
    PRIMARY KEY (CIAUSR, CLAVE)
);
CREATE TABLE PERMISOS (
    USUARIO TEXT NOT NULL,
    APLICACION TEXT NOT NULL,
    PROCESO TEXT NOT NULL,
    PRIMARY KEY (USUARIO, APLICACION, PROCESO)
);
COMMIT;
)sql";

// The tables a run reads, with every column it reads of each; the settings
// and the rights are read by statements of their own. GCSS, DTS and WDUM are
// opened with the others but never read: a company may lack them.
struct CompanyTable {
    std::string_view name;
    const RecordLayout* layout;
};
const CompanyTable kTables[] = {
    {"FCT", record_layout(TableId::FCT)}, {"FCTI", record_layout(TableId::FCTI)},
    {"IPF", record_layout(TableId::IPF)}, {"PRO", record_layout(TableId::PRO)},
    {"CIU", record_layout(TableId::CIU)}, {"RET", record_layout(TableId::RET)},
    {"VSV", nullptr},                     {"PERMISOS", nullptr},
};

// "a, b y c".
std::string listed(const std::vector<std::string>& items) {
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) text += i + 1 == items.size() ? " y " : ", ";
        text += items[i];
    }
    return text;
}

}  // namespace

Result<void> create_company_database(const std::string& source) {
    auto connection = db::open_database(source, db::OpenMode::create);
    if (!connection) return connection.error();
    if (!(*connection)->execute(kSchema)) {
        const std::string shown = db::printable_source(source);
        return error_with_detail("No se pudieron crear las tablas de la empresa en «" + shown + "»", shown,
                                 (*connection)->last_error());
    }
    return {};
}

Result<void> is_company_database(const std::string& source) {
    auto connection = db::open_database(source);
    if (!connection) return connection.error();
    return is_company_database(**connection, source);
}

Result<void> is_company_database(db::Connection& connection, const std::string& source) {
    const std::string shown = db::printable_source(source);
    // Everything missing is told at once, so that the database is mended once.
    std::vector<std::string> missing;
    for (const CompanyTable& table : kTables) {
        std::string probe = "SELECT * FROM ";
        probe += table.name;
        probe += " WHERE 1 = 0";
        auto rows = connection.query(probe);
        if (!rows && connection.lacks_table(table.name)) {
            missing.push_back("la tabla " + std::string(table.name));
            continue;
        }
        if (!rows)
            return error_with_detail("No se pudo comprobar la tabla " + std::string(table.name) +
                                         " de la base de datos «" + shown + "»",
                                     shown, connection.last_error());
        if (!table.layout) continue;
        for (const std::string_view column : missing_columns(*table.layout, **rows))
            missing.push_back("la columna " + std::string(table.name) + "." + std::string(column));
    }
    if (missing.empty()) return {};
    return Error{"La base de datos «" + shown + "» no es de una empresa: le " + (missing.size() == 1 ? "falta " : "faltan ") +
                     listed(missing) + ".",
                 shown};
}

}  // namespace vta
