// SPDX-License-Identifier: Apache-2.0
// PDFs of the writer, read back by poppler (text, fonts, images, pixels) and
// checked by qpdf.
#include "platform/pdf/pdf_writer.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <regex>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/base/encoding.h"
#include "platform/base/path_list.h"
#include "platform/files/whole_file.h"
#include "platform/page/font_metrics.h"
#include "platform/wmf/page_reader.h"
#include "platform/wmf/wmf_writer.h"
#include "tests/platform/page_pixels.h"
#include "tests/platform/wmf_sample.h"
#include "tests/support/pages.h"
#include "tests/support/test_env.h"

namespace vta {
namespace {

namespace fs = std::filesystem;
using test::quoted;
using test::dark_pixels;
using test::run_process;

// The pages as a PDF in place at name.
testing::AssertionResult written(const fs::path& name, const std::vector<Page>& pages, bool pdf_a = false) {
    WholeFile file;
    if (auto r = file.create(name.string()); !r) return testing::AssertionFailure() << r.error().message;
    PdfWriter pdf(file, {"Prueba", "Autor", "Asunto", "vta51", pdf_a});
    for (const Page& p : pages) pdf.add(p);
    if (auto r = pdf.finish(); !r) return testing::AssertionFailure() << r.error().message;
    if (auto r = file.finish(); !r) return testing::AssertionFailure() << r.error().message;
    if (auto r = put_in_place({&file, 1}); !r) return testing::AssertionFailure() << r.error().message;
    const auto check = run_process("qpdf --check " + quoted(name.string()));
    if (check.status != 0) return testing::AssertionFailure() << check.out << check.err;
    return testing::AssertionSuccess();
}

// Text with the advances the page's composer gives it.
void measured_text(Page& page, int x, int y, const FontSpec& font, std::string_view text, const Rect* clip = nullptr) {
    const FontMetrics& m = metrics_for(font);
    std::vector<std::int16_t> dx;
    for (const char c : text) dx.push_back(m.advance[static_cast<unsigned char>(c)]);
    page.text(x, y, page.font(font), text, dx, clip);
}

// The first page at 100 dpi: one pixel is ten units of the page.
QImage rendered(const fs::path& pdf) {
    const std::string prefix = pdf.string() + "-render";
    const auto r = run_process("pdftoppm -r 100 -f 1 -l 1 -png -singlefile " + quoted(pdf.string()) + " " +
                               quoted(prefix));
    EXPECT_EQ(r.status, 0) << r.err;
    return QImage(QString::fromStdString(prefix + ".png"));
}

std::string pdffonts(const fs::path& pdf) { return run_process("pdffonts " + quoted(pdf.string())).out; }

TEST(PdfWriter, TextReadsBackWithItsAccentsEnyeAndEuroInEveryFace) {
    test::TempDir dir;
    // "¡Año Ñandú! «€1.500» ¿Qué más? ají tomó pingüino" in Windows-1252, one byte a character.
    const std::string text = "\xA1" "A\xF1o \xD1" "and\xFA! \xAB\x80" "1.500\xBB \xBFQu\xE9 m\xE1s? aj\xED tom\xF3 ping\xFCino";
    Page page;
    const struct {
        const char* face;
        bool bold, italic;
    } fonts[] = {{"Arial", false, false}, {"Arial", true, false}, {"Arial", false, true},
                 {"Garamond", false, false}, {"Garamond", true, false}, {"Garamond", false, true}};
    int y = 1000;
    for (const auto& f : fonts) {
        FontSpec font_spec = FontSpec::make(f.face, 10, f.bold);
        font_spec.italic = f.italic;
        measured_text(page, 1000, y, font_spec, text);
        y += 400;
    }
    ASSERT_TRUE(written(dir / "t.pdf", {page}));
    const std::string extracted = run_process("pdftotext -raw " + quoted((dir / "t.pdf").string()) + " -").out;
    std::string expected;
    for (std::size_t i = 0; i < std::size(fonts); ++i) expected += cp1252_to_utf8(text) + "\n";
    EXPECT_EQ(extracted, expected + "\f");
    // Each face embedded as a subset; Garamond's bold is made from its regular face.
    const std::string fonts_used = pdffonts(dir / "t.pdf");
    for (const char* face : {"+LiberationSans ", "+LiberationSans-Bold ", "+LiberationSans-Italic ",
                             "+GaramondLining-Regular ", "+GaramondLining-Italic "})
        EXPECT_NE(fonts_used.find(face), std::string::npos) << face << "\n" << fonts_used;
    EXPECT_EQ(fonts_used.find(" no "), std::string::npos) << "every font embedded, subset, with its characters\n"
                                                          << fonts_used;
}

TEST(PdfWriter, ABoldTheFaceLacksIsDrawnHeavierThanItsRegular) {
    test::TempDir dir;
    Page page;
    measured_text(page, 1000, 1000, FontSpec::make("Garamond", 14, false), "MMMMMMMMMM");
    measured_text(page, 1000, 2000, FontSpec::make("Garamond", 14, true), "MMMMMMMMMM");
    ASSERT_TRUE(written(dir / "b.pdf", {page}));
    const QImage image = rendered(dir / "b.pdf");
    const int regular = dark_pixels(image, 1000, 700, 5000, 1000), bold = dark_pixels(image, 1000, 1700, 5000, 2000);
    EXPECT_GT(regular, 100);
    EXPECT_GT(bold, regular * 11 / 10);
}

TEST(PdfWriter, ACharacterTheFaceLacksIsDrawnFromAFaceThatHasIt) {
    test::TempDir dir;
    Page page;
    // Garamond Lining has no trade mark sign nor bullet.
    const FontSpec garamond = FontSpec::make("Garamond", 14, false);
    measured_text(page, 1000, 1000, garamond, "Calidad\x99 \x95 uno");
    ASSERT_TRUE(written(dir / "f.pdf", {page}));
    EXPECT_EQ(run_process("pdftotext -raw " + quoted((dir / "f.pdf").string()) + " -").out,
              "Calidad\xE2\x84\xA2 \xE2\x80\xA2 uno\n\f");
    const std::string fonts_used = pdffonts(dir / "f.pdf");
    EXPECT_NE(fonts_used.find("+GaramondLining-Regular "), std::string::npos) << fonts_used;
    // Below the two header lines, the face of the letters and the one of the other two.
    EXPECT_EQ(std::count(fonts_used.begin(), fonts_used.end(), '\n'), 4) << fonts_used;
    const FontMetrics& m = metrics_for(garamond);
    const QImage image = rendered(dir / "f.pdf");
    const struct {
        std::string_view before;
        unsigned char lacking;
    } drawn[] = {{"Calidad", 0x99}, {"Calidad\x99 ", 0x95}};
    for (const auto& d : drawn) {
        const int x = 1000 + m.width(d.before);
        EXPECT_GT(dark_pixels(image, x, 800, x + m.advance[d.lacking], 1010), 3) << d.before;
    }
}

// The face found for a character goes by the font's weight and slant too,
// not by its name alone: a bold text's trade mark sign is a bold one.
TEST(PdfWriter, ACharacterTheFaceLacksComesInTheFontsOwnStyle) {
    test::TempDir dir;
    Page page;
    FontSpec italic = FontSpec::make("Garamond", 14, true);
    italic.italic = true;
    measured_text(page, 1000, 1000, FontSpec::make("Garamond", 14, false), "Uno\x99");
    measured_text(page, 1000, 2000, FontSpec::make("Garamond", 14, true), "Dos\x99");
    measured_text(page, 1000, 3000, italic, "Tres\x99");
    ASSERT_TRUE(written(dir / "s.pdf", {page}));
    const std::string fonts_used = pdffonts(dir / "s.pdf");
    for (const char* face : {"+DejaVuSerif ", "+DejaVuSerif-Bold ", "+DejaVuSerif-BoldItalic "})
        EXPECT_NE(fonts_used.find(face), std::string::npos) << face << "\n" << fonts_used;
}

TEST(PdfWriter, ClippedTextStopsAtTheRectangle) {
    test::TempDir dir;
    Page page;
    const FontSpec f = FontSpec::make("Arial", 10, true);
    // Right and bottom edges excluded: the bottom cuts through the letters.
    const Rect clip{1000, 850, 2000, 960};
    measured_text(page, 1000, 1000, f, "WWWWWWWWWWWWWWWWWWWWWWWW", &clip);
    measured_text(page, 1000, 2000, f, "WWWWWWWWWWWWWWWWWWWWWWWW");
    ASSERT_TRUE(written(dir / "c.pdf", {page}));
    const QImage image = rendered(dir / "c.pdf");
    EXPECT_GT(dark_pixels(image, 1000, 850, 2000, 960), 50);
    EXPECT_EQ(dark_pixels(image, 2000, 850, 8500, 1060), 0);
    EXPECT_EQ(dark_pixels(image, 1000, 970, 2000, 1060), 0);
    // Unclipped, the same text runs on past those edges.
    EXPECT_GT(dark_pixels(image, 2000, 1850, 8500, 2060), 50);
    EXPECT_GT(dark_pixels(image, 1000, 1970, 2000, 2000), 10);
}

TEST(PdfWriter, AdvancesPlaceEachCharacterAndBlanksDrawNothingButTheLinesAcross) {
    test::TempDir dir;
    Page page;
    FontSpec underlined = FontSpec::make("Arial", 10, false);
    underlined.underline = 1;
    const std::int16_t wide[] = {1000, 1000, 1000};
    page.text(1000, 1000, page.font(FontSpec::make("Arial", 10, true)), "III", wide, nullptr);
    FontSpec struck = FontSpec::make("Arial", 10, false);
    struck.strikeout = 1;
    const std::int16_t advances[] = {300, 300, 300, 300, 300, 300, 300};
    page.text(1000, 2000, page.font(underlined), "AB   CD", advances, nullptr);
    page.text(1000, 3000, page.font(struck), "AB   CD", advances, nullptr);
    ASSERT_TRUE(written(dir / "a.pdf", {page}));
    const QImage image = rendered(dir / "a.pdf");
    for (int x : {1000, 2000, 3000}) EXPECT_GT(dark_pixels(image, x, 850, x + 60, 1010), 5) << x;
    for (int x : {1200, 2200}) EXPECT_EQ(dark_pixels(image, x, 850, x + 600, 1010), 0) << x;
    // The underline runs from end to end, under the blanks too.
    for (int x = 1000; x < 2900; x += 100) EXPECT_GT(dark_pixels(image, x, 2000, x + 100, 2060), 0) << x;
    EXPECT_EQ(dark_pixels(image, 1600, 1850, 2400, 1990), 0) << "the blanks draw no glyph";
    // The strike-out crosses the blanks a third of the ascent above the baseline, and only there.
    EXPECT_GT(dark_pixels(image, 1600, 2930, 2400, 2980), 40);
    EXPECT_EQ(dark_pixels(image, 1600, 2850, 2400, 2920), 0);
    EXPECT_EQ(dark_pixels(image, 1600, 2990, 2400, 3060), 0);
}

// The glyph of each one-byte code by the first code map of a PDF, uncompressed.
std::map<int, int> code_glyphs(const std::string& file) {
    std::map<int, int> glyphs;
    const auto hex = [](const std::string& s) { return std::stoi(s.substr(1, s.size() - 2), nullptr, 16); };
    for (const char* kind : {"cidrange", "cidchar"}) {
        const std::string begin = std::string("begin") + kind, end = std::string("end") + kind;
        for (std::size_t at = file.find(begin); at != std::string::npos && at < file.find("endcmap");
             at = file.find(begin, at + 1)) {
            std::istringstream entries(file.substr(at + begin.size(), file.find(end, at) - at - begin.size()));
            for (std::string first, last; entries >> first;) {
                if (kind == std::string("cidrange")) {
                    last = first.substr(first.find('>') + 1);
                    first = first.substr(0, first.find('>') + 1);
                } else {
                    last = first;
                }
                int glyph = 0;
                entries >> glyph;
                for (int c = hex(first); c <= hex(last); ++c) glyphs[c] = glyph++;
            }
        }
    }
    return glyphs;
}

// Where a PDF's text puts each glyph, read from the file as a reader does:
// the first font's code map and widths, then every text matrix, font size,
// character spacing, one-byte code and correction of the page's content.
std::vector<double> glyph_positions(const fs::path& pdf) {
    const auto qdf = run_process("qpdf --qdf --object-streams=disable --stream-data=uncompress --normalize-content=n " +
                                 quoted(pdf.string()) + " " + quoted(pdf.string() + ".qdf"));
    EXPECT_EQ(qdf.status, 0) << qdf.err;
    const std::string file = test::read_file(pdf.string() + ".qdf");
    const std::map<int, int> glyphs = code_glyphs(file);
    std::map<int, double> widths;
    {
        std::istringstream w(file.substr(file.find("/W [") + 4));
        std::string token;
        for (int first = -1; w >> token && token != "]";) {
            if (token == "[") {
                for (int g = first; w >> token && token != "]";) widths[g++] = std::stod(token);
            } else {
                first = std::stoi(token);
            }
        }
    }
    const std::size_t bt = file.find("BT\n");
    const std::string content = file.substr(bt, file.find("endstream", bt) - bt);
    std::vector<double> positions, operands;
    double x = 0, size = 0, spacing = 0;
    for (std::size_t i = 0; i < content.size();) {
        const char c = content[i];
        if (c == '[' || c == ']' || c == ' ' || c == '\n') {
            ++i;
        } else if (c == '(') {
            std::string codes;
            for (++i; content[i] != ')'; ++i) {
                char b = content[i];
                if (b == '\\' && (b = content[++i]) == 'r') b = '\r';
                codes += b;
            }
            ++i;
            for (const char code : codes) {
                positions.push_back(x);
                x += widths[glyphs.at(static_cast<unsigned char>(code))] * size / 1000 + spacing;
            }
        } else if (c == '/' || std::isalpha(static_cast<unsigned char>(c))) {
            const std::size_t end = content.find_first_of(" \n[(", i + 1);
            const std::string op = content.substr(i, end - i);
            if (op == "Tm") x = operands.at(4);
            if (op == "Tf") size = operands.at(0);
            if (op == "Tc") spacing = operands.at(0);
            operands.clear();
            i = end;
        } else {
            const std::size_t end = content.find_first_of(" \n[(", i);
            const double v = std::stod(content.substr(i, end - i));
            if (i > 0 && content[i - 1] == ')') x -= v * size / 1000;
            else operands.push_back(v);
            i = end;
        }
    }
    return positions;
}

TEST(PdfWriter, EveryGlyphStandsWithinHalfAThousandthOfAnInchOfWhereThePagePutsIt) {
    // The composer's advances, whole thousandths of an inch; advances that
    // stray from the face's own by a little at every glyph, and by much at some.
    const FontSpec font = FontSpec::make("Arial", 10, false);
    const std::string text = "Factura de venta No. 0123456789 $ 1.234.567,89 Bogota D.C. WWW iii";
    const FontMetrics& m = metrics_for(font);
    std::vector<std::int16_t> measured, straying, jumping;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::int16_t own = m.advance[static_cast<unsigned char>(text[i])];
        measured.push_back(own);
        straying.push_back(static_cast<std::int16_t>(own + 1));
        jumping.push_back(static_cast<std::int16_t>(own + (i % 7 == 3 ? 40 : i % 2 ? -2 : 1)));
    }
    const std::vector<std::int16_t>* advances[] = {&measured, &straying, &jumping};
    test::TempDir dir;
    Page page;
    const std::uint16_t f = page.font(font);
    for (int k = 0; k < 3; ++k) page.text(500, 1000 + 500 * k, f, text, *advances[k], nullptr);
    ASSERT_TRUE(written(dir / "g.pdf", {page}));
    const std::vector<double> read = glyph_positions(dir / "g.pdf");
    ASSERT_EQ(read.size(), 3 * text.size()) << "every character, blanks between words too, is a glyph";
    for (int k = 0; k < 3; ++k) {
        double x = 500;
        for (std::size_t i = 0; i < text.size(); ++i) {
            EXPECT_NEAR(read[k * text.size() + i], x, 0.5) << "text " << k << ", '" << text[i] << "' at " << i;
            x += (*advances[k])[i];
        }
    }
}

TEST(PdfWriter, ALogoOnEveryPageIsStoredOnceLosslessAndUpright) {
    test::TempDir dir;
    // Each page read from its file brings its own copy of the logo; the last
    // page shows another bitmap.
    std::vector<Page> pages(4);
    for (int i = 0; i < 3; ++i) pages[i].image(Rect{115, 177, 115 + 1365, 177 + 740}, test::two_colour_dib(45, 24));
    pages[3].image(Rect{115, 177, 115 + 1365, 177 + 740}, test::two_colour_dib(45, 26));
    ASSERT_TRUE(written(dir / "l.pdf", pages));
    const std::string list = run_process("pdfimages -list " + quoted((dir / "l.pdf").string())).out;
    // page num type width height color comp bpc enc interp object ID ...
    std::vector<std::string> objects, encodings;
    std::size_t at = list.find('\n', list.find('\n') + 1) + 1;
    for (std::size_t next; (next = list.find('\n', at)) != std::string::npos; at = next + 1) {
        std::vector<std::string> column;
        std::string word;
        for (const char c : list.substr(at, next - at) + " ") {
            if (c != ' ') word += c;
            else if (!word.empty()) column.push_back(word), word.clear();
        }
        ASSERT_GE(column.size(), 12u) << list;
        encodings.push_back(column[8]);
        objects.push_back(column[10]);
    }
    ASSERT_EQ(objects.size(), 4u) << list;
    EXPECT_EQ(objects[0], objects[1]);
    EXPECT_EQ(objects[0], objects[2]);
    EXPECT_NE(objects[0], objects[3]);
    for (const std::string& e : encodings) EXPECT_EQ(e, "image") << "compressed without loss\n" << list;

    const auto extracted = run_process("pdfimages -png -f 1 -l 1 " + quoted((dir / "l.pdf").string()) + " " +
                                       quoted((dir / "logo").string()));
    ASSERT_EQ(extracted.status, 0) << extracted.err;
    const QImage logo(QString::fromStdString((dir / "logo-000.png").string()));
    ASSERT_EQ(logo.size(), QSize(45, 24));
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 45; ++x)
            ASSERT_EQ(logo.pixel(x, y) & 0xFFFFFF, y < 12 ? 0xFF0000u : 0x0000FFu) << x << ", " << y;
}

