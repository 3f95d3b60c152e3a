// SPDX-License-Identifier: Apache-2.0
// The Windows-1252 conversion. From UTF-8, any bytes give one byte per
// character as ICU decodes them (each ill-formed part one '?', a character
// outside the code page '?'), within the room given, and a text fits the code
// page when no character of it becomes '?'; to UTF-8, any bytes give
// well-formed UTF-8 that converts back to them, the code page's five unused
// bytes as '?'.
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "fuzz/check.h"
#include "platform/base/encoding.h"

using namespace vta;

namespace {

// The code page read off the conversion to UTF-8, one byte at a time, by ICU.
struct CodePage {
    std::map<UChar32, char> byte_of;
    std::array<bool, 256> defined{};
};

UChar32 decoded_single(const std::string& utf8) {
    UChar units[4];
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8(units, 4, &length, utf8.data(), static_cast<int32_t>(utf8.size()), &status);
    fuzz::check(U_SUCCESS(status), "every byte of the code page becomes well-formed UTF-8");
    UChar32 c = 0;
    int32_t i = 0;
    U16_NEXT(units, i, length, c);
    fuzz::check(i == length, "every byte of the code page becomes one character");
    return c;
}

const CodePage& code_page() {
    static const CodePage page = [] {
        CodePage p;
        for (int b = 0; b < 256; ++b) {
            const char byte = static_cast<char>(b);
            const UChar32 c = decoded_single(cp1252_to_utf8(std::string_view(&byte, 1)));
            p.defined[static_cast<std::size_t>(b)] = c != 0xFFFD;
            if (c != 0xFFFD) p.byte_of[c] = byte;
        }
        return p;
    }();
    return page;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const CodePage& page = code_page();
    const std::string input(reinterpret_cast<const char*>(data), size);

    // UTF-8 to the code page, against ICU's reading of the same bytes.
    std::vector<UChar> units(size + 1);
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(units.data(), static_cast<int32_t>(units.size()), &length, input.data(),
                         static_cast<int32_t>(size), 0xFFFD, nullptr, &status);
    fuzz::check(U_SUCCESS(status), "ICU reads the bytes");
    std::string expected;
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        U16_NEXT(units.data(), i, length, c);
        const auto it = page.byte_of.find(c);
        expected += it == page.byte_of.end() ? '?' : it->second;
    }
    const std::string converted = utf8_to_cp1252(input);
    fuzz::check(converted == expected, "one byte per character, '?' for what the code page lacks or is ill-formed");
    // A '?' of the input is one '?' of the output; every other stands for a character the code page lacks.
    const auto marks = [](const std::string& s) { return std::count(s.begin(), s.end(), '?'); };
    fuzz::check(fits_cp1252(input) == (marks(expected) == marks(input)), "a text fits when no character becomes '?'");

    // Into a smaller room: the same bytes, cut, and nothing past it.
    const std::size_t room = size / 2;
    std::vector<char> out(room + 8, '\x7F');
    const std::size_t written = utf8_to_cp1252(input, out.data(), room);
    fuzz::check(std::string(out.data(), written) == expected.substr(0, room), "a smaller room keeps the first characters");
    for (std::size_t i = room; i < out.size(); ++i) fuzz::check(out[i] == '\x7F', "nothing is written past the room");

    // The code page to UTF-8 and back.
    const std::string utf8 = cp1252_to_utf8(input);
    std::vector<UChar> check_units(utf8.size() + 1);
    status = U_ZERO_ERROR;
    u_strFromUTF8(check_units.data(), static_cast<int32_t>(check_units.size()), &length, utf8.data(),
                  static_cast<int32_t>(utf8.size()), &status);
    fuzz::check(U_SUCCESS(status), "the conversion to UTF-8 is well formed");
    std::string back_expected = input;
    for (char& c : back_expected)
        if (!page.defined[static_cast<unsigned char>(c)]) c = '?';
    fuzz::check(utf8_to_cp1252(utf8) == back_expected, "the code page survives a trip through UTF-8");
    return 0;
}
