// SPDX-License-Identifier: Apache-2.0
#include "host/globals.h"

namespace vta {

Glo GLO;
thread_local std::int32_t Glo::FECHA = 0;
thread_local std::int32_t Glo::HORA = 0;
thread_local std::int32_t Glo::TREG = 0;
thread_local QgcigEntry InvoiceQueue::current{};
thread_local Krx KRX;
thread_local std::uint8_t GLOBALREQUEST = 0;
thread_local std::uint8_t GLOBALRESPONSE = 0;

void InvoiceQueue::add(std::string_view consecutive) {
    QgcigEntry e{};
    e.CNSFCT = consecutive;
    consecutives_.push_back(e.CNSFCT.view());
}

int InvoiceQueue::get(int pos) const {
    if (pos < 1 || pos > records()) return 30;  // the runtime's "entry not found"
    current = QgcigEntry{};
    current.CNSFCT = consecutive(pos);
    return 0;
}

std::string_view InvoiceQueue::consecutive(int pos) const {
    if (pos < 1 || pos > records()) return {};
    return consecutives_[static_cast<std::size_t>(pos - 1)];
}

}  // namespace vta