// What a page holds and the PDF cannot show is the file's error, named by its
// page: the PDF is not made at all rather than made without it.
TEST(PdfWriter, ABitmapThatCannotBeReadIsTheFilesErrorAndNoFileIsMade) {
    test::TempDir dir;
    auto compressed = std::make_shared<Dib>(*test::two_colour_dib(45, 24));
    compressed->bytes[16] = 1;  // RLE8, which no page of ours holds
    std::vector<Page> pages(3);
    pages[1].image(Rect{115, 177, 115 + 1365, 177 + 740}, compressed);
    const fs::path name = dir / "f.pdf";
    WholeFile file;
    ASSERT_TRUE(file.create(name.string()));
    PdfWriter pdf(file, {"Prueba", "Autor", "Asunto", "vta51", false});
    for (const Page& p : pages) pdf.add(p);
    EXPECT_TRUE(pdf.failed());
    const auto finished = pdf.finish();
    ASSERT_FALSE(finished);
    EXPECT_EQ(finished.error().message, "No se pudo escribir el PDF " + name.string() +
                                            ": la página 2 lleva una imagen cuyo mapa de bits no se puede leer.");
    EXPECT_EQ(finished.error().subject, name.string());
    EXPECT_FALSE(fs::exists(name));
}

// Pages go into the file in their order, whatever the threads that compress
// them do, and the same pages make the same bytes but for the date and the
// file's identifier.
TEST(PdfWriter, ManyPagesKeepTheirOrderAndMakeTheSameBytesEachTime) {
    test::TempDir dir;
    std::vector<Page> pages;
    for (int i = 1; i <= 60; ++i) {
        Page page = test::sample_page();
        measured_text(page, 1000, 5000, FontSpec::make("Arial", 10, false), "PAGINA " + std::to_string(i));
        pages.push_back(std::move(page));
    }
    ASSERT_TRUE(written(dir / "1.pdf", pages));
    ASSERT_TRUE(written(dir / "2.pdf", pages));
    const auto unstamped = [](std::string pdf) {
        static const std::regex stamps(R"re(/CreationDate\(D:[^)]*\)|<xmp:CreateDate>[^<]*<|/ID\[<[0-9A-F]+><[0-9A-F]+>\])re");
        return std::regex_replace(pdf, stamps, "");
    };
    EXPECT_TRUE(unstamped(test::read_file(dir / "1.pdf")) == unstamped(test::read_file(dir / "2.pdf")));
    for (const int k : {1, 2, 3, 31, 59, 60}) {
        const std::string n = std::to_string(k);
        const std::string text =
            run_process("pdftotext -f " + n + " -l " + n + " " + quoted((dir / "1.pdf").string()) + " -").out;
        EXPECT_NE(text.find("PAGINA " + n + "\n"), std::string::npos) << text;
    }
}

