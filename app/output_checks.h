// SPDX-License-Identifier: Apache-2.0
// What the command checks of the outputs asked for before it calls VTA51.
#pragma once

#include "app/options.h"
#include "platform/base/result.h"

namespace vta {

// Runs the checks in their order and gives the first that fails: a base for
// the destinations that write files, its width and folder, the destination's
// own files, the print file and the per-invoice folder apart from each other
// and from the company database, and the printing choices.
Result<void> check_outputs(const Options& o);

}  // namespace vta
