// SPDX-License-Identifier: Apache-2.0
// Host globals. The host may call VTA51 on several threads at once, so each
// global lives where the runs can share it without a lock:
// - GLO, the application state, is shared by all threads: the company, the
//   application type and the selected invoices, which the host sets before
//   it calls and no run changes. What a run writes into GLO (FECHA, HORA,
//   TREG) and the queue's current-entry buffer exist once per thread, under
//   the same names.
// - KRX, the user, process and output choices, exists once per thread: the
//   run and the output-device dialog on its thread write most of it, and the
//   host sets the user and the application on the thread that calls VTA51.
// - GLOBALREQUEST and GLOBALRESPONSE exist once per thread.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/base/text.h"
#include "platform/base/text_list.h"

namespace vta {

// GLO:QGCIG: the invoices the user selected; an entry begins with the consecutive.
struct QgcigEntry {
    CString<64> CNSFCT;
};

class InvoiceQueue {
public:
    void add(std::string_view consecutive);
    void clear() { consecutives_.clear(); }
    int records() const { return static_cast<int>(consecutives_.size()); }
    // Copies entry pos (from 1) into current; 0 on success, nonzero when there is no such entry.
    int get(int pos) const;
    // The consecutive of entry pos (from 1) as get() would give it, without
    // touching current; empty when there is no such entry.
    std::string_view consecutive(int pos) const;
    // The calling thread's current-entry buffer.
    static thread_local QgcigEntry current;
private:
    // A batch may select hundreds of thousands: each entry keeps only its bytes.
    TextList consecutives_;
};

struct Glo {
    CString<21> CIAUSR{};
    static thread_local std::int32_t FECHA;
    static thread_local std::int32_t HORA;
    CString<21> TP_APLICACION{};
    InvoiceQueue QGCIG;
    static thread_local std::int32_t TREG;  // the progress of the thread's run
};

struct Krx {
    FixedString<25> PROCESO;
    FixedString<12> APLICACION;
    CString<31> USUARIO{};
    FixedString<9> DESTINO;
    FixedString<60> TMPFILE;
    CString<31> GENPRINT{};
    FixedString<30> SAVPRINTER;
    std::int16_t NCOPIAS = 0;
    std::uint8_t SLCFONT = 0;
    std::uint8_t LANDSCAPE = 0;
    FixedString<20> TYPEFACE;
    std::int32_t FONTSIZE = 0;
    std::int32_t FONTCOLOR = 0;
    std::int32_t FONTSTYLE = 0;
};

extern Glo GLO;
extern thread_local Krx KRX;
extern thread_local std::uint8_t GLOBALREQUEST;
extern thread_local std::uint8_t GLOBALRESPONSE;

}  // namespace vta