// The contents of each page, uncompressed, in the order of the pages.
std::vector<std::string> page_contents(const fs::path& pdf) {
    const auto qdf = run_process("qpdf --qdf --object-streams=disable --stream-data=uncompress --normalize-content=n " +
                                 quoted(pdf.string()) + " " + quoted(pdf.string() + ".qdf"));
    EXPECT_EQ(qdf.status, 0) << qdf.err;
    const std::string file = test::read_file(pdf.string() + ".qdf");
    std::vector<std::string> contents;
    for (std::size_t at = file.find("%% Contents for page "); at != std::string::npos;
         at = file.find("%% Contents for page ", at + 1)) {
        const std::size_t from = file.find("stream\n", at) + 7;
        contents.push_back(file.substr(from, file.find("endstream", from) - from));
    }
    return contents;
}

// A page draws a text where the pages before drew one as they drew it only
// when all it depends on is the same, the state the page's drawing is in
// too; else it is drawn anew: a third page after two alike equals the third
// page of a document whose first two drew the text elsewhere.
TEST(PdfWriter, ATextWhereEarlierPagesDrewOneIsDrawnAsThePageHasIt) {
    test::TempDir dir;
    const FontSpec plain = FontSpec::make("Garamond", 12, false);
    FontSpec red = plain;
    red.color = 0x0000FF;
    const Rect clip{1000, 1300, 1300, 1600}, other_clip{1000, 1300, 1250, 1600};
    const FontMetrics& m = metrics_for(plain);
    std::vector<std::int16_t> advances;
    for (const char c : std::string_view("Fecha :")) advances.push_back(m.advance[static_cast<unsigned char>(c)]);
    const auto label = [&](Page& p, int y) { measured_text(p, 1000, y, plain, "Fecha :"); };
    const auto clipped = [&](Page& p, int y) { measured_text(p, 1000, y, plain, "Fecha :", &clip); };
    const struct {
        const char* what;
        std::function<void(Page&, int)> first;  // what the first two pages draw, at the height given
        std::function<void(Page&)> last;        // what the third draws where the first two did
    } cases[] = {
        {"the same text", label, [&](Page& p) { label(p, 1500); }},
        {"after a text in another colour", label,
         [&](Page& p) {
             measured_text(p, 3000, 500, red, "Total");
             label(p, 1500);
         }},
        {"other characters of the same advances", label,
         [&](Page& p) { p.text(1000, 1500, p.font(plain), "Fecho :", advances, nullptr); }},
        {"other advances", label,
         [&](Page& p) {
             const std::vector<std::int16_t> dx(7, 60);
             p.text(1000, 1500, p.font(plain), "Fecha :", dx, nullptr);
         }},
        {"in bold", label,
         [&](Page& p) { measured_text(p, 1000, 1500, FontSpec::make("Garamond", 12, true), "Fecha :"); }},
        {"clipped", label, [&](Page& p) { clipped(p, 1500); }},
        {"clipped otherwise", clipped, [&](Page& p) { measured_text(p, 1000, 1500, plain, "Fecha :", &other_clip); }},
    };
    for (const auto& c : cases) {
        Page here, elsewhere, last;
        c.first(here, 1500);
        c.first(elsewhere, 2500);
        c.last(last);
        ASSERT_TRUE(written(dir / "batch.pdf", {here, here, last}));
        ASSERT_TRUE(written(dir / "fresh.pdf", {elsewhere, elsewhere, last}));
        const std::vector<std::string> batch = page_contents(dir / "batch.pdf"), fresh = page_contents(dir / "fresh.pdf");
        ASSERT_EQ(batch.size(), 3u);
        ASSERT_EQ(fresh.size(), 3u);
        EXPECT_EQ(batch[2], fresh[2]) << c.what;
    }
}

