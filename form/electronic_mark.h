// SPDX-License-Identifier: Apache-2.0
// What the page of an electronic invoice's totals shows besides the form: the
// QR code and the CUFE.
#pragma once

#include <string>

namespace vta {

// Both Windows-1252, as every text of the module.
struct ElectronicMark {
    std::string qr_text;  // one "Name: value" field per line
    std::string cufe;     // 96 hexadecimal digits
};

}  // namespace vta
