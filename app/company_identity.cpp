// SPDX-License-Identifier: Apache-2.0
#include "app/company_identity.h"

#include <array>
#include <string>

#include "platform/base/encoding.h"
#include "platform/base/text.h"

namespace vta {

namespace {

struct Key {
    std::string_view name;
    bool may_be_blank;
};

// In the order the run reads them. Telephone, fax, alternate name and VAT
// regime may be blank on a real invoice, but a key that is not there at all
// prints the module's default, another company's text.
constexpr std::array<Key, 12> kKeys{{
    {"Fct:Resolucion", false}, {"Fct:Fecha_Res", false}, {"Fct:Razon_Social", false}, {"Fct:Razon_Social_Alt", true},
    {"Fct:Nit", false},        {"Fct:Iva_Reg", true},    {"Fct:Direccion", false},    {"Fct:Ciudad", false},
    {"Fct:Telefono", true},    {"Fct:Fax", true},        {"Fct:Num_Desde", false},    {"Fct:Num_Hasta", false},
}};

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
    bool names_one_that_may_be_blank = false;
    for (const Key& key : kKeys) {
        auto rows = (*statement)->run({company, key.name});
        if (!rows) return failed(rows.error());
        const Result<bool> row = (*rows)->next();
        // A NULL value reads as no value: the run prints the default for it.
        const bool there = row && *row && !(*rows)->is_null(0);
        const bool set = there && (key.may_be_blank || !blank((*rows)->text(0)));
        (*statement)->finish();
        if (!row) return failed(row.error());
        if (set) continue;
        missing.append(missing.empty() ? "" : ", ").append(key.name);
        names_one_that_may_be_blank = names_one_that_may_be_blank || key.may_be_blank;
    }
    if (missing.empty()) return {};
    return Error{"La compañía " + company + " no tiene en sus ajustes (VSV) " +
                     (missing.find(',') == std::string::npos ? "el valor de " : "los valores de ") + missing +
                     ": la factura saldría con los datos de otra empresa, los que el módulo trae de fábrica. " +
                     (names_one_that_may_be_blank
                          ? "Fct:Razon_Social_Alt, Fct:Iva_Reg, Fct:Telefono y Fct:Fax pueden quedar en blanco, pero "
                            "deben estar. "
                          : "") +
                     "Escríbalos en la tabla VSV (CIAUSR, CLAVE, VALOR), por ejemplo con «vta51 importar --bd BASE VSV "
                     "ajustes.csv» (vea datos.md en la documentación).",
                 {}};
}

}  // namespace vta
