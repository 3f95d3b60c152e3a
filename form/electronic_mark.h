// SPDX-License-Identifier: Apache-2.0
// What the pages of an electronic invoice show besides the form: the run's
// settings on every page, and each invoice's issue time, CUFE and QR code.
#pragma once

#include <string>

namespace vta {

// All Windows-1252, as every text of the module.
struct ElectronicForm {
    std::string vigencia;        // of the numbering resolution; blank: no line
    std::string proveedor;       // the technology provider; blank: no line
    bool test_environment = false;
};

struct ElectronicMark {
    std::string qr_text;  // one "Name: value" field per line
    std::string cufe;     // 96 hexadecimal digits
    std::string hora;     // the issue time as the invoice holds it; may be blank
};

}  // namespace vta
