// SPDX-License-Identifier: Apache-2.0
// File names made from texts of the data (an invoice number), safe on any
// file system and for mail attachments, and never the same twice.
#pragma once

#include <set>
#include <string>
#include <string_view>

namespace vta {

class SafeNames {
public:
    // The name for text followed by suffix (both Windows-1252): path
    // separators, control and reserved characters become "_", leading dots and
    // trailing dots and blanks go, an empty result is fallback. A name given
    // before (ignoring the case of ASCII letters) gets "-2", "-3" ... added.
    std::string next(std::string_view text, std::string_view suffix, std::string_view fallback);

private:
    std::set<std::string> taken_;
};

}  // namespace vta
