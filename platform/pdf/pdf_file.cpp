// SPDX-License-Identifier: Apache-2.0
#include "platform/pdf/pdf_file.h"

#include <cstdio>

#include "platform/pdf/pdf_number.h"

namespace vta {

namespace {

// Bytes of pending text at which a write to the file is due; the size is checked after appending,
// so the buffer can pass it.
constexpr std::size_t kPiece = 256 * 1024;

}  // namespace

PdfFile::PdfFile(WholeFile& file) : file_(file) {
    pending_.reserve(kPiece + kPiece / 4);
    // The binary comment tells transfer programs that the file is not text.
    pending_ = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
}

std::uint32_t PdfFile::reserve() {
    // Zero holds the place until begin() notes the offset. Entry 0 already exists, so the first
    // number given out is 1.
    offsets_.push_back(0);
    return static_cast<std::uint32_t>(offsets_.size() - 1);
}

std::string& PdfFile::begin(std::uint32_t n) {
    // The offset counts bytes already put out plus those pending, taken before the header is
    // appended. The first object begun lands at 15, the length of the two opening lines. n must
    // come from reserve(), as it indexes offsets_.
    offsets_[n] = written_ + pending_.size();
    put_int(pending_, n);
    pending_ += " 0 obj\n";
    return pending_;
}

void PdfFile::spill() {
    if (pending_.size() >= kPiece) put();
}

void PdfFile::end() {
    pending_ += "\nendobj\n";
    spill();
}

void PdfFile::stream(std::uint32_t n, std::string_view entries, std::string_view bytes, bool flate) {
    std::string& o = begin(n);
    o += "<<";
    o += entries;
    if (flate) o += "/Filter/FlateDecode";
    o += "/Length ";
    put_int(o, static_cast<long long>(bytes.size()));
    o += ">>\nstream\n";
    if (bytes.size() >= kPiece) {
        // The dictionary must reach the file before the bytes, which go straight from the caller's
        // memory without being copied into pending_.
        put();
        if (result_) result_ = file_.write(bytes.data(), bytes.size());
        written_ += bytes.size();
    } else {
        o += bytes;
    }
    pending_ += "\nendstream";
    end();
}

void PdfFile::put() {
    if (result_ && !pending_.empty()) result_ = file_.write(pending_.data(), pending_.size());
    // Counted even after a failure, while result_ keeps the first error and stops further writes.
    written_ += pending_.size();
    pending_.clear();
}

Result<void> PdfFile::finish(std::uint32_t root, std::uint32_t info, std::string_view id) {
    // Taken before the table is appended, since startxref must point at the word xref.
    const std::uint64_t xref = written_ + pending_.size();
    pending_ += "xref\n0 ";
    put_int(pending_, static_cast<long long>(offsets_.size()));
    pending_ += "\n0000000000 65535 f \n";
    char entry[24];
    for (std::size_t n = 1; n < offsets_.size(); ++n) {
        // Each entry must be exactly 20 bytes, because readers find entry n by multiplying; offset
        // 15 gives 0000000015 00000 n, a blank and a newline.
        std::snprintf(entry, sizeof entry, "%010llu 00000 n \n", static_cast<unsigned long long>(offsets_[n]));
        pending_ += entry;
        if (pending_.size() >= kPiece) put();
    }
    pending_ += "trailer\n<</Size ";
    put_int(pending_, static_cast<long long>(offsets_.size()));
    pending_ += "/Root ";
    put_int(pending_, root);
    pending_ += " 0 R/Info ";
    put_int(pending_, info);
    pending_ += " 0 R/ID[";
    // Appended as it stands, so id must already be in PDF syntax; both identifiers are the same in
    // a newly made file.
    pending_ += id;
    pending_ += id;
    pending_ += "]>>\nstartxref\n";
    put_int(pending_, static_cast<long long>(xref));
    pending_ += "\n%%EOF\n";
    put();
    return result_;
}

void put_int(std::string& out, long long v) {
    char digits[kNumberRoom];
    out.append(digits, write_int(digits, v));
}

void put_ints(std::string& out, std::initializer_list<long long> v) {
    for (const long long n : v) {
        put_int(out, n);
        out += ' ';
    }
}

void put_real(std::string& out, double v) {
    char digits[kNumberRoom];
    out.append(digits, write_real(digits, v));
}

void put_string(std::string& out, std::string_view bytes) {
    out += '(';
    for (const char c : bytes) {
        // Unescaped, these would end or nest the string: a(b becomes (a\(b).
        if (c == '(' || c == ')' || c == '\\') out += '\\';
        // A bare carriage return would be read back as a line end.
        if (c == '\r') {
            out += "\\r";
            continue;
        }
        out += c;
    }
    out += ')';
}

}  // namespace vta
