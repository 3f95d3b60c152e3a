// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <string>

#include "platform/base/encoding.h"

namespace vta {
namespace {

// Each ill-formed part of UTF-8 becomes one '?', spanning the longest start of
// a well-formed sequence it has; an overlong form never comes out as the ASCII
// character it spells.
TEST(Encoding, IllFormedUtf8BecomesOneMarkPerPart) {
    struct Case {
        const char* name;
        std::string utf8, cp1252;
    };
    const Case cases[] = {
        {"overlong quote", "a\xC0\xA7" "b", "a??b"},
        {"overlong slash in three bytes", "\xE0\x80\xAF", "???"},
        {"surrogate", "\xED\xA0\x80", "???"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", "????"},
        {"lead that starts nothing, then a continuation", "\x08\xF6\x88\x08", "\x08??\x08"},
        {"sequence cut short", "ab\xE2\x82", "ab?"},
        {"sequence broken by ASCII", "\xE2\x82" "A", "?A"},
        {"euro sign", "\xE2\x82\xAC", "\x80"},
        {"no-break space", "\xC2\xA0", "\xA0"},
        {"largest three-byte character, outside the code page", "\xEF\xBF\xBF", "?"},
        {"four-byte character, outside the code page", "\xF0\x9F\x98\x80", "?"},
        {"zero byte kept", std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const Case& c : cases) EXPECT_EQ(utf8_to_cp1252(c.utf8), c.cp1252) << c.name;
}

TEST(Encoding, EveryDefinedByteSurvivesATripThroughUtf8) {
    for (int b = 0; b < 256; ++b) {
        const std::string byte(1, static_cast<char>(b));
        const bool unused = b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
        EXPECT_EQ(utf8_to_cp1252(cp1252_to_utf8(byte)), unused ? "?" : byte) << b;
    }
}

// What may reach a terminal: control characters as text, everything else as it is.
TEST(Encoding, ShownControlsWritesEveryControlCharacterAsText) {
    const struct {
        std::string text, shown;
    } cases[] = {
        {"Factura FV-1: año", "Factura FV-1: año"},
        {"\x1b]0;t\x07\x1b[2J", "\\x1B]0;t\\x07\\x1B[2J"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"l\xednea\r\ndos\tfin\x7f", "l\xednea\\x0D\\x0Ados\\x09fin\\x7F"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(shown_controls(c.text), c.shown) << c.shown;
}

}  // namespace
}  // namespace vta
