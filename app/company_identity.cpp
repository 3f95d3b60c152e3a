#include "app/company_identity.h"

#include <array>
#include <string>

#include "platform/encoding.h"
#include "platform/text.h"

namespace vta {

namespace {

// Telephone, fax, alternate name and VAT regime may be blank on a real invoice.
constexpr std::array<std::string_view, 8> kIdentityKeys{
    "Fct:Razon_Social", "Fct:Nit",      "Fct:Direccion",   "Fct:Ciudad",
    "Fct:Resolucion",   "Fct:Fecha_Res", "Fct:Num_Desde", "Fct:Num_Hasta",
};

bool blank(std::string_view value) { return value.find_first_not_of(" \t\r\n") == std::string_view::npos; }

}  // namespace

Result<void> company_identity_ok(db::Connection& db, std::string_view company_1252) {
    const std::string company = cp1252_to_utf8(clip(company_1252));
    const auto failed = [&](const Error& cause) {
        return Error{"No se pudieron leer los ajustes de la compañía " + company + ": " + cause.message, cause.subject};
    };
    // The statement the run reads a setting with: its first row is the value.
    auto statement = db.prepare("SELECT VALOR FROM VSV WHERE CIAUSR = ? AND CLAVE = ?");
    if (!statement) return failed(statement.error());
    std::string missing;
    for (const std::string_view key : kIdentityKeys) {
        auto rows = (*statement)->run({company, key});
        if (!rows) return failed(rows.error());
        const Result<bool> row = (*rows)->next();
        const bool set = row && *row && !(*rows)->is_null(0) && !blank((*rows)->text(0));
        (*statement)->finish();
        if (!row) return failed(row.error());
        if (!set) missing.append(missing.empty() ? "" : ", ").append(key);
    }
    if (missing.empty()) return {};
    return Error{"La compañía " + company + " no tiene en sus ajustes (VSV) " +
                 (missing.find(',') == std::string::npos ? "el valor de " : "los valores de ") + missing +
                 ": la factura saldría con el nombre, el NIT y la resolución de otra empresa. Escríbalos en la tabla "
                 "VSV (CIAUSR, CLAVE, VALOR), por ejemplo con «vta51 importar --bd BASE VSV ajustes.csv» (vea "
                 "datos.md en la documentación).",
                 {}};
}

}  // namespace vta
