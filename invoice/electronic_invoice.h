// SPDX-License-Identifier: Apache-2.0
// The electronic invoice's CUFE and QR code text for the invoice in FCT.
#pragma once

#include "form/electronic_mark.h"
#include "host/run_outcome.h"
#include "invoice/cufe.h"
#include "invoice/electronic_settings.h"
#include "invoice/run_state.h"

namespace vta {

// The values of the invoice in FCT, with the company NIT and totals in LOC.
CufeFields cufe_fields(const ElectronicSettings& settings, const WorkingRecord& LOC);

// FCT.CUFE as it is when it is not blank, else the CUFE of the fields; the
// QR code's text holds the same values that entered the CUFE.
ElectronicMark electronic_mark(const ElectronicSettings& settings, const WorkingRecord& LOC);

// Adds the invoice in FCT, printed with mark, to the outcome's electronic
// invoices, and the company in LOC as their issuer.
void record_electronic(RunOutcome& outcome, const ElectronicMark& mark, const WorkingRecord& LOC);

}  // namespace vta
