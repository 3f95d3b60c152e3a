#include "host/run_summary.h"

namespace vta {

RunSummary& run_summary() {
    static RunSummary summary;
    return summary;
}

}  // namespace vta
