// The one line the command prints when a run went through.
#pragma once

#include <string>

#include "app/options.h"

namespace vta {

struct RunWatch {
    std::string destination;  // Windows-1252, as given
    std::string base;         // output base without trailing blanks
};

RunWatch start_watch(const Options& o);
std::string summary(const RunWatch& watch, const Options& o);

}  // namespace vta
