// SPDX-License-Identifier: Apache-2.0
// Fixed-width texts as the host's records and the working record hold them.
// Every text is Windows-1252 bytes; positions and widths count bytes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string_view>

namespace vta {

// The text without its trailing blanks.
constexpr std::string_view clip(std::string_view s) {
    std::size_t n = s.size();
    while (n > 0 && s[n - 1] == ' ') --n;
    return s.substr(0, n);
}

// Compares as if the shorter side were padded with blanks, byte codes 0 to 255.
constexpr int compare_padded(std::string_view a, std::string_view b) {
    const std::size_t n = std::max(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char ca = i < a.size() ? static_cast<unsigned char>(a[i]) : ' ';
        const unsigned char cb = i < b.size() ? static_cast<unsigned char>(b[i]) : ' ';
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return 0;
}

constexpr bool equals_padded(std::string_view a, std::string_view b) {
    return compare_padded(a, b) == 0;
}

// Windows-1252 upper case: ASCII letters, the accented Latin-1 letters and
// the three lower-case letters of the 0x80-0x9F block (š œ ž, and ÿ -> Ÿ).
constexpr char upper_1252(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u >= 'a' && u <= 'z') return static_cast<char>(u - 32);
    if (u >= 0xE0 && u <= 0xFE && u != 0xF7) return static_cast<char>(u - 32);
    switch (u) {
        case 0x9A: return static_cast<char>(0x8A);
        case 0x9C: return static_cast<char>(0x8C);
        case 0x9E: return static_cast<char>(0x8E);
        case 0xFF: return static_cast<char>(0x9F);
        default: return c;
    }
}

constexpr bool equals_padded_nocase(std::string_view a, std::string_view b) {
    const std::size_t n = std::max(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const char ca = i < a.size() ? upper_1252(a[i]) : ' ';
        const char cb = i < b.size() ? upper_1252(b[i]) : ' ';
        if (ca != cb) return false;
    }
    return true;
}

// STRING(N): exactly N bytes, blank-padded; assignment cuts at N.
template <std::size_t N>
struct FixedString {
    char data[N];

    FixedString() { clear(); }
    FixedString(std::string_view v) { assign(v); }
    FixedString& operator=(std::string_view v) { assign(v); return *this; }

    void assign(std::string_view v) {
        const std::size_t n = std::min(v.size(), N);
        if (n > 0) std::memmove(data, v.data(), n);
        std::memset(data + n, ' ', N - n);
    }
    void clear() { std::memset(data, ' ', N); }
    static constexpr std::size_t width() { return N; }
    std::string_view view() const { return {data, N}; }
    std::string_view clip() const { return vta::clip(view()); }
    bool blank() const { return clip().empty(); }
    bool operator==(std::string_view v) const { return equals_padded(view(), v); }
};

// CSTRING(N): at most N-1 bytes followed by a zero byte; assignment cuts at N-1.
template <std::size_t N>
struct CString {
    static_assert(N >= 1);
    char data[N];

    void assign(std::string_view v) {
        const std::size_t n = std::min(v.size(), N - 1);
        if (n > 0) std::memmove(data, v.data(), n);
        data[n] = '\0';
    }
    CString& operator=(std::string_view v) { assign(v); return *this; }
    void clear() { data[0] = '\0'; }
    static constexpr std::size_t width() { return N; }
    std::string_view view() const { return {data, ::strnlen(data, N)}; }
    std::string_view clip() const { return vta::clip(view()); }
    bool operator==(std::string_view v) const { return equals_padded(view(), v); }
};

// REAL stored at any byte offset of a record: the host's records place doubles
// at unaligned offsets, so the value is kept as bytes and copied in and out.
struct Real {
    unsigned char bytes[8];

    operator double() const { double d; std::memcpy(&d, bytes, 8); return d; }
    Real& operator=(double d) { std::memcpy(bytes, &d, 8); return *this; }
};

// Appends to a fixed buffer without allocating; the result is cut at the capacity.
class TextBuilder {
public:
    TextBuilder(char* buffer, std::size_t capacity) : buf_(buffer), cap_(capacity) {}
    TextBuilder& operator<<(std::string_view s) {
        const std::size_t n = std::min(s.size(), cap_ - len_);
        if (n > 0) std::memcpy(buf_ + len_, s.data(), n);
        len_ += n;
        return *this;
    }
    TextBuilder& operator<<(char c) { if (len_ < cap_) buf_[len_++] = c; return *this; }
    std::string_view view() const { return {buf_, len_}; }
    std::size_t size() const { return len_; }
private:
    char* buf_;
    std::size_t cap_;
    std::size_t len_ = 0;
};

// Assigns the parts one after the other, cut at N-1 like any assignment; no
// part may point into the target.
template <std::size_t N>
void assign_joined(CString<N>& target, std::initializer_list<std::string_view> parts) {
    TextBuilder b(target.data, N - 1);
    for (std::string_view p : parts) b << p;
    target.data[b.size()] = '\0';
}

}  // namespace vta
