// The one line the command prints when a run went through.
#pragma once

#include <string>

namespace vta {

// What the run produced, from the host's view of it and the output globals
// the device dialog left (KRX:DESTINO, KRX:TMPFILE).
std::string summary();

}  // namespace vta