// A bitmap that a later page brings goes into the file after the pages its
// number follows and before those that follow it, however many pages are
// still being compressed when it comes: the objects of pages and bitmaps
// stand in the file in the order of their numbers.
TEST(PdfWriter, ABitmapALaterPageBringsStandsAmongThePagesInTheOrderOfItsNumber) {
    test::TempDir dir;
    std::vector<Page> pages;
    for (int i = 1; i <= 40; ++i) {
        Page page = test::sample_page();
        page.image(Rect{115, 177, 115 + 1365, 177 + 740}, test::two_colour_dib(45, i < 21 ? 24 : 26));
        measured_text(page, 1000, 5000, FontSpec::make("Arial", 10, false), "PAGINA " + std::to_string(i));
        pages.push_back(std::move(page));
    }
    ASSERT_TRUE(written(dir / "b.pdf", pages));
    const std::string pdf = test::read_file(dir / "b.pdf");
    static const std::regex object(R"re((\d+) 0 obj\s*<<(/Type/Page/|/Type/XObject/Subtype/Image))re");
    std::vector<int> numbers;
    int images = 0;
    for (auto m = std::sregex_iterator(pdf.begin(), pdf.end(), object); m != std::sregex_iterator(); ++m) {
        numbers.push_back(std::stoi((*m)[1]));
        images += (*m)[2].str().find("Image") != std::string::npos;
    }
    EXPECT_EQ(images, 2);
    EXPECT_EQ(numbers.size(), 42u);
    EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end())) << testing::PrintToString(numbers);
}

