// SPDX-License-Identifier: Apache-2.0
#include "platform/device/qt_page_painter.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <thread>

#include "platform/device/qt_app.h"
#include "platform/page/font_metrics.h"
#include "platform/wmf/wmf_player.h"
#include "platform/wmf/wmf_writer.h"
#include "tests/platform/page_pixels.h"
#include "tests/platform/wmf_sample.h"

namespace vta {
namespace {

using test::dark_pixels;

QImage painted(const Page& page) {
    ensure_gui_application();
    QImage image(850, 1100, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    paint_page(page, painter, QRectF(0, 0, 850, 1100));
    painter.end();
    return image;
}

TEST(PagePainter, DrawsTextLinesAndImages) {
    // The page goes through the metafile, as the preview shows it.
    std::vector<std::uint8_t> bytes;
    write_wmf(test::sample_page(), bytes);
    Page page;
    const auto read = read_wmf(bytes, page);
    ASSERT_TRUE(read) << read.error().message;
    const QImage image = painted(page);

    // "SUBTOTAL :" in Arial 8 bold, baseline 73: its letters stand above the baseline.
    EXPECT_GT(dark_pixels(image, 4271, 0, 4271 + 700, 80), 20);
    // The line across at y 1479.
    EXPECT_GT(dark_pixels(image, 100, 1460, 7900, 1500), 700);
    // The logo: red above, blue below.
    const QColor top = image.pixelColor(50, 25), bottom = image.pixelColor(50, 85);
    EXPECT_GT(top.red(), 200);
    EXPECT_LT(top.blue(), 60);
    EXPECT_GT(bottom.blue(), 200);
    EXPECT_LT(bottom.red(), 60);
    // Red text stays red.
    int red = 0;
    for (int y = 287; y < 301; ++y)
        for (int x = 44; x < 160; ++x) {
            const QColor c = image.pixelColor(x, y);
            red += c.red() > 150 && c.green() < 100 && c.blue() < 100;
        }
    EXPECT_GT(red, 10);
    // Nothing where the page has nothing.
    EXPECT_EQ(dark_pixels(image, 0, 5000, 8500, 11000), 0);
}

TEST(PagePainter, ABitmapIsDecodedOncePerContent) {
    ensure_gui_application();
    const auto logo = test::two_colour_dib(45, 24);
    const QImage first = qt_image(logo);
    ASSERT_EQ(first.size(), QSize(45, 24));
    EXPECT_GT(first.pixelColor(0, 0).red(), 200);
    EXPECT_GT(first.pixelColor(0, 23).blue(), 200);
    // The same bitmap again, and the copy that each page read from its file brings.
    EXPECT_EQ(qt_image(logo).cacheKey(), first.cacheKey());
    EXPECT_EQ(qt_image(test::two_colour_dib(45, 24)).cacheKey(), first.cacheKey());
    // Other bytes are another image, also across threads.
    std::thread threads[4];
    QImage seen[4];
    for (int i = 0; i < 4; ++i)
        threads[i] = std::thread([&seen, i] { seen[i] = qt_image(test::two_colour_dib(10 + i, 2)); });
    for (auto& t : threads) t.join();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(seen[i].size(), QSize(10 + i, 2)) << i;
    // Pushed out by them (the cache stays small), the logo is decoded again to the same pixels.
    const QImage again = qt_image(test::two_colour_dib(45, 24));
    EXPECT_NE(again.cacheKey(), first.cacheKey());
    EXPECT_EQ(again, first);
    EXPECT_TRUE(qt_image(nullptr).isNull());
    auto broken = std::make_shared<Dib>(*logo);
    broken->bytes.resize(20);
    EXPECT_TRUE(qt_image(broken).isNull());
}

TEST(PagePainter, ClippedTextStopsAtTheRectangle) {
    Page page;
    const auto f = page.font(FontSpec::make("Arial", 10, true));
    const Rect clip{1000, 850, 2000, 1060};
    page.text(1000, 1000, f, "WWWWWWWWWWWWWWWWWWWWWWWW", {}, &clip);
    page.text(1000, 2000, f, "WWWWWWWWWWWWWWWWWWWWWWWW", {}, nullptr);
    const QImage image = painted(page);
    EXPECT_GT(dark_pixels(image, 1000, 850, 2000, 1060), 50);
    EXPECT_EQ(dark_pixels(image, 2000, 850, 8500, 1060), 0);
    // Unclipped, the same text runs on past that edge.
    EXPECT_GT(dark_pixels(image, 2000, 1850, 8500, 2060), 50);
}

TEST(PagePainter, AdvancesPlaceEachCharacter) {
    Page page;
    const auto f = page.font(FontSpec::make("Arial", 10, true));
    const std::int16_t wide[] = {1000, 1000, 1000};
    page.text(1000, 1000, f, "III", wide, nullptr);
    const QImage image = painted(page);
    // One stroke at each advance, empty space between them.
    for (int x : {1000, 2000, 3000}) EXPECT_GT(dark_pixels(image, x, 850, x + 60, 1010), 5) << x;
    for (int x : {1200, 2200}) EXPECT_EQ(dark_pixels(image, x, 850, x + 600, 1010), 0) << x;
}

// Garamond digits are full-height (lining) figures, as tall as a capital and
// standing on the baseline: "1" must not read as "I" beside an old-style "o".
TEST(PagePainter, GaramondDigitsStandAsTallAsCapitals) {
    ensure_gui_application();
    // Each character alone, in the invoice number's font, 1000 units apart.
    const std::string glyphs = "H0123456789";
    Page page;
    page.width = static_cast<std::int16_t>(1000 * glyphs.size());
    page.height = 1000;
    const FontSpec font = FontSpec::make("Garamond", 10, true);
    const std::uint16_t f = page.font(font);
    const FontMetrics& m = metrics_for(font);
    constexpr int kBaseline = 600;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const std::int16_t adv[] = {m.advance[static_cast<unsigned char>(glyphs[i])]};
        page.text(static_cast<int>(i) * 1000 + 300, kBaseline, f, glyphs.substr(i, 1), adv, nullptr);
    }
    // 1200 pixels per inch: a 10-point capital is some 90 pixels high.
    constexpr int kScale = 12;  // pixels per 10 units
    QImage image(page.width * kScale / 10, page.height * kScale / 10, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        paint_page(page, painter, QRectF(0, 0, image.width(), image.height()));
    }
    struct Ink {
        int top = -1, bottom = -1;
    };
    const auto ink = [&image](std::size_t i) {
        Ink k;
        const int left = static_cast<int>(i) * 1000 * kScale / 10, right = left + 1000 * kScale / 10;
        for (int y = 0; y < image.height(); ++y)
            for (int x = left; x < right; ++x)
                if (qGray(image.pixel(x, y)) < 128) {
                    if (k.top < 0) k.top = y;
                    k.bottom = y;
                    break;
                }
        return k;
    };
    const Ink capital = ink(0);
    ASSERT_GE(capital.top, 0);
    const int cap_height = capital.bottom - capital.top;
    ASSERT_GT(cap_height, 60);
    for (std::size_t i = 1; i < glyphs.size(); ++i) {
        SCOPED_TRACE(glyphs.substr(i, 1));
        const Ink digit = ink(i);
        ASSERT_GE(digit.top, 0);
        // Old-style figures are about two thirds of this, or hang a third below the baseline.
        EXPECT_GE(digit.bottom - digit.top, cap_height * 9 / 10);
        EXPECT_LE(digit.bottom - digit.top, cap_height * 11 / 10);
        EXPECT_LE(std::abs(digit.bottom - capital.bottom), cap_height / 8);
    }
}

// A smaller size of a face, as a text made to fit its row is drawn, stands on
// the baseline it is given: its capital ends where the full size's does, in
// proportion to its height.
TEST(PagePainter, ASmallerSizeStandsOnTheSameBaseline) {
    ensure_gui_application();
    Page page;
    page.width = 2000;
    page.height = 1000;
    constexpr int kBaseline = 600;
    const std::int16_t heights[] = {-111, -84};
    for (std::size_t i = 0; i < 2; ++i) {
        FontSpec font = FontSpec::make("Arial", 8, true);
        font.height = heights[i];
        const std::int16_t adv[] = {metrics_for(font).advance[static_cast<unsigned char>('H')]};
        page.text(static_cast<int>(i) * 1000 + 300, kBaseline, page.font(font), "H", adv, nullptr);
    }
    constexpr int kScale = 12;  // pixels per 10 units
    QImage image(page.width * kScale / 10, page.height * kScale / 10, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        paint_page(page, painter, QRectF(0, 0, image.width(), image.height()));
    }
    int top[2] = {-1, -1}, bottom[2] = {-1, -1};
    for (int i = 0; i < 2; ++i)
        for (int y = 0; y < image.height(); ++y)
            for (int x = i * image.width() / 2; x < (i + 1) * image.width() / 2; ++x)
                if (qGray(image.pixel(x, y)) < 128) {
                    if (top[i] < 0) top[i] = y;
                    bottom[i] = y;
                    break;
                }
    ASSERT_GE(top[0], 0);
    ASSERT_GE(top[1], 0);
    EXPECT_LE(std::abs(bottom[0] - bottom[1]), 1);
    EXPECT_NEAR(kBaseline * kScale / 10, bottom[0], 2);
    const double ratio = static_cast<double>(bottom[1] - top[1]) / (bottom[0] - top[0]);
    EXPECT_NEAR(ratio, 84.0 / 111.0, 0.05);
}

// An underline runs under the whole text, its blanks included, as GDI draws it.
TEST(PagePainter, UnderlinedTextIsUnderlinedFromEndToEnd) {
    Page page;
    FontSpec underlined = FontSpec::make("Arial", 10, false);
    underlined.underline = 1;
    const auto f = page.font(underlined);
    const std::int16_t advances[] = {300, 300, 300, 300, 300, 300, 300};
    page.text(1000, 1000, f, "AB   CD", advances, nullptr);
    const QImage image = painted(page);
    // Below the baseline, above the descenders' reach: only the underline is there.
    for (int x = 1000; x < 2900; x += 100) EXPECT_GT(dark_pixels(image, x, 1000, x + 100, 1060), 0) << x;
    EXPECT_EQ(dark_pixels(image, 1600, 850, 2400, 990), 0) << "the blanks draw no glyph";
}

}  // namespace
}  // namespace vta
