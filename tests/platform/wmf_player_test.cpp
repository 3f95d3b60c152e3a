// SPDX-License-Identifier: Apache-2.0
#include "platform/wmf/wmf_player.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/page/font_metrics.h"
#include "platform/wmf/wmf_writer.h"
#include "tests/platform/wmf_sample.h"
#include "tests/support/test_env.h"

namespace vta {
namespace {

using test::le16;
using test::records_of;

std::vector<std::uint8_t> written(const Page& page) {
    std::vector<std::uint8_t> out;
    write_wmf(page, out);
    return out;
}

std::size_t first_record(const std::vector<std::uint8_t>& b, std::uint16_t function) {
    for (const auto& r : records_of(b))
        if (r.function == function) return r.at;
    ADD_FAILURE() << "no record " << function;
    return 0;
}

TEST(WmfPlayer, RoundTripKeepsEveryOperation) {
    const Page page = test::sample_page();
    const auto bytes = written(page);
    Page back;
    const auto read = read_wmf(bytes, back);
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_EQ(dump(back), dump(page));
    EXPECT_EQ(back.width, 8500);
    EXPECT_EQ(back.height, 11000);

    // Advances come back as given, or as the writer measured them.
    std::size_t t = 0;
    for (std::size_t i = 0; i < page.ops.size(); ++i) {
        const auto* in = std::get_if<TextOp>(&page.ops[i]);
        if (!in) continue;
        const auto& out = std::get<TextOp>(back.ops[i]);
        const auto got = back.dx_of(out);
        ASSERT_EQ(got.size(), in->text_len) << i;
        const auto given = page.dx_of(*in);
        const FontMetrics& m = metrics_for(page.fonts[in->font]);
        for (std::size_t k = 0; k < got.size(); ++k) {
            const std::int16_t want = given.empty() ? m.advance[static_cast<unsigned char>(page.text_of(*in)[k])]
                                                    : given[k];
            EXPECT_EQ(got[k], want) << i << ' ' << k;
        }
        ++t;
    }
    EXPECT_EQ(t, 6u);
    const auto& im_in = std::get<ImageOp>(page.ops[7]);
    const auto& im_out = std::get<ImageOp>(back.ops[7]);
    EXPECT_EQ(im_out.dib->bytes, im_in.dib->bytes);

    // The player reads into a page that held something else before.
    ASSERT_TRUE(read_wmf(bytes, back));
    EXPECT_EQ(dump(back), dump(page));
}

TEST(WmfPlayer, EmptyAndLandscapePages) {
    Page page;
    page.width = 11000;
    page.height = 8500;
    Page back;
    const auto read = read_wmf(written(page), back);
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_EQ(dump(back), "page 11000x8500\n");
}

// Other writers place text by its top or its right end; the page keeps the
// left end on the baseline.
TEST(WmfPlayer, ConvertsTextAlignmentToLeftBaseline) {
    Page page;
    const FontSpec arial = FontSpec::make("Arial", 10, false);
    const std::int16_t advances[] = {50, 60, 70};
    page.text(3000, 2000, page.font(arial), "abc", advances, nullptr);
    auto bytes = written(page);
    const std::size_t align_at = first_record(bytes, 0x012E);
    const FontMetrics& m = metrics_for(arial);
    struct Case {
        std::uint16_t align;
        int x, y;
    } cases[] = {
        {24, 3000, 2000},                  // TA_BASELINE
        {26, 3000 - 180, 2000},            // TA_RIGHT | TA_BASELINE
        {30, 3000 - 90, 2000},             // TA_CENTER | TA_BASELINE
        {0, 3000, 2000 + m.ascent},        // TA_TOP
        {8, 3000, 2000 - m.descent},       // TA_BOTTOM
    };
    for (const Case& c : cases) {
        bytes[align_at + 6] = static_cast<std::uint8_t>(c.align);
        Page back;
        const auto read = read_wmf(bytes, back);
        ASSERT_TRUE(read) << read.error().message;
        const auto& t = std::get<TextOp>(back.ops.at(0));
        EXPECT_EQ(t.x, c.x) << c.align;
        EXPECT_EQ(t.y, c.y) << c.align;
    }
    EXPECT_GT(m.ascent, 0);
}

TEST(WmfPlayer, RejectsMalformedFilesWithAReason) {
    const auto good = written(test::sample_page());
    const auto records = records_of(good);
    const std::size_t text_at = first_record(good, 0x0A32);
    const std::size_t select_at = first_record(good, 0x012D);
    const auto put16 = [](std::vector<std::uint8_t>& b, std::size_t at, std::uint16_t v) {
        b[at] = static_cast<std::uint8_t>(v);
        b[at + 1] = static_cast<std::uint8_t>(v >> 8);
    };
    struct Case {
        const char* name;
        void (*mutate)(std::vector<std::uint8_t>&, std::size_t text_at, std::size_t select_at,
                       decltype(put16)&);
        const char* reason;
    } cases[] = {
        {"bad key", [](auto& b, auto, auto, auto&) { b[0] = 0; }, "clave"},
        {"header size past the end", [](auto& b, auto, auto, auto& p) { p(b, 28, 0xFFFF); }, "excede el archivo"},
        {"record size 0", [](auto& b, auto t, auto, auto& p) { p(b, t, 0); p(b, t + 2, 0); }, "menor que 3"},
        {"record size 2", [](auto& b, auto t, auto, auto& p) { p(b, t, 2); }, "menor que 3"},
        {"record past the end", [](auto& b, auto t, auto, auto& p) { p(b, t + 2, 0x10); }, "excede el archivo"},
        {"text count past the record", [](auto& b, auto t, auto, auto& p) { p(b, t + 10, 2000); },
         "excede el registro"},
        {"negative text count", [](auto& b, auto t, auto, auto& p) { p(b, t + 10, 0xFFFF); }, "negativa"},
        {"object index out of range", [](auto& b, auto, auto s, auto& p) { p(b, s + 6, 40); }, "fuera"},
        {"too few objects declared", [](auto& b, auto, auto, auto& p) { p(b, 32, 1); }, "llena"},
        {"no EOF",
         [](auto& b, auto, auto, auto& p) {
             b.resize(b.size() - 6);
             p(b, 28, static_cast<std::uint16_t>((b.size() - 22) / 2));
         },
         "EOF"},
        // The rest of the page would go unseen: a record that became the end
        // leaves the page shorter than its header says.
        {"EOF before the end", [](auto& b, auto t, auto, auto& p) { p(b, t + 4, 0); }, "EOF"},
    };
    for (const Case& c : cases) {
        auto bytes = good;
        c.mutate(bytes, text_at, select_at, put16);
        Page back;
        back.line(1, 2, 3, 4);
        const auto read = read_wmf(bytes, back);
        ASSERT_FALSE(read) << c.name;
        EXPECT_NE(read.error().message.find(c.reason), std::string::npos) << c.name << ": " << read.error().message;
        EXPECT_TRUE(back.ops.empty()) << c.name;
    }
    EXPECT_GT(records.size(), 20u);
}

TEST(WmfPlayer, EveryTruncationIsRejected) {
    const auto good = written(test::sample_page());
    for (std::size_t n = 0; n < good.size(); ++n) {
        Page back;
        const auto read = read_wmf(std::span(good.data(), n), back);
        ASSERT_FALSE(read) << n;
        EXPECT_FALSE(read.error().message.empty()) << n;
    }
}

// Corrupted bytes must never make the player read outside the buffer (run
// under the sanitizers); whatever it accepts must still be a usable page.
TEST(WmfPlayer, SurvivesRandomByteFlips) {
    const auto good = written(test::sample_page());
    std::mt19937 random(51);
    std::uniform_int_distribution<std::size_t> where(0, good.size() - 1);
    std::uniform_int_distribution<int> flips(1, 4), value(0, 255);
    int rejected = 0;
    for (int round = 0; round < 3000; ++round) {
        auto bytes = good;
        for (int i = flips(random); i > 0; --i) bytes[where(random)] = static_cast<std::uint8_t>(value(random));
        Page back;
        if (const auto read = read_wmf(bytes, back)) {
            const std::string d = dump(back);
            EXPECT_FALSE(d.empty());
        } else {
            EXPECT_FALSE(read.error().message.empty());
            ++rejected;
        }
    }
    EXPECT_GT(rejected, 0);
}

TEST(WmfPlayer, FileVariant) {
    test::TempDir dir;
    const Page page = test::sample_page();
    ASSERT_TRUE(write_wmf_file(page, (dir / "p.wmf").string()));
    Page back;
    const auto read = read_wmf_file((dir / "p.wmf").string(), back);
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_EQ(dump(back), dump(page));
    const auto missing = read_wmf_file((dir / "missing.wmf").string(), back);
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().message.find("No se puede abrir"), std::string::npos) << missing.error().message;
    EXPECT_EQ(missing.error().subject, (dir / "missing.wmf").string());
    // The name comes in Windows-1252 (0xF1 is ñ) and goes out in the UTF-8 of the message.
    const auto accented = read_wmf_file(dir.path().string() + "/a\xF1o.wmf", back);
    ASSERT_FALSE(accented);
    EXPECT_NE(accented.error().message.find("/a\xC3\xB1o.wmf."), std::string::npos) << accented.error().message;
    EXPECT_FALSE(write_wmf_file(page, (dir / "no" / "such" / "p.wmf").string()));
}

}  // namespace
}  // namespace vta