// In a child process whose user may run one task alone (root, whom the limit
// does not bind, becomes nobody first): the page files read and made a PDF at
// pdf, as the print file is made. 0 when it is whole, 3 when a thread could
// still be started, other values when a step failed or threw.
int pdf_where_no_thread_starts(const PathList& files, const fs::path& pdf) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return 2;
    const rlimit one{1, 1};
    if (::setrlimit(RLIMIT_NPROC, &one) != 0) return 2;
    try {
        std::thread([] {}).join();
        return 3;
    } catch (const std::system_error&) {
    }
    WholeFile file;
    if (!file.create(pdf.string())) return 4;
    PdfWriter writer(file, {"Prueba", "Autor", "Asunto", "vta51", false});
    PageReader pages({&files, 0, files.size()}, 1);
    Page page;
    std::size_t read = 0;
    for (Result<bool> got = pages.next(page); got && *got; got = pages.next(page), ++read) writer.add(page);
    if (read != files.size() || !writer.finish() || !file.finish() || !put_in_place({&file, 1})) return 5;
    return 0;
}

// A host at its limit of threads still gets its PDF whole: the pages are read
// and compressed on the thread that writes them.
TEST(PdfWriter, WhereNoThreadCanStartThePagesAreReadAndCompressedOnTheWritersThread) {
    test::TempDir dir;
    fs::permissions(dir.path(), fs::perms::all);
    PathList files;
    // Enough pages that batches of them go to compress before the last.
    for (int i = 1; i <= 20; ++i) {
        Page page;
        measured_text(page, 1000, 5000, FontSpec::make("Arial", 10, false), "PAGINA " + std::to_string(i));
        page.line(1000, 5200, 7000, 5200);
        const std::string name = (dir / ("p" + std::to_string(i) + ".wmf")).string();
        ASSERT_TRUE(write_wmf_file(page, name));
        files.push_back(name);
    }
    const fs::path pdf = dir / "sin-hilos.pdf";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int made = 6;  // an exception escaped
        try {
            made = pdf_where_no_thread_starts(files, pdf);
        } catch (...) {
        }
        ::_exit(made);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
    if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "this machine does not limit the threads of a user";
    ASSERT_EQ(WEXITSTATUS(status), 0);
    const auto check = run_process("qpdf --check " + quoted(pdf.string()));
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    for (const int k : {1, 2, 8, 9, 16, 17, 20}) {
        const std::string n = std::to_string(k);
        const std::string text = run_process("pdftotext -f " + n + " -l " + n + " " + quoted(pdf.string()) + " -").out;
        EXPECT_NE(text.find("PAGINA " + n + "\n"), std::string::npos) << text;
    }
}

