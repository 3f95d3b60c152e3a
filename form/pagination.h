// SPDX-License-Identifier: Apache-2.0
// Where the report stands in its pages, and the decisions that follow from it:
// a value without drawing, so that every sequence of bands can be tried alone.
#pragma once

#include <cstddef>
#include <string_view>

#include "form/layout.h"

namespace vta {

class Pagination {
public:
    // No page open and no band printed; detail bands start at top on a page.
    explicit Pagination(int top = 0) : top_(top), print_y_(top) {}

    // What happens before a detail band of this invoice (FCT:N_FACTURA) and
    // height is drawn, in the detail area that ends at area_bottom.
    DetailPlan plan(std::string_view invoice, int band_height, int area_bottom) const {
        const bool changed = invoice_changed(printed_before_, last_whole_, last_invoice(), invoice);
        return plan_detail_band(page_open_, print_y_, band_height, area_bottom, changed);
    }

    // A page is begun: the next band goes at the top of its detail area.
    void begin_page() {
        print_y_ = top_;
        page_open_ = true;
        page_invoice_first_ = !incomplete_;
    }
    // A detail band of this invoice and height was drawn at print_y().
    void band_printed(std::string_view invoice, int height);

    // What a finished page belongs to.
    struct FinishedPage {
        bool waits;          // it holds bands of an invoice not yet complete
        bool invoice_first;  // it began with its invoice's first band
        std::string_view invoice;
    };
    // The open page is finished.
    FinishedPage finish_page() {
        page_open_ = false;
        return {incomplete_, page_invoice_first_, last_invoice()};
    }

    // The invoice of the bands printed last is whole: its pages wait no longer.
    void invoice_complete() {
        last_whole_ = true;
        incomplete_ = false;
    }
    // The invoice of the bands printed last is withdrawn: true when the open
    // page held its bands and goes with it.
    bool withdraw_invoice() {
        const bool page_goes = incomplete_;
        if (page_goes) page_open_ = false;
        incomplete_ = false;
        return page_goes;
    }
    // Every page is stored: nothing waits for an invoice any more.
    void pages_stored() { incomplete_ = false; }

    bool page_open() const { return page_open_; }
    int print_y() const { return print_y_; }
    std::string_view last_invoice() const { return {last_invoice_, last_invoice_len_}; }

private:
    int top_;
    bool page_open_ = false;
    int print_y_;
    bool printed_before_ = false;
    bool last_whole_ = false;  // the last detail band's invoice is complete
    // Bands printed since the last complete invoice.
    bool incomplete_ = false;
    bool page_invoice_first_ = false;  // the open page began with its invoice's first band
    char last_invoice_[32] = {};
    std::size_t last_invoice_len_ = 0;
};

}  // namespace vta
