// SPDX-License-Identifier: Apache-2.0
// The sentences that tell a person what a run produced, shared by the
// command and the host API so that both say the same.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <vta51/outcome.h>

#include "host/run_outcome.h"

namespace vta {

// "No existe la factura 99.", "La factura 3 no se imprimió: …"; UTF-8.
std::string unprinted_text(const UnprintedInvoice& unprinted);
// The run's failure, with the invoice it stopped at; UTF-8.
std::string failure_text(const RunFailure& failure);
// Why the run stopped before composing, for the user and the application
// (Windows-1252, as KRX holds them); empty for Stop::none. UTF-8.
std::string stop_text(Stop stopped, std::string_view user, std::string_view application);

// How the run ended, as the host API tells it.
RunEnd run_end(const RunOutcome& outcome);

// The stop, each unprinted invoice, the failure, each output error, in this order.
std::vector<std::string> outcome_sentences(const RunOutcome& outcome, std::string_view user,
                                           std::string_view application);

}  // namespace vta
