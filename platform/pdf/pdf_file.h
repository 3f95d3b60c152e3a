// SPDX-License-Identifier: Apache-2.0
// A PDF's objects written front to back into a file that appears whole or not
// at all: each object's offset is noted for the cross-reference table, and
// what is written goes out in pieces, so a document of any length holds no
// more in memory than the piece being filled and one offset per object.
#pragma once

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/base/result.h"
#include "platform/files/whole_file.h"

namespace vta {

class PdfFile {
public:
    // Writes into file, already created.
    explicit PdfFile(WholeFile& file);

    // A number for an object that is written later.
    std::uint32_t reserve();
    // Starts object n ("n 0 obj"); the text of the object follows in out().
    std::string& begin(std::uint32_t n);
    std::string& out() { return pending_; }
    // Writes out what is pending once it fills a piece, also within an
    // object: a document's list of pages grows with its pages.
    void spill();
    void end();
    // Object n as a stream: the dictionary's entries (without << >> and
    // /Length) and the stream's bytes; flate says the bytes are compressed.
    void stream(std::uint32_t n, std::string_view entries, std::string_view bytes, bool flate);

    // The cross-reference table and the trailer naming root and info, then
    // every pending byte written; the first failure of any write.
    Result<void> finish(std::uint32_t root, std::uint32_t info, std::string_view id);
    // Whether a write failed so far: nothing more reaches the file.
    bool failed() const { return !result_; }

private:
    void put();

    WholeFile& file_;
    Result<void> result_;
    std::string pending_;
    std::uint64_t written_ = 0;
    // By object number; 0 is the free list's head. A deque: a long document
    // grows it without copying it.
    std::deque<std::uint64_t> offsets_{0};
};

// Appends a whole number, whole numbers each followed by a blank, a number
// with up to three decimals, and a PDF string of arbitrary bytes.
void put_int(std::string& out, long long v);
void put_ints(std::string& out, std::initializer_list<long long> v);
void put_real(std::string& out, double v);
void put_string(std::string& out, std::string_view bytes);

}  // namespace vta