// Each font's glyph set against the glyphs its embedded program holds, as
// fontTools reads them: those its texts draw and the parts of composite
// glyphs (accented letters) that the subset keeps with them.
TEST(PdfWriter, EachFontsGlyphSetListsEveryGlyphItsProgramHoldsAndNoOther) {
    test::TempDir dir;
    Page page;
    // "á é í ó ú ñ Ñ Á É Í Ó Ú ¿ ¡ « » €" in Windows-1252, in both faces.
    const std::string text = "\xE1 \xE9 \xED \xF3 \xFA \xF1 \xD1 \xC1 \xC9 \xCD \xD3 \xDA \xBF \xA1 \xAB \xBB \x80 Factura";
    measured_text(page, 1000, 1000, FontSpec::make("Arial", 10, false), text);
    measured_text(page, 1000, 2000, FontSpec::make("Garamond", 10, false), text);
    ASSERT_TRUE(written(dir / "g.pdf", {page}, true));
    const std::string raw = test::read_file(dir / "g.pdf");
    // Object, face, kind of program, program, glyph set.
    static const std::regex descriptor(
        R"re((\d+) 0 obj\n<</Type/FontDescriptor/FontName/\w+\+([\w-]+)[^>]*/FontFile(2|3) (\d+) 0 R/CIDSet (\d+) 0 R)re");
    const auto stream = [&](const std::string& object, const fs::path& into) {
        const auto r = run_process("qpdf --show-object=" + object + " --filtered-stream-data " +
                                   quoted((dir / "g.pdf").string()) + " > " + quoted(into.string()));
        EXPECT_EQ(r.status, 0) << r.err;
        return test::read_file(into);
    };
    int faces = 0;
    for (auto m = std::sregex_iterator(raw.begin(), raw.end(), descriptor); m != std::sregex_iterator(); ++m) {
        const std::string face = (*m)[2];
        SCOPED_TRACE(face);
        const fs::path program = dir / (face + ".font");
        stream((*m)[4], program);
        const std::string bits = stream((*m)[5], dir / (face + ".cidset"));
        std::set<int> listed;
        for (std::size_t g = 0; g < bits.size() * 8; ++g)
            if (static_cast<unsigned char>(bits[g / 8]) & (0x80 >> (g % 8))) listed.insert(static_cast<int>(g));
        const std::string script = (test::source_dir() / "tests/support/font_glyphs.py").string();
        const auto glyphs = run_process("/usr/bin/python3 " + quoted(script) + ((*m)[3] == "3" ? " cff " : " truetype ") +
                                        quoted(program.string()));
        ASSERT_EQ(glyphs.status, 0) << glyphs.err;
        std::set<int> held, parts;
        std::istringstream lines(glyphs.out);
        for (std::string line; std::getline(lines, line);) {
            std::istringstream numbers(line);
            int g = 0;
            numbers >> g;
            held.insert(g);
            for (int part; numbers >> part;) parts.insert(part);
        }
        EXPECT_EQ(listed, held);
        // The accents and dotless i of á, í, ñ … are glyphs of the program, listed too.
        if ((*m)[3] == "2") {
            EXPECT_GE(parts.size(), 3u) << glyphs.out;
            for (const int part : parts) EXPECT_EQ(listed.count(part), 1u) << "part " << part;
        }
        ++faces;
    }
    EXPECT_EQ(faces, 2) << raw.substr(0, 4000);
}

