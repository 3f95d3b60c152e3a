// What the invoice generation asks of the report: print a band by number and
// set the image file of a control. The report form implements it.
#pragma once

#include <string_view>

namespace vta {

class BandPrinter {
public:
    virtual ~BandPrinter() = default;
    virtual void print_band(int band) = 0;
    virtual void set_image_file(int control, std::string_view file) = 0;
};

}  // namespace vta
