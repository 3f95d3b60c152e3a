// What the host saw of the last run, for the command's closing line: the
// invoices whose customer was found (those are printed), the pages the
// preview received, and whether the pages went to the printer or failed to.
#pragma once

#include <string>

namespace vta {

struct RunSummary {
    int invoices = 0;
    int pages = 0;
    int exported = 0;  // page copies of the "MetaFile" export
    bool printed = false;
    bool print_failed = false;
    std::string failure;  // why the output asked for is not whole (Spanish); empty when it is
};

RunSummary& run_summary();

}  // namespace vta
