// SPDX-License-Identifier: Apache-2.0
#include "platform/page/dib.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstring>
#include <string>

#include "platform/device/qt_page_painter.h"

namespace vta {
namespace {

void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A DIB of every depth a metafile may carry: a palette of `colours` entries
// for the depths that have one, pixels from a pattern that reaches every
// palette index, the padding bytes of each row set, so that a decoder which
// reads them shows it.
std::shared_ptr<const Dib> sample_dib(int bpp, int w, int h, bool top_down, std::uint32_t colours) {
    const std::size_t palette = bpp <= 8 ? (colours ? colours : 1u << bpp) : 0;
    const std::size_t stride = (static_cast<std::size_t>(w) * bpp + 31) / 32 * 4;
    auto dib = std::make_shared<Dib>();
    dib->width = w;
    dib->height = h;
    dib->bytes.assign(kDibHeaderBytes + palette * 4 + stride * h, 0xA5);
    std::vector<std::uint8_t>& b = dib->bytes;
    std::fill(b.begin(), b.begin() + kDibHeaderBytes, 0);
    put32(b, 0, kDibHeaderBytes);
    put32(b, 4, static_cast<std::uint32_t>(w));
    put32(b, 8, static_cast<std::uint32_t>(top_down ? -h : h));
    b[12] = 1;
    b[14] = static_cast<std::uint8_t>(bpp);
    put32(b, 32, colours);
    for (std::size_t i = 0; i < palette; ++i) {
        b[kDibHeaderBytes + i * 4] = static_cast<std::uint8_t>(37 * i + 11);
        b[kDibHeaderBytes + i * 4 + 1] = static_cast<std::uint8_t>(91 * i + 3);
        b[kDibHeaderBytes + i * 4 + 2] = static_cast<std::uint8_t>(255 - 13 * i);
        b[kDibHeaderBytes + i * 4 + 3] = 0;
    }
    std::uint8_t* pixels = b.data() + kDibHeaderBytes + palette * 4;
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = pixels + stride * y;
        for (int x = 0; x < w; ++x) {
            const unsigned v = static_cast<unsigned>(x * 7 + y * 13);
            if (bpp <= 8) {
                const unsigned index = v % palette;
                const int bit = x * bpp;
                const int shift = 8 - bpp - bit % 8;
                row[bit / 8] = static_cast<std::uint8_t>((row[bit / 8] & ~(((1u << bpp) - 1) << shift)) | index << shift);
            } else if (bpp == 16) {
                const unsigned c = (v * 2654435761u) & 0x7FFF;
                row[x * 2] = static_cast<std::uint8_t>(c);
                row[x * 2 + 1] = static_cast<std::uint8_t>(c >> 8);
            } else {
                for (int k = 0; k < bpp / 8; ++k) row[x * (bpp / 8) + k] = static_cast<std::uint8_t>(v * (k + 3) + k * 50);
            }
        }
    }
    return dib;
}

// Every depth, both row orders, and palettes shorter than the depth allows:
// the pixels are Qt's reading of the same bitmap, the one the printer and the
// preview draw, so that a PDF shows what they show.
TEST(Dib, PixelsAreThoseThePainterDraws) {
    const struct {
        int bpp;
        std::uint32_t colours;
    } kinds[] = {{1, 0}, {4, 0}, {4, 5}, {8, 0}, {8, 17}, {16, 0}, {24, 0}, {32, 0}};
    for (const auto& k : kinds) {
        for (const bool top_down : {false, true}) {
            SCOPED_TRACE(std::to_string(k.bpp) + " bits, " + std::to_string(k.colours) + " colours" +
                         (top_down ? ", top-down" : ""));
            const auto dib = sample_dib(k.bpp, 13, 5, top_down, k.colours);
            const auto ours = dib_pixels(*dib);
            ASSERT_TRUE(ours);
            const QImage qt = qt_image(dib).convertToFormat(QImage::Format_RGB888);
            ASSERT_FALSE(qt.isNull());
            ASSERT_EQ(ours->width, qt.width());
            ASSERT_EQ(ours->height, qt.height());
            for (int y = 0; y < qt.height(); ++y)
                EXPECT_EQ(std::memcmp(&ours->rgb[static_cast<std::size_t>(y) * 13 * 3], qt.constScanLine(y), 13 * 3), 0)
                    << "row " << y;
        }
    }
}

TEST(Dib, MadeFromRowsReadsBackTheSamePixels) {
    const std::uint8_t bgr[2 * 3 * 2] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const auto dib = make_dib(2, 2, bgr, 6);
    const auto back = dib_pixels(*dib);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->rgb, (std::vector<std::uint8_t>{3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10}));
}

// What no PDF can show from: a header cut short, pixels fewer than it says,
// a compression, a depth or a palette that cannot be.
TEST(Dib, RefusesWhatItCannotRead) {
    const auto good = sample_dib(24, 4, 3, false, 0);
    const struct {
        const char* what;
        std::size_t at;  // a byte of the header changed, or the size when npos
        std::uint32_t value;
    } faults[] = {
        {"a header cut short", std::string::npos, 20},
        {"pixels cut short", std::string::npos, static_cast<std::uint32_t>(good->bytes.size() - 1)},
        {"RLE compression", 16, 1},
        {"twelve bits per pixel", 14, 12},
        {"a width of zero", 4, 0},
        {"a palette larger than the depth", 32, 300},
    };
    for (const auto& f : faults) {
        SCOPED_TRACE(f.what);
        auto dib = std::make_shared<Dib>(*good);
        if (f.at == std::string::npos) {
            dib->bytes.resize(f.value);
        } else if (f.at == 32) {
            dib = std::make_shared<Dib>(*sample_dib(8, 4, 3, false, 0));
            put32(dib->bytes, f.at, f.value);
        } else if (f.at == 14) {
            dib->bytes[14] = static_cast<std::uint8_t>(f.value);
        } else {
            put32(dib->bytes, f.at, f.value);
        }
        EXPECT_FALSE(dib_pixels(*dib));
    }
}

}  // namespace
}  // namespace vta
