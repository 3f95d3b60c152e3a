// SPDX-License-Identifier: Apache-2.0
#include "platform/files/file_writer.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/test_env.h"

namespace vta {
namespace {

namespace fs = std::filesystem;

std::set<std::string> threads() {
    std::set<std::string> ids;
    for (const auto& e : fs::directory_iterator("/proc/self/task")) ids.insert(e.path().filename().string());
    return ids;
}

// The signals a thread holds back, from its status line "SigBlk:".
std::uint64_t blocked_signals(const std::string& thread) {
    std::ifstream status("/proc/self/task/" + thread + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigBlk:", 0) == 0) return std::stoull(line.substr(7), nullptr, 16);
    return 0;
}

// What puts text in a file's buffer.
FileWriter::Fill bytes_of(const std::string& text) {
    return [text](ByteBuffer& b) {
        if (b.capacity < text.size()) {
            b.bytes = std::make_unique<std::uint8_t[]>(text.size());
            b.capacity = text.size();
        }
        std::memcpy(b.bytes.get(), text.data(), text.size());
        b.size = text.size();
    };
}

// The writing threads live through the run's steps that hold the stopping
// signals back, so they hold them back themselves: they must reach the run's
// thread. Every file handed over is there, whole, once the writer is done.
TEST(FileWriter, HoldsTheStoppingSignalsBackAndWritesEveryFileWhole) {
    test::TempDir dir;
    // A sanitizer's own thread starts with the first thread the process makes:
    // let it start before the threads are counted.
    std::thread([] {}).join();
    const std::set<std::string> before = threads();
    for (const bool write_out : {false, true}) {
        SCOPED_TRACE(write_out ? "written out" : "left to the kernel");
        {
            FileWriter writer(write_out);
            for (int i = 0; i < 40; ++i)
                writer.write(static_cast<std::size_t>(i), (dir / ("p" + std::to_string(i))).string(),
                             bytes_of("página " + std::to_string(i) + std::string(static_cast<std::size_t>(i) * 1000, 'x')));
            std::vector<std::string> started;
            for (const std::string& t : threads())
                if (!before.count(t)) started.push_back(t);
            ASSERT_FALSE(started.empty());
            // A thread being created holds back every signal but the two it cannot;
            // wait until each runs with its own.
            const std::uint64_t creating = ~std::uint64_t{0} & ~(1ull << (SIGKILL - 1)) & ~(1ull << (SIGSTOP - 1));
            for (const std::string& thread : started) {
                std::uint64_t mask = creating;
                for (int tries = 0; tries < 500 && (mask & creating) == creating; ++tries) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                    mask = blocked_signals(thread);
                }
                for (int s : {SIGINT, SIGTERM, SIGHUP}) EXPECT_TRUE(mask >> (s - 1) & 1) << s;
                EXPECT_FALSE(mask >> (SIGUSR1 - 1) & 1);
            }
            EXPECT_TRUE(writer.wait().empty());
            EXPECT_FALSE(writer.failed());
        }
        // A joined thread may still be listed for a moment while the kernel
        // reaps it.
        std::set<std::string> after = threads();
        for (int tries = 0; tries < 500 && after != before; ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            after = threads();
        }
        EXPECT_EQ(after, before);
        for (int i = 0; i < 40; ++i)
            EXPECT_EQ(test::read_file(dir / ("p" + std::to_string(i))),
                      "página " + std::to_string(i) + std::string(static_cast<std::size_t>(i) * 1000, 'x'));
    }
}

// A file that cannot be made is told by its number and reason, once; the
// others are written, and an earlier file of the same name is emptied first.
TEST(FileWriter, TellsEachFileThatCouldNotBeWrittenByNumber) {
    test::TempDir dir;
    std::ofstream(dir / "b") << std::string(5000, 'z');
    FileWriter writer(false);
    writer.write(1, (dir / "a").string(), bytes_of("uno"));
    writer.write(2, (dir / "falta" / "b").string(), bytes_of("dos"));
    writer.write(3, (dir / "b").string(), bytes_of("tres"));
    writer.write(4, (dir / "falta" / "c").string(), bytes_of("cuatro"));
    const std::vector<FileWriter::Failure> failed = writer.wait();
    ASSERT_EQ(failed.size(), 2u);
    EXPECT_EQ(failed[0].number, 2u);
    EXPECT_EQ(failed[0].errnum, ENOENT);
    EXPECT_EQ(failed[1].number, 4u);
    EXPECT_TRUE(writer.failed());
    EXPECT_TRUE(writer.wait().empty());
    EXPECT_EQ(test::read_file(dir / "a"), "uno");
    EXPECT_EQ(test::read_file(dir / "b"), "tres");
}

}  // namespace
}  // namespace vta
