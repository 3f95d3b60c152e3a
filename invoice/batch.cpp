// SPDX-License-Identifier: Apache-2.0
#include "invoice/batch.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "form/band_printer.h"
#include "form/progress_window.h"
#include "host/globals.h"
#include "host/tables.h"
#include "invoice/electronic_settings.h"
#include "invoice/invoice_step.h"
#include "platform/files/interrupt.h"
#include "platform/files/windows.h"

namespace vta {

namespace {

// The invoices whose master rows a server gives at once: few statements for
// a batch, each bounded in length and in the rows it reads.
constexpr int kMastersAhead = 500;

void read_masters_of(int first, int n) {
    std::vector<std::string_view> consecutives;
    for (int p = first; p < first + kMastersAhead && p <= n; ++p) consecutives.push_back(GLO.QGCIG.consecutive(p));
    read_masters_ahead(consecutives);
}

}  // namespace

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
    if (st.electronic.on)
        st.report->set_electronic({st.electronic.vigencia, st.electronic.proveedor, st.electronic.ambiente == "2"});
    const int n = GLO.QGCIG.records();
    for (c.queue_position = 1; c.queue_position <= n; ++c.queue_position) {
        // A signal to stop, or a page that could not be kept, ends the batch.
        if (interrupted() || st.report->failed()) return;
        if ((c.queue_position - 1) % kMastersAhead == 0) read_masters_of(c.queue_position, n);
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
