// SPDX-License-Identifier: Apache-2.0
#include "platform/pdf/font_face.h"

#include <gtest/gtest.h>

#include <QRawFont>

#include <string>

#include "platform/device/qt_font.h"
#include "platform/page/font_metrics.h"

namespace vta {
namespace {

// The PDF embeds the very file the preview and the printer draw with: the
// font header, with its dates and checksum, is the same bytes for both.
TEST(FontFace, AFontResolvesToTheFileQtDrawsItWith) {
    const struct {
        const char* face;
        int weight;
        bool italic, synthetic_bold;
    } cases[] = {
        {"Arial", 400, false, false},    {"Arial", 700, false, false}, {"Arial", 400, true, false},
        {"Arial", 700, true, false},     {"Garamond", 400, false, false}, {"Garamond", 700, false, true},
        {"Garamond", 400, true, false},  {"Courier New", 400, false, false}, {"Times New Roman", 700, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.face) + " " + std::to_string(c.weight) + (c.italic ? " italic" : ""));
        FontSpec font_spec = FontSpec::make(c.face, 10, c.weight >= 700);
        font_spec.weight = static_cast<std::int16_t>(c.weight);
        font_spec.italic = c.italic;
        const ResolvedFont r = resolve_font(font_spec);
        ASSERT_NE(r.face, nullptr);
        const QRawFont qt = QRawFont::fromFont(qt_font(font_spec));
        ASSERT_TRUE(qt.isValid());
        const QByteArray head = qt.fontTable("head");
        EXPECT_EQ(r.face->table("head"), std::string(head.constData(), static_cast<std::size_t>(head.size())))
            << qt.familyName().toStdString() << " " << qt.styleName().toStdString() << " against " << r.face->file();
        EXPECT_EQ(r.synthetic_bold, c.synthetic_bold);
        EXPECT_FALSE(r.synthetic_italic);
    }
}

TEST(FontFace, WidthsAndMetricsComeFromTheFontProgram) {
    const FontFace& arial = *resolve_font(FontSpec::make("Arial", 10, false)).face;
    // Liberation Sans has Arial's widths: a digit is 0.556 em, a capital W 0.944.
    EXPECT_EQ(arial.byte_width('0'), 556);
    EXPECT_EQ(arial.byte_width('W'), 944);
    EXPECT_EQ(arial.byte_width(0xF1), arial.byte_width('n'));
    EXPECT_NE(arial.byte_glyph(0x80), 0u) << "the euro sign";
    EXPECT_EQ(arial.byte_glyph(0x81), 0u) << "a byte Windows-1252 leaves undefined";
    const FontFace::Metrics& m = arial.metrics();
    EXPECT_GT(m.ascent, 800);
    EXPECT_LT(m.descent, -150);
    EXPECT_GT(m.cap_height, 600);
    EXPECT_LT(m.underline_offset, 0);
    EXPECT_GT(m.underline_size, 0);
    EXPECT_EQ(arial.postscript_name(), "LiberationSans");
    EXPECT_FALSE(arial.cff());
    EXPECT_TRUE(resolve_font(FontSpec::make("Garamond", 10, false)).face->cff());
}

}  // namespace
}  // namespace vta
