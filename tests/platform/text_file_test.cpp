// SPDX-License-Identifier: Apache-2.0
#include "platform/files/text_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <vector>

#include "tests/support/test_env.h"

namespace vta {
namespace {

using Access = TextFile::Access;

void write_bytes(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

TEST(TextFile, AddWritesClippedLinesWithCrLf) {
    test::TempDir dir;
    TextFile f;
    f.set_name((dir / "list.wkr").string());
    ASSERT_EQ(f.create(), 0);
    ASSERT_EQ(f.open(Access::read_write_deny_write), 0);
    f.ASC4_STRING = "  first line  ";
    EXPECT_EQ(f.add(), 0);
    f.ASC4_STRING = "";
    EXPECT_EQ(f.add(), 0);
    // A full record: 255 bytes, the last one not a blank.
    const std::string full = std::string(254, 'x') + "y";
    f.ASC4_STRING = full;
    EXPECT_EQ(f.add(), 0);
    EXPECT_EQ(f.size(), static_cast<std::int64_t>(14 + 2 + 257));
    EXPECT_EQ(f.close(), 0);
    EXPECT_EQ(test::read_file(dir / "list.wkr"), "  first line\r\n\r\n" + full + "\r\n");
}

TEST(TextFile, AddAppendsToWhatTheFileHolds) {
    test::TempDir dir;
    write_bytes(dir / "a.txt", "kept\r\n");
    TextFile f;
    f.set_name((dir / "a.txt").string());
    ASSERT_EQ(f.open(Access::read_write_deny_write), 0);
    f.ASC4_STRING = "new";
    EXPECT_EQ(f.add(), 0);
    f.close();
    EXPECT_EQ(test::read_file(dir / "a.txt"), "kept\r\nnew\r\n");
}

TEST(TextFile, AddNeedsAnOpenReadWriteFile) {
    test::TempDir dir;
    write_bytes(dir / "a.txt", "");
    TextFile f;
    f.set_name((dir / "a.txt").string());
    f.ASC4_STRING = "x";
    EXPECT_EQ(f.add(), EBADF);
    ASSERT_EQ(f.open(Access::read_only_deny_all), 0);
    EXPECT_NE(f.add(), 0);
    f.close();
    EXPECT_EQ(test::read_file(dir / "a.txt"), "");
}

TEST(TextFile, CreateTruncatesAndLeavesTheObjectClosed) {
    test::TempDir dir;
    write_bytes(dir / "f.krt", "old contents");
    TextFile f;
    f.set_name((dir / "f.krt").string());
    EXPECT_EQ(f.create(), 0);
    EXPECT_FALSE(f.is_open());
    EXPECT_EQ(std::filesystem::file_size(dir / "f.krt"), 0u);
    ASSERT_EQ(f.open(Access::read_only_deny_all), 0);
    EXPECT_EQ(f.size(), 0);
    EXPECT_EQ(f.create(), EBUSY);
}

TEST(TextFile, OpenFailsForAMissingFileAndSizeIsThenUnknown) {
    test::TempDir dir;
    TextFile f;
    f.set_name((dir / "missing").string());
    EXPECT_EQ(f.open(Access::read_only_deny_all), ENOENT);
    EXPECT_EQ(f.open(Access::read_write_deny_write), ENOENT);
    EXPECT_FALSE(f.is_open());
    EXPECT_EQ(f.size(), -1);
    EXPECT_EQ(f.close(), EBADF);
    EXPECT_FALSE(TextFile::exists(f.name()));
}

// Every pair of the two modes conflicts, within one process as between processes.
TEST(TextFile, SharingModesDenyOtherOpeners) {
    test::TempDir dir;
    write_bytes(dir / "p.wmf", "page");
    const Access modes[] = {Access::read_only_deny_all, Access::read_write_deny_write};
    for (const Access first : modes) {
        for (const Access second : modes) {
            TextFile a, b;
            a.set_name((dir / "p.wmf").string());
            b.set_name((dir / "p.wmf").string());
            ASSERT_EQ(a.open(first), 0);
            EXPECT_EQ(b.open(second), EWOULDBLOCK);
            a.close();
            EXPECT_EQ(b.open(second), 0);
        }
    }
    TextFile holder;
    holder.set_name((dir / "p.wmf").string());
    ASSERT_EQ(holder.open(Access::read_only_deny_all), 0);
    const auto r = test::run_process("flock -n '" + (dir / "p.wmf").string() + "' true");
    EXPECT_NE(r.status, 0);
    holder.close();
    EXPECT_EQ(test::run_process("flock -n '" + (dir / "p.wmf").string() + "' true").status, 0);
}

TEST(TextFile, RemoveAndCopyWorkOnClosedFilesOnly) {
    test::TempDir dir;
    write_bytes(dir / "src", std::string("a\0b\xff", 4));
    write_bytes(dir / "dst", "longer earlier contents");
    TextFile f;
    f.set_name((dir / "src").string());
    ASSERT_EQ(f.open(Access::read_only_deny_all), 0);
    EXPECT_EQ(f.copy((dir / "dst").string()), EBUSY);
    EXPECT_EQ(f.remove(), EBUSY);
    f.close();

    EXPECT_EQ(f.copy((dir / "dst").string()), 0);
    EXPECT_EQ(test::read_file(dir / "dst"), std::string("a\0b\xff", 4));
    EXPECT_NE(f.copy((dir / "no-such-folder" / "x").string()), 0);

    EXPECT_EQ(f.remove(), 0);
    EXPECT_EQ(f.name(), (dir / "src").string());
    EXPECT_FALSE(TextFile::exists(f.name()));
    EXPECT_EQ(f.remove(), ENOENT);
    EXPECT_TRUE(TextFile::exists((dir / "dst").string()));

    f.set_name((dir / "dst").string());
    EXPECT_EQ(f.remove(), 0);
    EXPECT_FALSE(TextFile::exists((dir / "dst").string()));
}

TEST(TextFile, WindowsNamesReachTheFileSystemInUtf8CutAt254) {
    test::TempDir dir;
    // "Año" in Windows-1252 names the file a person sees as "Año".
    const std::string name = (dir / "A\xF1o.krt").string();
    TextFile f;
    f.set_name(name);
    ASSERT_EQ(f.create(), 0);
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"A\xC3\xB1o.krt"});
    EXPECT_TRUE(TextFile::exists(name));
    EXPECT_EQ(f.open(TextFile::Access::read_only_deny_all), 0);
    f.close();

    f.set_name(std::string(300, 'n'));
    EXPECT_EQ(f.name(), std::string(254, 'n'));
}

}  // namespace
}  // namespace vta
