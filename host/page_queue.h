// The page-image queue: one entry per finished page, naming its WMF file.
#pragma once

#include <vector>

#include "platform/text.h"

namespace vta {

struct PageImageEntry {
    FixedString<256> FILENAME;
};

using PageImageQueue = std::vector<PageImageEntry>;

}  // namespace vta
