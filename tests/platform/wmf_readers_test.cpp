// SPDX-License-Identifier: Apache-2.0
// The pages as another reader sees them: libwmf's converters, run as processes.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <regex>

#include "platform/base/encoding.h"
#include "platform/wmf/wmf_writer.h"
#include "tests/platform/wmf_sample.h"
#include "tests/support/test_env.h"

namespace vta {
namespace {

struct Glyph {
    double x, y;
    std::string ch;  // UTF-8
};

// wmf2svg draws each character of a text with advances as its own element,
// placed by a translation.
std::vector<Glyph> glyphs_of(const std::string& svg) {
    static const std::regex element(
        R"re(<text x="0" y="0"[^>]*matrix\([-0-9.]+ [-0-9.]+ [-0-9.]+ [-0-9.]+ ([-0-9.]+) ([-0-9.]+)\)"\s*>([^<]*)</text>)re");
    std::vector<Glyph> out;
    for (std::sregex_iterator it(svg.begin(), svg.end(), element), end; it != end; ++it)
        out.push_back({std::stod((*it)[1]), std::stod((*it)[2]), (*it)[3]});
    return out;
}

TEST(WmfReaders, Wmf2svgPlacesTheTexts) {
    if (!std::filesystem::exists("/usr/bin/wmf2svg")) GTEST_SKIP() << "libwmf-bin is not installed";
    test::TempDir dir;
    const Page page = test::sample_page();
    ASSERT_TRUE(write_wmf_file(page, (dir / "p.wmf").string()));
    const auto r = test::run_process("wmf2svg --maxpect --maxwidth=1700 --maxheight=2200 -o " +
                                     (dir / "p.svg").string() + " " + (dir / "p.wmf").string());
    ASSERT_EQ(r.status, 0) << r.err;
    // wmf2svg copies the string bytes as they are: Windows-1252.
    const std::string svg = cp1252_to_utf8(test::read_file(dir / "p.svg"));
    const auto glyphs = glyphs_of(svg);
    ASSERT_FALSE(glyphs.empty());

    constexpr double kScale = 0.2;  // 1700 px for 8500 units
    constexpr double kTolerance = 4;
    int found = 0;
    for (const DrawOp& op : page.ops) {
        const auto* t = std::get_if<TextOp>(&op);
        if (!t) continue;
        const std::string text = cp1252_to_utf8(page.text_of(*t));
        const double x = t->x * kScale, y = t->y * kScale;
        bool seen = false;
        for (std::size_t i = 0; i < glyphs.size() && !seen; ++i) {
            if (std::abs(glyphs[i].x - x) > kTolerance || std::abs(glyphs[i].y - y) > kTolerance) continue;
            std::string spelled;
            for (std::size_t k = i; k < glyphs.size() && spelled.size() < text.size(); ++k) spelled += glyphs[k].ch;
            seen = spelled == text;
        }
        EXPECT_TRUE(seen) << text << " at " << x << ',' << y;
        found += seen;
    }
    EXPECT_EQ(found, 6);
}

bool is_png(const std::string& bytes) { return bytes.rfind("\x89PNG\r\n\x1a\n", 0) == 0; }

// libwmf refuses a file whose object count or largest record is too small, so
// a picture from wmf2gd shows that the header counts are right.
TEST(WmfReaders, Wmf2gdAcceptsTheHeaderCounts) {
    if (!std::filesystem::exists("/usr/bin/wmf2gd")) GTEST_SKIP() << "libwmf-bin is not installed";
    test::TempDir dir;
    std::vector<std::uint8_t> bytes;
    write_wmf(test::sample_page(), bytes);
    const auto convert = [&](const std::vector<std::uint8_t>& b, const std::string& name) {
        std::vector<std::uint8_t> copy = b;
        std::FILE* f = std::fopen((dir / (name + ".wmf")).c_str(), "wb");
        std::fwrite(copy.data(), 1, copy.size(), f);
        std::fclose(f);
        test::run_process("wmf2gd -t png -o " + (dir / (name + ".png")).string() + " " +
                          (dir / (name + ".wmf")).string());
        return std::filesystem::exists(dir / (name + ".png")) ? test::read_file(dir / (name + ".png")) : std::string();
    };
    EXPECT_TRUE(is_png(convert(bytes, "good")));

    auto too_few_objects = bytes;
    too_few_objects[32] = 1;
    too_few_objects[33] = 0;
    EXPECT_FALSE(is_png(convert(too_few_objects, "objects")));
}

}  // namespace
}  // namespace vta
