// One print run: the sequence from the exported procedure's call to its return.
#pragma once

namespace vta {

void run_vta51();

}  // namespace vta
