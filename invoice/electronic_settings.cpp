// SPDX-License-Identifier: Apache-2.0
#include "invoice/electronic_settings.h"

#include <string_view>

#include "host/services.h"
#include "platform/base/text.h"

namespace vta {

namespace {

// The DIAN's document search, production and test, as its technical annex publishes them.
constexpr std::string_view kSearchProduction = "https://catalogo-vpfe.dian.gov.co/document/searchqr?documentkey=";
constexpr std::string_view kSearchTest = "https://catalogo-vpfe-hab.dian.gov.co/document/searchqr?documentkey=";

// Longer addresses are cut, so that the QR code's text, the longest values of
// every other field with it, stays within what its square on the page shows
// at modules of 0.4 mm.
constexpr std::size_t kUrlWidth = 120;

// A blank value counts as none.
Result<void> setting(std::string& field, std::string_view key, std::string_view description,
                     std::string_view default_value) {
    const Result<std::string> value = LEERVSV(key, kSettingsFlag, description, "Alfanumerica", default_value);
    if (!value) return value.error();
    const std::string_view kept = clip(*value);
    field = kept.empty() ? default_value : kept;
    return {};
}

}  // namespace

Result<ElectronicSettings> read_electronic_settings() {
    ElectronicSettings s;
    std::string on;
    if (auto read = setting(on, "Fct:Electronica", "Factura Electronica (1: Si)", "0"); !read) return read.error();
    s.on = on == "1";
    if (!s.on) return s;
    if (auto read = setting(s.clave_tecnica, "Fct:ClaveTecnica", "Clave Tecnica de la Resolucion", ""); !read)
        return read.error();
    if (auto read = setting(s.ambiente, "Fct:Ambiente", "Ambiente (1: Produccion, 2: Pruebas)", "2"); !read)
        return read.error();
    if (auto read = setting(s.url, "Fct:UrlDian", "Direccion de Consulta de la DIAN",
                            s.ambiente == "1" ? kSearchProduction : kSearchTest);
        !read)
        return read.error();
    if (s.url.size() > kUrlWidth) s.url.resize(kUrlWidth);
    if (auto read = setting(s.vigencia, "Fct:Vigencia_Res", "Vigencia de la Resolucion", ""); !read)
        return read.error();
    if (auto read = setting(s.proveedor, "Fct:Proveedor", "Proveedor Tecnologico", ""); !read) return read.error();
    return s;
}

}  // namespace vta
