// SPDX-License-Identifier: Apache-2.0
// The company's electronic-invoice settings, read once per run.
#pragma once

#include <string>

#include "platform/base/result.h"

namespace vta {

struct ElectronicSettings {
    bool on = false;            // "Fct:Electronica" is "1"
    std::string clave_tecnica;  // "Fct:ClaveTecnica"
    std::string ambiente;       // "Fct:Ambiente": 1 production, 2 test
    std::string url;            // "Fct:UrlDian": the document key follows it
    std::string vigencia;       // "Fct:Vigencia_Res": how long the numbering resolution holds
    std::string proveedor;      // "Fct:Proveedor": the technology provider
};

// When "Fct:Electronica" is not "1" the other keys are not read. A setting
// that cannot be read is the error: an invoice is never printed without its
// electronic block because a read failed.
Result<ElectronicSettings> read_electronic_settings();

}  // namespace vta
