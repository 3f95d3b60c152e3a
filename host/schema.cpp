#include "host/schema.h"

#include <string_view>

#include "host/database.h"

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
    CUFE TEXT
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
    TELEFONOS TEXT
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

constexpr std::string_view kTables[] = {"FCT", "FCTI", "IPF", "PRO", "CIU", "RET", "GCSS",
                                        "DTS", "WDUM", "VSV", "PERMISOS"};

}  // namespace

bool create_company_database(const std::string& source, std::string& error) {
    auto connection = db::open_database(source, error, db::OpenMode::create);
    if (!connection) return false;
    if (!connection->execute(kSchema)) {
        error = "No se pudieron crear las tablas de la empresa en «" + db::printable_source(source) + "»: " + connection->last_error();
        return false;
    }
    return true;
}

bool is_company_database(const std::string& source, std::string& error) {
    auto connection = db::open_database(source, error);
    if (!connection) return false;
    for (std::string_view table : kTables) {
        std::string probe = "SELECT * FROM ";
        probe += table;
        probe += " WHERE 1 = 0";
        if (!connection->query(probe)) {
            error = "La base de datos «" + db::printable_source(source) + "» no es de una empresa: le falta la tabla " +
                    std::string(table) + ".";
            return false;
        }
    }
    return true;
}

}  // namespace vta
