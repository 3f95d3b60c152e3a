// SPDX-License-Identifier: Apache-2.0
#include "form/pagination.h"

#include <algorithm>
#include <cstring>

namespace vta {

// Moves the print position below the drawn band and copies the invoice number, which the next plan
// compares to find an invoice change.
void Pagination::band_printed(std::string_view invoice, int height) {
    incomplete_ = true;
    print_y_ += height;
    printed_before_ = true;
    last_whole_ = false;
    last_invoice_len_ = std::min(invoice.size(), sizeof last_invoice_);
    std::memcpy(last_invoice_, invoice.data(), last_invoice_len_);
}

}  // namespace vta
