// SPDX-License-Identifier: Apache-2.0
// One selected invoice: its header rows, customer, city and date line, logo,
// items, concept lines, totals and observation lines.
#pragma once

#include <string_view>

#include "invoice/run_state.h"

namespace vta {

// Prints every FCT row of the consecutive in the current GLO.QGCIG entry.
void invoice_step(RunState& st);

// Tells the tables the selections that invoice_step makes for these queue
// consecutives (an empty one is left out), so that a server can read them ahead.
void read_invoices_ahead(std::string_view consecutive, std::string_view next);

// LOC.IVA, LOC.SUBTOTAL and LOC.TOTAL from LOC.VALOR, LOC.TASA1 and LOC.DESCUENTO.
void compute_totals(WorkingRecord& LOC);

}  // namespace vta
