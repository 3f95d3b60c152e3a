// SPDX-License-Identifier: Apache-2.0
// What the invoice generation asks of the report: print a band by number and
// set the image file of a control. The report form implements it.
#pragma once

#include <string_view>

#include "form/electronic_mark.h"

namespace vta {

class BandPrinter {
public:
    virtual ~BandPrinter() = default;
    virtual void print_band(int band) = 0;
    virtual void set_image_file(int control, std::string_view file) = 0;
    // Every invoice printed afterwards is electronic: its pages carry the
    // electronic form's texts, and each its own mark.
    virtual void set_electronic(ElectronicForm) {}
    // The invoice printed last shows this issue time and CUFE on each of its
    // pages, and the QR code on the one that holds its totals; a later mark
    // before the invoice is complete replaces this one.
    virtual void mark_electronic(ElectronicMark mark) = 0;
    // True once a finished page could not be kept: printing more would be wasted.
    virtual bool failed() const { return false; }
    // Everything printed so far makes whole invoices: their pages may be stored.
    virtual void invoice_complete() = 0;
    // Drops what was printed since the last whole invoice, the pages that hold
    // it included; the pages of the invoices before stay as they were.
    virtual void withdraw_invoice() = 0;
};

}  // namespace vta
