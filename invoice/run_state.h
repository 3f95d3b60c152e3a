// SPDX-License-Identifier: Apache-2.0
// The working record and the run state that the batch, the invoice step and
// the form share with the print run. One copy exists per call of VTA51.
#pragma once

#include <cstdint>
#include <optional>

#include "host/run_outcome.h"
#include "invoice/electronic_settings.h"
#include "platform/base/text.h"

namespace vta {

class BandPrinter;
class ProgressWindow;

struct WorkingRecord {
    FixedString<40> CIUDAD;
    FixedString<40> CIUDADFCT;
    FixedString<50> FECHA;
    double SUBTOTAL = 0;
    double TOTAL = 0;
    double VALOR = 0;
    double IVA = 0;
    double DESCUENTO = 0;
    CString<10040> FILTRADO{};
    FixedString<255> LOGO;
    FixedString<16> COD_IPF;
    FixedString<60> DES_IPF;
    double VALOR_IPF = 0;
    CString<10> TASA{};
    CString<10> TASARETEF{};
    CString<10> TASARETEI{};
    double TASA1 = 0;
    FixedString<100> RESOLUCION;
    FixedString<200> RAZON;
    FixedString<50> NIT;
    FixedString<100> IVA_REG;
    FixedString<100> DIRECCION;
    FixedString<20> TELEFONO;
    FixedString<20> FAX;
    FixedString<30> NUM_DESDE;
    FixedString<30> NUM_HASTA;
    FixedString<30> RAZON_ALT;
    CString<100> OBSERVACIONES[10]{};
    CString<100> CONCEPTO{};
    std::int32_t ENTERS = 0;
    CString<256> DES_RETEFUENTE{};
    CString<256> DES_RETEIVA{};
    double VLR_RETEIVA = 0;
    double VLR_RETEFUENTE = 0;
    CString<21> IDTERCERO{};
};

struct RunCounters {
    std::int32_t FACTURAS_PROCESADAS = 0;
    std::int32_t queue_position = 0;
    std::int32_t retention_found = 0;
    std::int32_t line_start = 0;     // text splitting: start of the current line
    std::int32_t line_number = 0;
    std::int32_t separator_at = 0;   // position of the CR that ends the line
    std::int32_t entry_number = 0;   // observation entry being emptied
};

struct RunState {
    WorkingRecord LOC;
    // The amount in words; the longest below 10^15 has 234 characters.
    FixedString<255> TOTALL;
    std::int32_t TOTAL_FACTURAS = 0;
    RunCounters counters;
    ElectronicSettings electronic;
    // Set by the print run before the batch: the report the bands print on and
    // the progress window, the current window while the batch runs.
    BandPrinter* report = nullptr;
    ProgressWindow* progress = nullptr;
    // What the run has produced so far; the print run hands it to the host.
    RunOutcome outcome;
    // A fault of the data of the invoice being read (its header row, an item
    // row, a master row it looks up): that invoice is left out, the batch goes on.
    std::optional<Error> invoice_fault;
};

// The invoice being read goes no further: the run failed, or its data did.
inline bool invoice_stopped(const RunState& st) { return st.outcome.failed() || st.invoice_fault.has_value(); }

}  // namespace vta
