// SPDX-License-Identifier: Apache-2.0
#include "platform/page/image.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/test_env.h"

namespace vta {
namespace {

std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// Top half red, bottom half blue, the top-left pixel transparent when alpha is there.
QImage two_colour(int w, int h, QImage::Format format) {
    QImage image(w, h, format);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixelColor(x, y, y < h / 2 ? QColor(255, 0, 0) : QColor(0, 0, 255));
    if (image.hasAlphaChannel()) image.setPixelColor(0, 0, QColor(0, 0, 0, 0));
    return image;
}

TEST(Image, DecodesEachFormatIntoABottomUpDib) {
    test::TempDir dir;
    const struct {
        const char* file;
        QImage::Format format;
    } cases[] = {{"logo.bmp", QImage::Format_RGB32}, {"logo.png", QImage::Format_ARGB32}, {"logo.jpg", QImage::Format_RGB32}};
    for (const auto& c : cases) {
        const std::string path = (dir / c.file).string();
        ASSERT_TRUE(two_colour(45, 24, c.format).save(QString::fromStdString(path))) << c.file;
        const auto loaded = load_dib(path, 1000, 1000);
        ASSERT_TRUE(loaded) << c.file << ": " << loaded.error().message;
        const auto& dib = *loaded;
        ASSERT_TRUE(dib) << c.file;
        EXPECT_EQ(dib->width, 45);
        EXPECT_EQ(dib->height, 24);
        const auto& b = dib->bytes;
        ASSERT_EQ(b.size(), 40u + 136 * 24) << c.file;
        EXPECT_EQ(le32(b, 0), 40u);
        EXPECT_EQ(le32(b, 8), 24u);   // positive height: bottom-up
        EXPECT_EQ(b[14], 24);         // bits per pixel
        EXPECT_EQ(le32(b, 16), 0u);   // BI_RGB
        EXPECT_EQ(le32(b, 20), 136u * 24);
        // First stored row is the bottom one (blue), the last the top one (red); B, G, R order.
        const std::size_t bottom = 40 + 136 * 0 + 3 * 20, top = 40 + 136 * 23 + 3 * 20;
        EXPECT_GT(b[bottom], 200) << c.file;
        EXPECT_LT(b[bottom + 2], 60) << c.file;
        EXPECT_GT(b[top + 2], 200) << c.file;
        EXPECT_LT(b[top], 60) << c.file;
        if (c.format == QImage::Format_ARGB32) {
            // The transparent top-left pixel is on white.
            const std::size_t corner = 40 + 136 * 23;
            EXPECT_EQ(b[corner], 255);
            EXPECT_EQ(b[corner + 1], 255);
            EXPECT_EQ(b[corner + 2], 255);
        }
    }
}

TEST(Image, ShrinksToTheBoundsKeepingProportions) {
    test::TempDir dir;
    const std::string path = (dir / "big.png").string();
    ASSERT_TRUE(two_colour(400, 200, QImage::Format_RGB32).save(QString::fromStdString(path)));
    const struct {
        int max_w, max_h, w, h;
    } cases[] = {{100, 100, 100, 50}, {1000, 40, 80, 40}, {0, 0, 400, 200}, {400, 200, 400, 200}};
    for (const auto& c : cases) {
        const auto loaded = load_dib(path, c.max_w, c.max_h);
        ASSERT_TRUE(loaded) << loaded.error().message;
        const auto& dib = *loaded;
        EXPECT_EQ(dib->width, c.w) << c.max_w << 'x' << c.max_h;
        EXPECT_EQ(dib->height, c.h) << c.max_w << 'x' << c.max_h;
        EXPECT_EQ(dib->bytes.size(), 40 + (static_cast<std::size_t>(c.w) * 3 + 3) / 4 * 4 * c.h);
    }
}

// A picture decoded once is taken from the user's cache folder on later
// runs: the very pixels, and only for the very bytes and bounds.
TEST(Image, KeptPixelsAreTheDecodedOnes) {
    test::TempDir dir;
    ASSERT_EQ(::setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1), 0);
    const std::string logo = (test::source_dir() / "data" / "logo.png").string();
    const auto decoded = load_dib(logo, 300, 120);
    ASSERT_TRUE(decoded) << decoded.error().message;
    std::vector<std::filesystem::path> kept;
    for (const auto& e : std::filesystem::directory_iterator(dir / "cache" / "vta51")) kept.push_back(e.path());
    ASSERT_EQ(kept.size(), 1u);
    const auto again = load_dib(logo, 300, 120);
    ASSERT_TRUE(again);
    EXPECT_EQ((*again)->bytes, (*decoded)->bytes);
    EXPECT_EQ((*again)->width, (*decoded)->width);

    // Other pixels for another picture of the same size, whose file differs in one pixel.
    const std::string other = (dir / "other.png").string();
    QImage image(QString::fromStdString(logo));
    image.setPixelColor(0, 0, QColor(1, 2, 3));
    ASSERT_TRUE(image.save(QString::fromStdString(other)));
    const auto changed = load_dib(other, 300, 120);
    ASSERT_TRUE(changed);
    EXPECT_NE((*changed)->bytes, (*decoded)->bytes);

    // A kept file with a pixel changed is not believed.
    std::string bytes = test::read_file(kept[0]);
    bytes[bytes.size() - 100] = static_cast<char>(bytes[bytes.size() - 100] ^ 0x01);
    std::ofstream(kept[0], std::ios::binary) << bytes;
    const auto after = load_dib(logo, 300, 120);
    ASSERT_TRUE(after);
    EXPECT_EQ((*after)->bytes, (*decoded)->bytes);
    ::unsetenv("XDG_CACHE_HOME");
}

// Nothing but a regular file of a logo's size is read: a FIFO would wait for
// a writer for ever, /dev/zero never ends, and a file of gigabytes (sparse
// here, so it takes no disk) would be read whole before decoding.
TEST(Image, FilesThatAreNoPictureGiveNothingAndSayWhy) {
    test::TempDir dir;
    std::ofstream(dir / "not.png") << "this is not a picture";
    const std::string fifo = (dir / "logo.fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A real picture, made larger than a logo may be by what follows it.
    const std::string padded = (dir / "padded.png").string();
    ASSERT_TRUE(two_colour(45, 24, QImage::Format_RGB32).save(QString::fromStdString(padded)));
    std::filesystem::resize_file(padded, kLargestPictureFile + 1);
    const std::string huge = (dir / "huge.png").string();
    std::ofstream(huge).close();
    std::filesystem::resize_file(huge, 8LL << 30);
    const struct {
        std::string path, why;
    } cases[] = {
        {(dir / "not.png").string(), "no es una imagen BMP, PNG ni JPEG que se pueda leer"},
        {(dir / "missing.bmp").string(), "no existe"},
        {dir.path().string(), "es una carpeta, no un archivo"},
        {fifo, "es una tubería (FIFO), no un archivo"},
        {"/dev/zero", "es un dispositivo, no un archivo"},
        {padded, "tiene más de 32 MB, más de lo que ocupa un logotipo"},
        {huge, "tiene más de 32 MB, más de lo que ocupa un logotipo"},
    };
    for (const auto& c : cases) {
        const auto loaded = load_dib(c.path, 100, 100);
        ASSERT_FALSE(loaded) << c.path;
        EXPECT_EQ(loaded.error().message, "el archivo de imagen «" + c.path + "» " + c.why + ".");
        EXPECT_EQ(loaded.error().subject, c.path);
    }
}

}  // namespace
}  // namespace vta
