// SPDX-License-Identifier: Apache-2.0
#include "invoice/text_lines.h"

#include <algorithm>
#include <cstring>

#include "form/band_printer.h"
#include "host/records.h"
#include "invoice/bands.h"
#include "platform/base/text.h"

namespace vta {

namespace {

constexpr char kCR = '\r';

// 1-based position of the first CR at or after position from, or 0 for none.
std::int32_t find_cr(std::string_view text, std::int32_t from) {
    const auto start = static_cast<std::size_t>(from - 1);
    if (start >= text.size()) return 0;
    const void* hit = std::memchr(text.data() + start, kCR, text.size() - start);
    if (!hit) return 0;
    return static_cast<std::int32_t>(static_cast<const char*>(hit) - text.data()) + 1;
}

}  // namespace

void count_separators(RunState& st, std::string_view text) {
    const std::string_view t = clip(text);
    st.LOC.ENTERS = 0;
    st.counters.line_start = 1;
    while (const std::int32_t p = find_cr(t, st.counters.line_start)) {
        ++st.LOC.ENTERS;
        st.counters.line_start = p + 2;
    }
}

std::string_view cut_line(RunState& st, std::string_view text) {
    auto& c = st.counters;
    const auto size = static_cast<std::int32_t>(text.size());
    c.separator_at = find_cr(text, c.line_start);
    const std::int32_t end = c.separator_at ? c.separator_at : size + 1;
    std::string_view line = text.substr(0, 0);
    if (c.line_start <= size) line = text.substr(static_cast<std::size_t>(c.line_start - 1),
                                                 static_cast<std::size_t>(end - c.line_start));
    c.line_start = end + 2;
    return clip(line);
}

void print_concept_lines(RunState& st) {
    auto& c = st.counters;
    const std::string_view text = FCT.CONCEPTO.view();
    st.LOC.CONCEPTO.clear();
    count_separators(st, text);
    c.line_start = 1;
    for (c.line_number = 1; c.line_number <= st.LOC.ENTERS + 1; ++c.line_number) {
        st.LOC.CONCEPTO = cut_line(st, text);
        st.report->print_band(kConceptBand);
    }
}

void fill_observation_lines(RunState& st) {
    auto& c = st.counters;
    auto& lines = st.LOC.OBSERVACIONES;
    constexpr std::int32_t kEntries = sizeof(WorkingRecord::OBSERVACIONES) / sizeof(WorkingRecord::OBSERVACIONES[0]);
    const std::string_view text = FCT.OBSERVACIONES.view();
    count_separators(st, text);
    c.line_start = 1;
    // Lines after the tenth have no entry and no place on the form.
    const std::int32_t last = std::min(st.LOC.ENTERS + 1, kEntries);
    for (c.line_number = 1; c.line_number <= last; ++c.line_number) {
        auto& entry = lines[c.line_number - 1];
        entry = cut_line(st, text);
        // A line that sorts at or below blanks (one starting with a tab or
        // another control character) is stored empty.
        if (compare_padded(entry.view(), "") <= 0) entry.clear();
    }
    for (c.entry_number = st.LOC.ENTERS + 2; c.entry_number <= kEntries; ++c.entry_number)
        lines[c.entry_number - 1].clear();
}

}  // namespace vta
