// What the invoice generation asks of the report: print a band by number, set
// the image file of a control, and close an invoice's last page on time. The
// report form implements it.
#pragma once

#include <string_view>

namespace vta {

class BandPrinter {
public:
    virtual ~BandPrinter() = default;
    virtual void print_band(int band) = 0;
    virtual void set_image_file(int control, std::string_view file) = 0;
    // Called when a new invoice header row has been read and before its resets:
    // if FCT.N_FACTURA now differs from its text at the last detail band
    // printed, finish the open page now (the invoice break), so that its page
    // footer still shows the previous invoice's observation lines. With an equal
    // number, or no page open, it does nothing.
    virtual void invoice_break_check() = 0;
    // True once a finished page could not be kept: printing more would be wasted.
    virtual bool failed() const { return false; }
};

}  // namespace vta
