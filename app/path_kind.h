// SPDX-License-Identifier: Apache-2.0
// What stands at a path the command was given, looked at before the run: a
// path that cannot be looked at (a loop of links, a name too long, a folder
// without permission) is told in Spanish like any other refusal.
#pragma once

#include <string>
#include <sys/types.h>

#include "platform/base/result.h"

namespace vta {

// Whether stat finds a file of type (S_IFDIR, S_IFREG) at path (UTF-8, as the
// file system names it); false when nothing is there. When the path cannot be
// looked at, an error: lead, then the reason.
Result<bool> is_of_type(const std::string& path, mode_t type, const std::string& lead);

// The folder at path (UTF-8), made when nothing is there (one level); an
// error after lead when it cannot be made or something else stands there.
Result<void> folder_made(const std::string& path, const std::string& lead);

}  // namespace vta
