// SPDX-License-Identifier: Apache-2.0
// The run's report with a fault that strikes as a given band prints for the
// n-th time: the database changes under the run at a known point of an invoice.
#pragma once

#include <functional>
#include <string_view>
#include <utility>

#include "form/band_printer.h"

namespace vta::test {

class FaultAtBand final : public BandPrinter {
public:
    FaultAtBand(BandPrinter& report, int band, int nth, std::function<void()> fault)
        : report_(report), band_(band), nth_(nth), fault_(std::move(fault)) {}
    void print_band(int band) override {
        report_.print_band(band);
        if (band == band_ && ++seen_ == nth_) fault_();
    }
    void set_image_file(int control, std::string_view file) override { report_.set_image_file(control, file); }
    void set_electronic(ElectronicForm form) override { report_.set_electronic(std::move(form)); }
    void mark_electronic(ElectronicMark mark) override { report_.mark_electronic(std::move(mark)); }
    void invoice_complete() override { report_.invoice_complete(); }
    void withdraw_invoice() override { report_.withdraw_invoice(); }

private:
    BandPrinter& report_;
    int band_, nth_, seen_ = 0;
    std::function<void()> fault_;
};

}  // namespace vta::test
