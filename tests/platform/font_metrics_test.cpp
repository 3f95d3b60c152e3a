// SPDX-License-Identifier: Apache-2.0
#include "platform/page/font_metrics.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontInfo>
#include <QFontMetricsF>

#include <cmath>
#include <thread>

#include "platform/base/encoding.h"

#include "platform/device/qt_font.h"

namespace vta {
namespace {

TEST(FontMetrics, WidthsComeFromTheFont) {
    const FontSpec arial = FontSpec::make("Arial", 10, true);
    EXPECT_EQ(arial.height, -139);
    EXPECT_EQ(arial.weight, 700);
    EXPECT_EQ(arial.face_name(), "Arial");
    const FontMetrics& m = metrics_for(arial);
    EXPECT_GT(m.width("0"), 0);
    EXPECT_GT(m.width("W"), m.width("i"));
    EXPECT_EQ(m.width("0W"), m.advance['0'] + m.advance['W']);
    EXPECT_EQ(m.width(""), 0);
    EXPECT_GT(m.ascent, 0);
    EXPECT_GT(m.descent, 0);
    // Liberation Sans has Arial's widths: a bold digit is 0.556 em.
    EXPECT_NEAR(m.advance['0'], 139 * 0.556, 1.5);
    // Accented letters of Windows-1252 are measured too, the euro sign at 0x80 as well.
    EXPECT_EQ(m.advance[0xF3], m.advance['o']);
    EXPECT_GT(m.advance[0x80], 0);
    EXPECT_EQ(m.advance['\n'], 0);

    const FontMetrics& regular = metrics_for(FontSpec::make("Arial", 10, false));
    EXPECT_NE(&regular, &m);
    EXPECT_LT(regular.width("SUBTOTAL"), m.width("SUBTOTAL"));
}

TEST(FontMetrics, CachedOncePerFontAndSharedAcrossThreads) {
    FontSpec f = FontSpec::make("Garamond", 8, false);
    const FontMetrics* first = &metrics_for(f);
    // The text colour does not change the widths.
    f.color = 0x0000FF;
    EXPECT_EQ(&metrics_for(f), first);
    const FontMetrics* seen[4] = {};
    std::thread threads[4];
    for (int i = 0; i < 4; ++i)
        threads[i] = std::thread([&seen, i] { seen[i] = &metrics_for(FontSpec::make("Garamond", 8, false)); });
    for (auto& t : threads) t.join();
    for (const auto* p : seen) EXPECT_EQ(p, first);
}

// The test programs share one cache folder, so most of them take the measures
// an earlier one kept: those must be the integers Qt gives now.
TEST(FontMetrics, KeptMeasuresAreTheOnesQtGives) {
    for (const char* face : {"Arial", "Garamond"}) {
        for (int points : {6, 8, 10, 14, 22}) {
            for (bool bold : {false, true}) {
                const FontSpec f = FontSpec::make(face, points, bold);
                SCOPED_TRACE(std::string(face) + " " + std::to_string(points) + (bold ? " bold" : ""));
                const FontMetrics& m = metrics_for(f);
                const QFontMetricsF qt(qt_font(f));
                EXPECT_EQ(m.ascent, std::lround(qt.ascent()));
                EXPECT_EQ(m.descent, std::lround(qt.descent()));
                for (int b = 0x20; b < 256; ++b) {
                    const char16_t u = cp1252_unicode(static_cast<unsigned char>(b));
                    if (b == 0x7F || u == u'\uFFFD') continue;
                    ASSERT_EQ(m.advance[b], std::lround(qt.horizontalAdvance(QChar(u)))) << "byte " << b;
                }
            }
        }
    }
}

TEST(FontMetrics, FacesResolveToTheInstalledLookAlikes) {
    const struct {
        const char* face;
        const char* family;
    } cases[] = {{"Arial", "Liberation Sans"}, {"Garamond", "Garamond Lining"}};
    for (const auto& c : cases) {
        const QFontInfo info(qt_font(FontSpec::make(c.face, 10, false)));
        EXPECT_EQ(info.family().toStdString(), c.family) << c.face;
    }
    // Bold Garamond is the emboldened regular face, which holds Ñ and ñ.
    const QFontInfo bold(qt_font(FontSpec::make("Garamond", 10, true)));
    EXPECT_EQ(bold.styleName().toStdString(), "Regular");
    EXPECT_TRUE(bold.bold());
    // A person's typeface is asked for by its Windows-1252 name: 0x8C is Œ.
    EXPECT_EQ(qt_font(FontSpec::make("\x8Cuvre Sans", 10, false)).family().toStdString(), "\u0152uvre Sans");
    // Garamond is narrower than Arial: the widths are not one face's for all.
    EXPECT_LT(metrics_for(FontSpec::make("Garamond", 10, false)).width("FACTURA"),
              metrics_for(FontSpec::make("Arial", 10, false)).width("FACTURA"));
}

}  // namespace
}  // namespace vta
