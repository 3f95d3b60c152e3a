// One selected invoice: its header rows, customer, city and date line, logo,
// items, concept lines, totals and observation lines.
#pragma once

#include "invoice/run_state.h"

namespace vta {

// Prints every FCT row of the consecutive in the current GLO.QGCIG entry.
void invoice_step(RunState& st);

// LOC.IVA, LOC.SUBTOTAL and LOC.TOTAL from LOC.VALOR, LOC.TASA1 and LOC.DESCUENTO.
void compute_totals(WorkingRecord& LOC);

}  // namespace vta
