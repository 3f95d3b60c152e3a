// SPDX-License-Identifier: Apache-2.0
// Bytes appended to a string straight into its storage: a page's contents are
// thousands of numbers, codes and operators of a few bytes each, and an
// append of its own for each cost more than the bytes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/pdf/pdf_number.h"

namespace vta {

// Its writes are always inlined: a page's drawing is too large a function
// for the compiler to inline them into it by itself, and each was a call.
class Appender {
public:
    // Appends to out, which holds only what was appended when this ends.
    explicit Appender(std::string& out) : out_(out) {
        const std::size_t used = out_.size();
        out_.resize(std::max(out_.capacity(), used + kFirstRoom));
        at_ = out_.data() + used;
        end_ = out_.data() + out_.size();
    }
    ~Appender() { out_.resize(static_cast<std::size_t>(at_ - out_.data())); }
    Appender(const Appender&) = delete;
    Appender& operator=(const Appender&) = delete;

    [[gnu::always_inline]] void put(char c) {
        room(1);
        *at_++ = c;
    }
    [[gnu::always_inline]] void put(std::string_view s) {
        room(s.size());
        std::memcpy(at_, s.data(), s.size());
        at_ += s.size();
    }
    [[gnu::always_inline]] void put_int(long long v) {
        room(kNumberRoom);
        at_ = write_int(at_, v);
    }
    // Whole numbers, each followed by a blank.
    [[gnu::always_inline]] void put_ints(std::initializer_list<long long> v) {
        for (const long long n : v) {
            room(kNumberRoom + 1);
            at_ = write_int(at_, n);
            *at_++ = ' ';
        }
    }
    [[gnu::always_inline]] void put_real(double v) {
        room(kNumberRoom);
        at_ = write_real(at_, v);
    }

    // What was appended so far, and since it held `from` bytes.
    std::size_t size() const { return static_cast<std::size_t>(at_ - out_.data()); }
    std::string_view since(std::size_t from) const { return {out_.data() + from, size() - from}; }

    // Makes room for n bytes, to be written through next() without a check.
    [[gnu::always_inline]] void room(std::size_t n) {
        if (static_cast<std::size_t>(end_ - at_) < n) grow(n);
    }
    [[gnu::always_inline]] char*& next() { return at_; }

private:
    static constexpr std::size_t kFirstRoom = 4096;

    [[gnu::cold, gnu::noinline]] void grow(std::size_t n) {
        const auto used = static_cast<std::size_t>(at_ - out_.data());
        out_.resize(std::max(out_.size() * 2, used + n));
        at_ = out_.data() + used;
        end_ = out_.data() + out_.size();
    }

    std::string& out_;
    char* at_;
    char* end_;
};

}  // namespace vta
