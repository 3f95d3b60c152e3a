// SPDX-License-Identifier: Apache-2.0
#include "platform/wmf/wmf_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "platform/page/font_metrics.h"
#include "tests/platform/wmf_sample.h"
#include "tests/support/test_env.h"

namespace vta {
namespace {

using test::le16;
using test::le32;

TEST(WmfWriter, PlaceableHeaderMatchesTheKnownVector) {
    Page page;
    std::vector<std::uint8_t> out;
    write_wmf(page, out);
    const std::vector<std::uint8_t> expected = {0xd7, 0xcd, 0xc6, 0x9a, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x34,
                                                0x21, 0xf8, 0x2a, 0xe8, 0x03, 0x00, 0x00, 0x00, 0x00, 0x35, 0x5f};
    ASSERT_GE(out.size(), expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), out.begin()));
}

TEST(WmfWriter, LandscapeBoxAndWindow) {
    Page page;
    page.width = 11000;
    page.height = 8500;
    std::vector<std::uint8_t> out;
    write_wmf(page, out);
    EXPECT_EQ(le16(out, 10), 11000);
    EXPECT_EQ(le16(out, 12), 8500);
    std::uint16_t checksum = 0;
    for (std::size_t i = 0; i < 20; i += 2) checksum ^= le16(out, i);
    EXPECT_EQ(le16(out, 20), checksum);
    bool window_seen = false;
    for (const auto& r : test::records_of(out))
        if (r.function == 0x020C) {
            window_seen = true;
            EXPECT_EQ(le16(out, r.at + 6), 8500);   // height first
            EXPECT_EQ(le16(out, r.at + 8), 11000);
        }
    EXPECT_TRUE(window_seen);
}

// Walks the records independently of the player: sizes, object table and
// the order in which fonts are switched.
TEST(WmfWriter, HeaderCountsAndObjectTableAreExact) {
    const Page page = test::sample_page();
    std::vector<std::uint8_t> out;
    write_wmf(page, out);

    EXPECT_EQ(le16(out, 22), 1);        // memory metafile
    EXPECT_EQ(le16(out, 24), 9);        // header words
    EXPECT_EQ(le16(out, 26), 0x0300);   // version with DIBs
    EXPECT_EQ(le32(out, 28), (out.size() - 22) / 2);
    EXPECT_EQ(le16(out, 38), 0);        // members

    const auto records = test::records_of(out);
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back().function, 0);
    EXPECT_EQ(records.back().words, 3u);
    EXPECT_EQ(records.back().at + 6, out.size());

    std::uint32_t max_record = 0;
    std::vector<bool> slots;
    std::size_t high = 0;
    int selected_font = -1;
    std::map<std::uint16_t, int> count;
    std::map<int, bool> is_font;
    std::size_t cleanup_from = records.size() - 1;
    while (cleanup_from > 0 && records[cleanup_from - 1].function == 0x01F0) --cleanup_from;
    for (const auto& r : records) {
        max_record = std::max(max_record, r.words);
        ++count[r.function];
        const bool creates = r.function == 0x02FA || r.function == 0x02FB || r.function == 0x02FC;
        if (creates) {
            std::size_t i = 0;
            while (i < slots.size() && slots[i]) ++i;
            if (i == slots.size()) slots.push_back(false);
            slots[i] = true;
            high = std::max(high, i + 1);
            is_font[static_cast<int>(i)] = r.function == 0x02FB;
        } else if (r.function == 0x012D) {
            const std::uint16_t i = le16(out, r.at + 6);
            ASSERT_LT(i, slots.size());
            ASSERT_TRUE(slots[i]);
            if (is_font[i]) selected_font = i;
        } else if (r.function == 0x01F0) {
            const std::uint16_t i = le16(out, r.at + 6);
            ASSERT_LT(i, slots.size());
            ASSERT_TRUE(slots[i]);
            // A font in use is deleted only in the clean-up before EOF.
            if (i == selected_font) {
                EXPECT_GE(&r - records.data(), static_cast<long>(cleanup_from));
            }
            slots[i] = false;
        }
    }
    EXPECT_EQ(le16(out, 32), high);
    EXPECT_EQ(le32(out, 34), max_record);
    EXPECT_TRUE(std::none_of(slots.begin(), slots.end(), [](bool b) { return b; })) << "objects left undeleted";

    // Fonts go Arial bold, Garamond, Garamond, Arial red, Arial bold, Garamond: five font objects.
    EXPECT_EQ(count[0x02FB], 5);
    EXPECT_EQ(count[0x0A32], 6);
    EXPECT_EQ(count[0x0214], 2);
    EXPECT_EQ(count[0x0213], 2);
    EXPECT_EQ(count[0x0F43], 1);
    EXPECT_EQ(count[0x012E], 1);
    // Black at the start, red, black again.
    EXPECT_EQ(count[0x0209], 3);
    // The image record: 14 words of parameters and header plus the DIB.
    const std::size_t dib_bytes = 40 + 136 * 24;
    for (const auto& r : records)
        if (r.function == 0x0F43) {
            EXPECT_EQ(r.words, 14 + dib_bytes / 2);
        }
    EXPECT_EQ(max_record, 14 + dib_bytes / 2);

    // The opening sequence the readers rely on.
    const std::uint16_t opening[] = {0x0103, 0x020B, 0x020C, 0x0102, 0x0209, 0x02FA, 0x012D, 0x02FC, 0x012D, 0x041B};
    for (std::size_t i = 0; i < std::size(opening); ++i) EXPECT_EQ(records[i].function, opening[i]) << i;
    EXPECT_EQ(le16(out, records[0].at + 6), 8);      // MM_ANISOTROPIC
    EXPECT_EQ(le16(out, records[3].at + 6), 1);      // transparent
    EXPECT_EQ(le16(out, records[5].at + 6), 5);      // null pen for the page rectangle
}

}  // namespace
}  // namespace vta
