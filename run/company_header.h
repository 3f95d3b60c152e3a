// SPDX-License-Identifier: Apache-2.0
// The company block of the page header, read once per run from the host's settings.
#pragma once

#include "platform/base/result.h"

namespace vta {

struct WorkingRecord;

// A setting that cannot be read is the error; the fields read before it stay filled.
Result<void> read_company_header(WorkingRecord& LOC);

}  // namespace vta
