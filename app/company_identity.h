// SPDX-License-Identifier: Apache-2.0
// The settings that say whose invoice it is, checked before a run.
#pragma once

#include <string_view>

#include "host/database.h"
#include "platform/base/result.h"

namespace vta {

// Succeeds when the company (Windows-1252, as GLO.CIAUSR holds it) has every
// setting of its header, looked up as the run looks them up, and a value that
// is not blank for those of its identity (name, NIT, address, city, DIAN
// resolution, its date and numbering range). Without one the run would print
// the module's built-in defaults: another company's. The error names every
// key missing or blank and how to set it, or the read that failed.
Result<void> company_identity_ok(db::Connection& db, std::string_view company_1252);

}  // namespace vta
