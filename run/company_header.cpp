// SPDX-License-Identifier: Apache-2.0
#include "run/company_header.h"

#include <array>
#include <string_view>

#include "host/services.h"
#include "invoice/run_state.h"

namespace vta {

namespace {

struct Setting {
    std::string_view key, description, default_value;
    void (*target)(WorkingRecord&, std::string_view);
};

// The value is cut to the field's width, or padded with blanks.
template <auto Member>
void assign(WorkingRecord& LOC, std::string_view value) {
    (LOC.*Member) = value;
}

// Thirteen reads of twelve keys, in this order: "Fct:Resolucion" is read first
// and again eleventh into the same field, and the eleventh value is printed.
constexpr std::array<Setting, 13> kSettings{{
    {"Fct:Resolucion", "Numero de Resolucion Factura", "No. 310000527468", assign<&WorkingRecord::RESOLUCION>},
    {"Fct:Fecha_Res", "Fecha de Resolucion Factura", "2003/02/14", assign<&WorkingRecord::FECHA>},
    {"Fct:Razon_Social", "RazonSocial de la Empresa", "ORVANTE COMERCIAL LTDA.", assign<&WorkingRecord::RAZON>},
    {"Fct:Razon_Social_Alt", "RazonSocial Alterna de la Empresa", "ORVANTE LTDA.", assign<&WorkingRecord::RAZON_ALT>},
    {"Fct:Nit", "Nit de la Empresa", "900.555.121 - 3", assign<&WorkingRecord::NIT>},
    {"Fct:Iva_Reg", "Iva Regimen Comun", "IVA REGIMEN COMUN", assign<&WorkingRecord::IVA_REG>},
    {"Fct:Direccion", "Direccion de la Empresa", "CLL 10 A No. 20 - 30", assign<&WorkingRecord::DIRECCION>},
    {"Fct:Ciudad", "Ciudad de la Empresa", "Sanvela - Norvalle - Colombia", assign<&WorkingRecord::CIUDAD>},
    {"Fct:Telefono", "Telefono de la Empresa", "(57 1) 5550101", assign<&WorkingRecord::TELEFONO>},
    {"Fct:Fax", "Fax de la Empresa", "(57 1) 5550102", assign<&WorkingRecord::FAX>},
    {"Fct:Resolucion", "Numero de Resolucion Factura", "No. 310000527468", assign<&WorkingRecord::RESOLUCION>},
    {"Fct:Num_Desde", "Numeracion de la Factura Desde", "00000000000001", assign<&WorkingRecord::NUM_DESDE>},
    {"Fct:Num_Hasta", "Numeracion de la Factura Hasta", "00000000001000", assign<&WorkingRecord::NUM_HASTA>},
}};

}  // namespace

Result<void> read_company_header(WorkingRecord& LOC) {
    for (const auto& s : kSettings) {
        const Result<std::string> value = LEERVSV(s.key, kSettingsFlag, s.description, "Alfanumerica", s.default_value);
        if (!value) return value.error();
        s.target(LOC, *value);
    }
    return {};
}

}  // namespace vta
