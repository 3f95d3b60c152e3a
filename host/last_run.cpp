// SPDX-License-Identifier: Apache-2.0
#include <vta51/outcome.h>

#include "host/globals.h"
#include "host/outcome_text.h"
#include "host/run_outcome.h"
#include "platform/base/encoding.h"

namespace vta {

LastRun last_run() {
    LastRun run;
    const RunOutcome* o = last_run_outcome();
    if (!o) return run;
    run.end = run_end(*o);
    run.invoices_printed = o->invoices_printed;
    run.pages = o->pages_composed;
    for (const UnprintedInvoice& u : o->unprinted) run.unprinted.push_back({cp1252_to_utf8(u.consecutive), unprinted_text(u)});
    // The user and application of the thread's run: KRX is the thread's own.
    run.stop = stop_text(o->stopped, KRX.USUARIO.view(), KRX.APLICACION.view());
    if (o->failure) run.failure = failure_text(*o->failure);
    for (const Error& e : o->output_errors) run.output_errors.push_back(e.message);
    run.messages = outcome_sentences(*o, KRX.USUARIO.view(), KRX.APLICACION.view());
    return run;
}

}  // namespace vta
