// SPDX-License-Identifier: Apache-2.0
// The batch over the invoices the host selected in GLO.QGCIG.
#pragma once

#include "invoice/run_state.h"

namespace vta {

// Prints every entry of GLO.QGCIG in queue order, or tells the user there is none.
void run_batch(RunState& st);

}  // namespace vta
