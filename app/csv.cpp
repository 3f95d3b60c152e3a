// SPDX-License-Identifier: Apache-2.0
#include "app/csv.h"

#include <cstdint>

namespace vta {

namespace {

// Well-formed UTF-8: no stray continuation byte, no overlong form, no surrogate.
bool valid_utf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The high bits of the lead byte give the sequence length; 0 marks a byte that cannot
        // start one, such as a stray 0x80.
        std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        // The shift leaves only the payload bits of the lead byte: 0x1F for two bytes, 0x0F for
        // three, 0x07 for four. So C3 B1 gives 3, then (3 << 6) | 0x31 = 0xF1, "ñ".
        std::uint32_t cp = n == 1 ? c : c & (0x7F >> n);
        for (std::size_t k = 1; k < n; ++k) {
            const auto b = static_cast<unsigned char>(s[i + k]);
            if ((b & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (b & 0x3F);
        }
        // Indexed by n, the smallest code point that needs n bytes: C0 80 decodes to 0, below
        // 0x80, and is refused as overlong.
        constexpr std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kLeast[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += n;
    }
    return true;
}

Error at_line(int line, const std::string& what) { return Error{"línea " + std::to_string(line) + ": " + what, {}}; }

// The separator is the first ';' or ',' of the header line outside quotes.
char separator_of(std::string_view text) {
    bool quoted = false;
    for (char c : text) {
        // A doubled quote inside a quoted name flips the state twice, so it ends up unchanged.
        if (c == '"') quoted = !quoted;
        else if (!quoted && (c == ';' || c == ',')) return c;
        else if (!quoted && (c == '\n' || c == '\r')) break;
    }
    return ',';
}

}  // namespace

Result<CsvFile> read_csv(std::string_view text) {
    // Left in place, the byte order mark would join the first header name, and a quoted first name
    // would fail as a quote inside a value.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    CsvFile file;
    file.separator = separator_of(text);
    int line = 1;
    // Invalid UTF-8 is told on its own line.
    {
        // This pass covers the whole text before any row is parsed, so an encoding fault on a late
        // line is told ahead of a quoting fault on an early one.
        std::size_t start = 0;
        for (int l = 1; start <= text.size(); ++l) {
            const std::size_t end = std::min(text.find('\n', start), text.size());
            const std::string_view line_text = text.substr(start, end - start);
            if (!valid_utf8(line_text)) return at_line(l, "no es texto UTF-8.");
            if (line_text.find('\0') != std::string_view::npos) return at_line(l, "lleva un carácter nulo.");
            if (end == text.size()) break;
            start = end + 1;
        }
    }
    std::size_t i = 0;
    while (i < text.size()) {
        CsvRow row;
        row.line = line;
        std::string value;
        bool row_done = false;
        while (!row_done) {
            value.clear();
            if (i < text.size() && text[i] == '"') {
                ++i;
                for (;;) {
                    // By now the line count has run on to the end of the text, so the error names
                    // the line where the row began.
                    if (i >= text.size()) return at_line(row.line, "unas comillas abiertas no se cierran.");
                    const char c = text[i++];
                    if (c == '"') {
                        if (i < text.size() && text[i] == '"') {
                            value += '"';
                            ++i;
                            continue;
                        }
                        break;
                    }
                    if (c == '\n') ++line;
                    value += c;
                }
                if (i < text.size() && text[i] != file.separator && text[i] != '\r' && text[i] != '\n')
                    return at_line(line, "hay texto tras las comillas que cierran un valor.");
            } else {
                while (i < text.size() && text[i] != file.separator && text[i] != '\r' && text[i] != '\n') {
                    if (text[i] == '"')
                        return at_line(line, "unas comillas dentro de un valor: escriba el valor entre comillas y "
                                             "las suyas dobles (\"\").");
                    value += text[i++];
                }
            }
            row.values.push_back(value);
            // A separator promises another value even at the end of the text: "a;" gives "a" and
            // an empty value.
            if (i < text.size() && text[i] == file.separator) {
                ++i;
                continue;
            }
            // CR LF, LF alone and CR alone each end a row once.
            if (i < text.size() && text[i] == '\r') ++i;
            if (i < text.size() && text[i] == '\n') ++i;
            ++line;
            row_done = true;
        }
        // A line of separators alone has two or more values and is kept as a row.
        const bool blank = row.values.size() == 1 && row.values[0].empty();
        if (!blank) file.rows.push_back(std::move(row));
    }
    return file;
}

}  // namespace vta
