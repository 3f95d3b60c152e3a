// SPDX-License-Identifier: Apache-2.0
// The splitting of the invoice's concept and observations: for any text, the
// lines printed are the lines a plain walk over the text finds (a CR ends a
// line and takes the character after it; trailing blanks go), each cut to
// what its field holds, and nothing is read outside the text.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "form/band_printer.h"
#include "fuzz/check.h"
#include "host/records.h"
#include "invoice/bands.h"
#include "invoice/run_state.h"
#include "invoice/text_lines.h"

using namespace vta;

namespace {

class ConceptRecorder final : public BandPrinter {
public:
    explicit ConceptRecorder(const RunState& st) : st_(st) {}
    void print_band(int band) override {
        fuzz::check(band == kConceptBand, "only concept bands print");
        lines.emplace_back(st_.LOC.CONCEPTO.view());
    }
    void set_image_file(int, std::string_view) override { fuzz::check(false, "no image is set"); }
    void mark_electronic(ElectronicMark) override { fuzz::check(false, "no electronic mark is set"); }
    void invoice_complete() override { fuzz::check(false, "the concept lines do not end the invoice"); }
    void withdraw_invoice() override { fuzz::check(false, "the concept lines withdraw nothing"); }
    std::vector<std::string> lines;

private:
    const RunState& st_;
};

std::string_view without_trailing_blanks(std::string_view s) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// The lines of text, one character at a time.
std::vector<std::string> walked_lines(std::string_view text) {
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            lines.emplace_back();
            ++i;
        } else {
            lines.back() += text[i];
        }
    }
    return lines;
}

// What a CSTRING(width) entry keeps of a line: its text without trailing blanks, cut at width - 1.
std::string kept(std::string_view line, std::size_t width) {
    return std::string(without_trailing_blanks(line).substr(0, width - 1));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const bool observations = data[0] & 1;
    std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
    input = input.substr(0, input.find('\0'));

    RunState st;
    ConceptRecorder recorder(st);
    st.report = &recorder;
    clear_record(FCT);
    constexpr std::size_t kEntryWidth = sizeof st.LOC.CONCEPTO;
    if (!observations) {
        FCT.CONCEPTO = input;
        const std::string_view text = FCT.CONCEPTO.view();
        fuzz::check(text == input.substr(0, sizeof FCT.CONCEPTO - 1), "the concept holds its first 4000 characters");
        print_concept_lines(st);
        const std::vector<std::string> walked = walked_lines(text);
        const std::size_t count = walked_lines(without_trailing_blanks(text)).size();
        fuzz::check(recorder.lines.size() == count, "one concept band per line");
        fuzz::check(st.LOC.ENTERS + 1 == static_cast<std::int32_t>(count), "ENTERS counts the separators");
        for (std::size_t i = 0; i < count; ++i)
            fuzz::check(recorder.lines[i] == kept(walked[i], kEntryWidth), "each concept band shows its line");
        return 0;
    }

    for (auto& entry : st.LOC.OBSERVACIONES) entry = "anterior";
    FCT.OBSERVACIONES = input;
    const std::string_view text = FCT.OBSERVACIONES.view();
    fill_observation_lines(st);
    fuzz::check(recorder.lines.empty(), "observation lines print nothing");
    const std::vector<std::string> walked = walked_lines(text);
    const std::size_t count = walked_lines(without_trailing_blanks(text)).size();
    constexpr std::size_t kEntries = sizeof st.LOC.OBSERVACIONES / sizeof st.LOC.OBSERVACIONES[0];
    for (std::size_t i = 0; i < kEntries; ++i) {
        std::string want;
        if (i < count) {
            want = kept(walked[i], sizeof st.LOC.OBSERVACIONES[i]);
            // A line that sorts at or below blanks is stored empty.
            const std::size_t first = want.find_first_not_of(' ');
            if (first == std::string::npos || static_cast<unsigned char>(want[first]) < ' ') want.clear();
        }
        fuzz::check(std::string(st.LOC.OBSERVACIONES[i].view()) == want, "each observation entry holds its line");
    }
    return 0;
}
