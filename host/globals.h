// Host globals: GLO (application state) and KRX (user, process and output
// choices) are shared by all threads; GLOBALREQUEST and GLOBALRESPONSE exist
// once per thread.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/text.h"
#include "platform/text_list.h"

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
    int get(int pos);
    QgcigEntry current{};
private:
    // A batch may select hundreds of thousands: each entry keeps only its bytes.
    TextList consecutives_;
};

struct Glo {
    CString<21> CIAUSR{};
    std::int32_t FECHA = 0;
    std::int32_t HORA = 0;
    CString<21> TP_APLICACION{};
    InvoiceQueue QGCIG;
    std::int32_t TREG = 0;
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
extern Krx KRX;
extern thread_local std::uint8_t GLOBALREQUEST;
extern thread_local std::uint8_t GLOBALRESPONSE;

}  // namespace vta
