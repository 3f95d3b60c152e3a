#include "host/globals.h"

namespace vta {

Glo GLO;
Krx KRX;
thread_local std::uint8_t GLOBALREQUEST = 0;
thread_local std::uint8_t GLOBALRESPONSE = 0;

void InvoiceQueue::add(std::string_view consecutive) {
    QgcigEntry e{};
    e.CNSFCT = consecutive;
    consecutives_.push_back(e.CNSFCT.view());
}

int InvoiceQueue::get(int pos) {
    if (pos < 1 || pos > records()) return 30;  // the runtime's "entry not found"
    current = QgcigEntry{};
    current.CNSFCT = consecutives_[static_cast<std::size_t>(pos - 1)];
    return 0;
}

}  // namespace vta
