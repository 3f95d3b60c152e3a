// SPDX-License-Identifier: Apache-2.0
// A report that records, at each call, what the bound fields hold at that
// moment, in place of the form that would draw them.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "form/band_printer.h"
#include "form/progress_window.h"
#include "invoice/run_state.h"

namespace vta::test {

struct PrintedBand {
    int band = 0;
    std::string N_FACTURA;
    std::string COD_IPF, DES_IPF;
    double VALOR_IPF = 0;
    std::string CONCEPTO;
    double SUBTOTAL = 0, IVA = 0, TOTAL = 0, VALOR = 0, TASA1 = 0;
    std::string TASA, TOTALL;
    std::string DES_RETEFUENTE, TASARETEF, DES_RETEIVA, TASARETEI;
    std::array<std::string, 10> OBSERVACIONES;
    std::string CIUDADFCT, IDTERCERO, RAZONSOCIAL, CIU_NOMBRE;
    std::string progress_text;  // ?PROGRESS:USERSTRING at that moment
};

class RecordingPrinter final : public BandPrinter {
public:
    explicit RecordingPrinter(const RunState& st, const ProgressWindow* progress = nullptr)
        : st_(st), progress_(progress) {}
    void print_band(int band) override { calls.push_back(snapshot(band)); }
    void set_image_file(int control, std::string_view file) override {
        images.push_back(std::to_string(control) + " " + std::string(file));
    }
    void mark_electronic(ElectronicMark mark) override { marks.push_back(std::move(mark)); }
    void invoice_complete() override { whole_bands = calls.size(); }
    // As the report does: the bands since the last complete invoice go.
    void withdraw_invoice() override {
        calls.resize(whole_bands);
        ++withdrawals;
    }

    std::vector<PrintedBand> bands() const { return calls; }
    // The numbers of the printed bands, in order.
    std::vector<int> band_numbers() const;

    std::vector<PrintedBand> calls;
    std::vector<std::string> images;
    std::vector<ElectronicMark> marks;
    std::size_t whole_bands = 0;
    int withdrawals = 0;

private:
    PrintedBand snapshot(int band) const;
    const RunState& st_;
    const ProgressWindow* progress_;
};

}  // namespace vta::test
