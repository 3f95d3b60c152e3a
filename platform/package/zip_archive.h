// SPDX-License-Identifier: Apache-2.0
// ZIP archives made in memory.
#pragma once

#include <string>
#include <vector>

#include "platform/base/result.h"

namespace vta {

struct ZipEntry {
    std::string name;  // as the archive lists it
    std::string bytes;
};

// The archive holding the entries in order, compressed; an error in Spanish
// when the library refuses one.
Result<std::string> zip_archive(const std::vector<ZipEntry>& entries);

}  // namespace vta
