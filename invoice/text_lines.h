// SPDX-License-Identifier: Apache-2.0
// Multi-line texts of the invoice header: lines end at CR, and the character
// after each CR (normally LF) is skipped.
#pragma once

#include <string_view>

#include "invoice/run_state.h"

namespace vta {

// Sets LOC.ENTERS to the number of separators in text (trailing blanks removed).
void count_separators(RunState& st, std::string_view text);

// The line that starts at the 1-based position counters.line_start of text,
// without trailing blanks; moves line_start past its separator.
std::string_view cut_line(RunState& st, std::string_view text);

// One concept band per line of FCT.CONCEPTO, each with its line in LOC.CONCEPTO.
void print_concept_lines(RunState& st);

// The ten LOC.OBSERVACIONES entries from FCT.OBSERVACIONES; prints nothing.
void fill_observation_lines(RunState& st);

}  // namespace vta
