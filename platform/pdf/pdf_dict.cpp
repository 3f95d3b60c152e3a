// SPDX-License-Identifier: Apache-2.0
#include "platform/pdf/pdf_dict.h"

#include "platform/pdf/pdf_file.h"

namespace vta {

// Appends dictionary entries to out_, each a key with its slash followed by the value. The public
// methods return the object itself, so that entries can be chained. Keys and names go out as
// given, without escaping.
void PdfEntries::key_of(std::string_view key) {
    out_ += '/';
    out_ += key;
}

// The generation is always 0: object 12 is written "12 0 R".
void PdfEntries::put_ref(std::uint32_t object) {
    put_int(out_, object);
    out_ += " 0 R";
}

// The slash of the name ends the key, so no blank is needed: "/Type/Page".
PdfEntries& PdfEntries::name(std::string_view key, std::string_view name) {
    key_of(key);
    out_ += '/';
    out_ += name;
    return *this;
}

PdfEntries& PdfEntries::number(std::string_view key, long long value) {
    key_of(key);
    out_ += ' ';
    put_int(out_, value);
    return *this;
}

PdfEntries& PdfEntries::ref(std::string_view key, std::uint32_t object) {
    key_of(key);
    out_ += ' ';
    put_ref(object);
    return *this;
}

PdfEntries& PdfEntries::value(std::string_view key, std::string_view written) {
    key_of(key);
    // A key and a number read as one token without a blank between them.
    if (!written.empty() && (written.front() == '-' || written.front() == '.' ||
                             (written.front() >= '0' && written.front() <= '9')))
        out_ += ' ';
    out_ += written;
    return *this;
}

}  // namespace vta
