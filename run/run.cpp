#include "run/run.h"

namespace vta {

void run_vta51() {}

const TextFile* thread_plain_file() { return nullptr; }

}  // namespace vta
