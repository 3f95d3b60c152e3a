// SPDX-License-Identifier: Apache-2.0
// The one-byte codes of a document's fonts, written into a PDF that poppler
// and qpdf read back.
#include "platform/pdf/pdf_font.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/files/whole_file.h"
#include "platform/pdf/pdf_dict.h"
#include "tests/support/pages.h"
#include "tests/support/test_env.h"

namespace vta {
namespace {

using test::quoted;
using test::run_process;

// A face drawing more glyphs than one byte tells apart, each of a character
// of its own, all asking for the same code: the face gets a further font, every
// glyph one code, and every code reads back as its character.
TEST(PdfFonts, AFaceWithMoreThanAByteOfGlyphsGetsFurtherFontsAndEveryCodeReadsBack) {
    const FontFace* face = resolve_font(FontSpec::make("Arial", 10, false)).face;
    ASSERT_NE(face, nullptr);
    ASSERT_GT(face->glyph_count(), 400u);
    test::TempDir dir;
    const std::string name = (dir / "codes.pdf").string();
    WholeFile file;
    ASSERT_TRUE(file.create(name));
    PdfFile pdf(file);
    const std::uint32_t catalog = pdf.reserve(), pages = pdf.reserve(), page = pdf.reserve(), contents = pdf.reserve();
    PdfFonts fonts;
    std::map<std::pair<int, int>, std::uint32_t> drawing;  // by font and code, the glyph
    std::string content = "BT 72 700 Td\n", expected;
    int font_shown = -1;
    for (std::uint32_t glyph = 1; glyph <= 400; ++glyph) {
        // Ideographs, which pdftotext writes as they are.
        const char32_t shows = 0x4E00 + glyph;
        const PdfFonts::Code c = fonts.code(*face, glyph, shows, 'A', pdf);
        EXPECT_TRUE(drawing.emplace(std::pair{c.font, int{c.code}}, glyph).second) << "glyph " << glyph;
        // The same glyph and character again take the same code.
        const PdfFonts::Code again = fonts.code(*face, glyph, shows, 'B', pdf);
        EXPECT_EQ(again.font, c.font);
        EXPECT_EQ(again.code, c.code);
        if (glyph > 250) continue;  // some of the second font's codes go unused on the page
        if (c.font != font_shown) {
            content += "/F" + std::to_string(c.font) + " 10 Tf\n";
            font_shown = c.font;
        }
        content += "<";
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02X", c.code);
        content += std::string(hex) + "> Tj\n";
        // Lines of 40, all on the page.
        if (glyph % 40 == 0) content += "0 -14 Td\n";
        // In UTF-8, three bytes.
        expected += {static_cast<char>(0xE0 | shows >> 12), static_cast<char>(0x80 | (shows >> 6 & 0x3F)),
                     static_cast<char>(0x80 | (shows & 0x3F))};
    }
    content += "ET\n";
    ASSERT_EQ(fonts.fonts().size(), 2u);
    fonts.write(pdf);

    std::string resources;
    put_dict(resources, [&](PdfEntries& d) {
        std::string font_entries;
        put_dict(font_entries, [&](PdfEntries& f) {
            for (std::size_t k = 0; k < fonts.fonts().size(); ++k) f.ref("F" + std::to_string(k), fonts.fonts()[k].object);
        });
        d.value("Font", font_entries);
    });
    pdf.stream(contents, "", content, false);
    put_dict(pdf.begin(page), [&](PdfEntries& d) {
        d.name("Type", "Page").ref("Parent", pages).value("MediaBox", "[0 0 612 792]");
        d.value("Resources", resources).ref("Contents", contents);
    });
    pdf.end();
    put_dict(pdf.begin(pages), [&](PdfEntries& d) {
        d.name("Type", "Pages").number("Count", 1).refs("Kids", std::vector{page});
    });
    pdf.end();
    put_dict(pdf.begin(catalog), [&](PdfEntries& d) { d.name("Type", "Catalog").ref("Pages", pages); });
    pdf.end();
    const std::uint32_t info = pdf.reserve();
    put_dict(pdf.begin(info), [](PdfEntries& d) { d.value("Title", "(c)"); });
    pdf.end();
    ASSERT_TRUE(pdf.finish(catalog, info, "<00000000000000000000000000000000>"));
    ASSERT_TRUE(file.finish());
    ASSERT_TRUE(put_in_place({&file, 1}));

    const auto check = run_process("qpdf --check " + quoted(name));
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    const auto text = run_process("pdftotext -raw " + quoted(name) + " -");
    ASSERT_EQ(text.status, 0) << text.err;
    std::string read;
    for (const char c : text.out)
        if (c != '\n' && c != ' ' && c != '\f') read += c;
    EXPECT_EQ(read, expected);
    // One subset serves both fonts of the face.
    const std::string listed = run_process("pdffonts " + quoted(name)).out;
    const std::size_t first = listed.find("+LiberationSans ");
    ASSERT_NE(first, std::string::npos) << listed;
    EXPECT_NE(listed.find("+LiberationSans ", first + 1), std::string::npos) << listed;
    EXPECT_EQ(listed.substr(first - 6, 6), listed.substr(listed.find("+LiberationSans ", first + 1) - 6, 6)) << listed;
}

}  // namespace
}  // namespace vta
