#include "run/run.h"

namespace vta {

void run_vta51() {}

}  // namespace vta
