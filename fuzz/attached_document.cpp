// SPDX-License-Identifier: Apache-2.0
// Any bytes read as a provider's AttachedDocument: never a crash, a leak or a
// read outside them; a document that is read gives every value it requires,
// without the blanks around it, and a refusal says why.
#include <cstdint>
#include <string_view>

#include "fuzz/check.h"
#include "platform/package/attached_document.h"

using namespace vta;

namespace {

bool trimmed(std::string_view s, bool required) {
    if (s.empty()) return !required;
    const std::string_view blanks = " \t\r\n";
    return blanks.find(s.front()) == std::string_view::npos && blanks.find(s.back()) == std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto read = read_attached_document({reinterpret_cast<const char*>(data), size});
    if (!read) {
        fuzz::check(!read.error().message.empty(), "a refusal says why");
        return 0;
    }
    const AttachedDocument& d = *read;
    for (const std::string* value :
         {&d.parent_id, &d.sender_nit, &d.invoice_id, &d.invoice_uuid, &d.supplier_nit, &d.response_code})
        fuzz::check(trimmed(*value, true), "each required value is there, without blanks around it");
    fuzz::check(trimmed(d.response_uuid, false), "the answer's CUFE has no blanks around it");
    return 0;
}
