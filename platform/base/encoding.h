// SPDX-License-Identifier: Apache-2.0
// The one place where text crosses between UTF-8 (database, terminal, command
// line) and Windows-1252 (everything inside the module, the form, the pages).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vta {

// Converts into out (capacity cap) and returns the number of bytes written; a
// character that Windows-1252 cannot hold becomes '?', a malformed sequence too.
std::size_t utf8_to_cp1252(std::string_view in, char* out, std::size_t cap);
std::string utf8_to_cp1252(std::string_view in);
// Whether every character of the UTF-8 text has its own place in Windows-1252:
// false when the conversion would put a '?' in place of one.
bool fits_cp1252(std::string_view in);

void append_cp1252_as_utf8(std::string_view in, std::string& out);
std::string cp1252_to_utf8(std::string_view in);

// The text as it may reach a terminal or a log: every control character (C0
// and DEL) shown as \xNN, so that no text read from a database or a file name
// can move the cursor, retitle or clear the terminal, or start a line of its
// own. The same bytes are control characters in UTF-8 and in Windows-1252.
std::string shown_controls(std::string_view text);

// Code points of 0x80-0x9F in Windows-1252; 0 where the code page leaves it undefined.
inline constexpr char16_t kCp1252High[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

// The Unicode character of a Windows-1252 byte (U+FFFD where the code page
// has none). Inline: the PDF's contents ask it of every glyph.
inline char16_t cp1252_unicode(unsigned char byte) {
    if (byte < 0x80 || byte >= 0xA0) return byte;
    return kCp1252High[byte - 0x80] ? kCp1252High[byte - 0x80] : u'\uFFFD';
}

// UTF-16 code units of a UTF-8 text; a malformed sequence becomes U+FFFD.
std::u16string utf8_to_utf16(std::string_view in);

// A file name as the module holds it (Windows-1252) in the form the file system
// takes (UTF-8), so that "año" names the folder a person typed as "año".
inline std::string os_path(std::string_view name_1252) { return cp1252_to_utf8(name_1252); }

}  // namespace vta
