#include "invoice/batch.h"

#include "form/band_printer.h"
#include "form/progress_window.h"
#include "host/globals.h"
#include "invoice/electronic_settings.h"
#include "invoice/invoice_step.h"
#include "platform/files/interrupt.h"
#include "platform/files/windows.h"

namespace vta {

void run_batch(RunState& st) {
    auto& c = st.counters;
    c.FACTURAS_PROCESADAS = 0;
    GLO.TREG = 0;
    st.TOTAL_FACTURAS = GLO.QGCIG.records();
    if (st.TOTAL_FACTURAS <= 0) {
        window_system().message("No Existen Facturas para Imprimir", "Imprimir");
        return;
    }
    // Without its settings no invoice is printed: it could lack its electronic block.
    Result<ElectronicSettings> electronic = read_electronic_settings();
    if (!electronic) return st.outcome.fail({}, electronic.error());
    st.electronic = *std::move(electronic);
    const int n = GLO.QGCIG.records();
    for (c.queue_position = 1; c.queue_position <= n; ++c.queue_position) {
        // A signal to stop, or a page that could not be kept, ends the batch.
        if (interrupted() || st.report->failed()) return;
        // An entry that cannot be got is skipped; it still counts in TOTAL_FACTURAS.
        if (GLO.QGCIG.get(c.queue_position) != 0) continue;
        st.progress->event_pass();
        // The server reads this invoice (unless it already is) and the next
        // one while this one is composed.
        read_invoices_ahead(GLO.QGCIG.consecutive(c.queue_position), GLO.QGCIG.consecutive(c.queue_position + 1));
        invoice_step(st);
        // Nothing is printed from a run that failed: the rest would be wasted
        // work, and the invoice it failed at is not whole.
        if (st.outcome.failed()) {
            st.report->withdraw_invoice();
            return;
        }
    }
}

}  // namespace vta