TEST(PdfWriter, APdfAOneBFileCarriesItsProfileAndGlyphSets) {
    test::TempDir dir;
    ASSERT_TRUE(written(dir / "a.pdf", {test::sample_page()}, true));
    const std::string raw = test::read_file(dir / "a.pdf");
    EXPECT_TRUE(raw.starts_with("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n"));
    // The output intent's profile is an sRGB ICC profile.
    const std::string key = "/DestOutputProfile ";
    const auto at = raw.find(key);
    ASSERT_NE(at, std::string::npos);
    const std::string object = std::to_string(std::stoi(raw.substr(at + key.size())));
    const auto profile = run_process("qpdf --show-object=" + object + " --filtered-stream-data " +
                                     quoted((dir / "a.pdf").string()));
    ASSERT_EQ(profile.status, 0) << profile.err;
    ASSERT_GT(profile.out.size(), 128u);
    EXPECT_EQ(profile.out.substr(36, 4), "acsp");
    EXPECT_EQ(profile.out.substr(16, 4), "RGB ");
    // PDF 1.4, which PDF/A-1 builds on, knows ICC profiles of version 2 only.
    EXPECT_EQ(profile.out[8], 2) << "ICC version " << int(profile.out[8]);
    // Subset fonts say which glyphs they hold; nothing is transparent.
    EXPECT_NE(raw.find("/CIDSet "), std::string::npos);
    for (const char* absent : {"/SMask", "/CA ", "/ca ", "/Interpolate true", "/Transparency"})
        EXPECT_EQ(raw.find(absent), std::string::npos) << absent;
    const std::string xmp = run_process("pdfinfo -meta " + quoted((dir / "a.pdf").string())).out;
    EXPECT_NE(xmp.find("<pdfaid:conformance>B</pdfaid:conformance>"), std::string::npos) << xmp;
}

}  // namespace
}  // namespace vta
