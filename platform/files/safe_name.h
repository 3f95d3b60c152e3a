// SPDX-License-Identifier: Apache-2.0
// File names made from texts of the data (an invoice number), safe on any
// file system and for mail attachments, and never the same twice.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vta {

class SafeNames {
public:
    // The name for text followed by suffix (both Windows-1252): path
    // separators, control and reserved characters become "_", leading dots and
    // trailing dots and blanks go, an empty result is fallback. A name given
    // before (ignoring the case of ASCII letters) gets "-2", "-3" ... added.
    std::string next(std::string_view text, std::string_view suffix, std::string_view fallback);

private:
    // Takes the folded name; false when it was taken before.
    bool take(std::string_view folded);
    void grow();

    // A batch of a hundred thousand invoices gives as many names: each is
    // kept as its bytes and a NUL (a name holds no control character),
    // found through an open table of their offsets (plus one; 0 for a free
    // slot) that is never more than half full.
    std::string names_;
    std::vector<std::uint32_t> slots_;
    std::size_t count_ = 0;
};

}  // namespace vta
