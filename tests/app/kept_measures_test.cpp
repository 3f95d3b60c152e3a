// SPDX-License-Identifier: Apache-2.0
// The fonts' measures, the logo's pixels and compressed stream and the PDF's
// faces that a run keeps in the user's cache folder for the next: a run that
// takes them from there draws the very pages and PDF of one that measured,
// decoded, compressed and matched, a change of the fonts is measured anew, and
// a torn or foreign file there changes nothing.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>

#include "platform/files/cache_file.h"
#include "tests/support/pages.h"

namespace vta {
namespace {

namespace fs = std::filesystem;
using test::quoted;
using test::TempDir;

// The inode of every file in the cache folder, by name: a file written anew gets another.
std::map<std::string, ino_t> kept_files(const fs::path& cache) {
    std::map<std::string, ino_t> files;
    if (!fs::exists(cache / "vta51")) return files;
    for (const auto& e : fs::directory_iterator(cache / "vta51")) {
        struct stat st {};
        ::stat(e.path().c_str(), &st);
        files[e.path().filename().string()] = st.st_ino;
    }
    return files;
}

// The bytes of the file of the fonts' measures, empty when there is none.
// Its inode would not do: a file written twice may get the first one's back.
std::string measures_file(const fs::path& cache) {
    if (!fs::exists(cache / "vta51")) return {};
    for (const auto& e : fs::directory_iterator(cache / "vta51"))
        if (e.path().filename().string().starts_with("medidas-")) return test::read_file(e.path());
    return {};
}

class KeptMeasures : public ::testing::Test {
protected:
    void SetUp() override {
        // The demo company, whose pages carry the logo and both page fonts.
        const auto made = test::run_process(environment(cold_) +
                                            test::vta51("demo " + quoted((dir_ / "demo").string()) + " --sin-ventanas"));
        ASSERT_EQ(made.status, 0) << made.err;
    }

    // The environment of a run: its own cache and configuration folders.
    std::string environment(const fs::path& cache) const {
        return "XDG_CACHE_HOME=" + quoted(cache.string()) + " XDG_CONFIG_HOME=" + quoted((dir_ / "config").string()) +
               " ";
    }

    // The exported pages of a run with the cache folder given, by name, and
    // the PDF of another, without the moment it was made and its /ID.
    // launcher: what the runs are started with.
    std::map<std::string, std::string> pages(const fs::path& cache, const std::string& launcher = "") {
        const fs::path out = dir_ / ("out" + std::to_string(++runs_));
        fs::create_directories(out);
        const std::string run_on = launcher + environment(cache) + test::vta51("imprimir --bd " +
                                                                    quoted((dir_ / "demo" / "empresa.db").string()) +
                                                                    " --todas --sin-ventanas ");
        const auto exported =
            test::run_process(run_on + "--destino MetaFile --archivo " + quoted((out / "f").string()));
        EXPECT_EQ(exported.status, 0) << exported.err;
        const auto printed = test::run_process(run_on + "--pdf " + quoted((out / "f.pdf").string()));
        EXPECT_EQ(printed.status, 0) << printed.err;
        std::map<std::string, std::string> made;
        for (const auto& [name, bytes] : test::files_of(out))
            if (name.ends_with(".wmf")) made[name] = bytes;
        EXPECT_FALSE(made.empty());
        static const std::regex changing(R"(\(D:[0-9][^)]*\)|<xmp:[A-Za-z]+Date>[^<]*|/ID\s*\[[^\]]*\])");
        made["f.pdf"] = std::regex_replace(test::read_file(out / "f.pdf"), changing, "");
        return made;
    }

    const TempDir dir_;
    const fs::path cold_ = dir_ / "cold", warm_ = dir_ / "warm";
    int runs_ = 0;
};

TEST_F(KeptMeasures, AWarmRunDrawsTheColdRunsPagesAndTakesThemFromTheCache) {
    const auto measured = pages(warm_);
    const auto kept = kept_files(warm_);
    ASSERT_EQ(kept.size(), 4u);  // the measures, the logo, its PDF stream and the PDF's faces
    EXPECT_EQ(pages(warm_), measured);
    // Nothing was measured or decoded again, so nothing was written again.
    EXPECT_EQ(kept_files(warm_), kept);
}

TEST_F(KeptMeasures, AFontConfigurationThatAppearsIsMeasuredAnew) {
    const auto before = pages(warm_);
    const std::string measures = measures_file(warm_);
    // A file of the user's that fontconfig looks for and did not find before:
    // no file it read changes, and yet Arial is another face now.
    fs::create_directories(dir_ / "config" / "fontconfig");
    std::ofstream(dir_ / "config" / "fontconfig" / "fonts.conf")
        << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n<fontconfig>\n"
           "  <match target=\"pattern\"><test name=\"family\"><string>Arial</string></test>\n"
           "    <edit name=\"family\" mode=\"prepend\" binding=\"strong\"><string>DejaVu Sans</string></edit></match>\n"
           "</fontconfig>\n";
    const auto after = pages(warm_);
    EXPECT_NE(after.at("f001.wmf"), before.at("f001.wmf"));
    EXPECT_NE(after.at("f.pdf").find("DejaVuSans"), std::string::npos);
    EXPECT_EQ(after, pages(dir_ / "fresh"));
    ASSERT_FALSE(measures.empty());
    EXPECT_NE(measures_file(warm_), measures) << "the measures were not written anew";
}

TEST_F(KeptMeasures, ATornOrForeignFileInTheCacheChangesNothing) {
    const auto measured = pages(warm_);
    for (const auto& [name, inode] : kept_files(warm_)) {
        const fs::path file = warm_ / "vta51" / name;
        std::string bytes = test::read_file(file);
        ASSERT_GT(bytes.size(), 100u);
        // A byte of the measures or pixels changed, and a file cut short.
        bytes[bytes.size() - 20] = static_cast<char>(bytes[bytes.size() - 20] ^ 0x5A);
        std::ofstream(file, std::ios::binary) << bytes;
        EXPECT_EQ(pages(warm_), measured) << name;
        std::ofstream(file, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
        EXPECT_EQ(pages(warm_), measured) << name;
    }
}

// A run whose home is another account's, as under sudo, makes no cache folder
// there: the account would find a folder of someone else's in its home.
TEST_F(KeptMeasures, ARunMakesNoCacheFolderInAnotherAccountsHome) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a folder to another account";
    const fs::path home = dir_ / "home";
    fs::create_directories(home);
    ASSERT_EQ(::chown(home.c_str(), 65534, 65534), 0);
    const auto run = test::run_process("env -u XDG_CACHE_HOME HOME=" + quoted(home.string()) + " " +
                                       test::vta51("imprimir --bd " + quoted((dir_ / "demo" / "empresa.db").string()) +
                                                   " --todas --sin-ventanas --pdf " + quoted((dir_ / "a.pdf").string())));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(fs::exists(home / ".cache"));
}

// The file of the logo's pixels with its last pixels turned over and its
// check sum made right again: what a run reads back from it is drawn.
void turn_over_kept_pixels(const fs::path& cache) {
    constexpr std::size_t magic = 14, sum = sizeof(std::uint64_t);
    for (const auto& e : fs::directory_iterator(cache / "vta51")) {
        const std::string name = e.path().filename().string();
        if (!name.starts_with("imagen-") || name.starts_with("imagen-pdf-")) continue;
        const std::string bytes = test::read_file(e.path());
        ASSERT_GT(bytes.size(), magic + sum + 30000);
        std::string body = bytes.substr(magic, bytes.size() - magic - sum);
        for (std::size_t i = body.size() - 30000; i < body.size(); ++i) body[i] = static_cast<char>(~body[i]);
        const std::uint64_t h = fnv1a(body);
        std::ofstream(e.path(), std::ios::binary)
            << bytes.substr(0, magic) << body << std::string(reinterpret_cast<const char*>(&h), sizeof h);
        return;
    }
    FAIL() << "no kept pixels";
}

TEST_F(KeptMeasures, AWellSummedFileOthersCouldHaveWrittenChangesNothing) {
    const auto measured = pages(warm_);
    turn_over_kept_pixels(warm_);
    // The user's own file is taken as it is: the pages show that it is read.
    ASSERT_FALSE(pages(warm_).at("f001.wmf") == measured.at("f001.wmf"));
    for (const auto& e : fs::directory_iterator(warm_ / "vta51")) {
        // Another user's file, and one of the user's that others may write.
        if (::geteuid() == 0) ASSERT_EQ(::chown(e.path().c_str(), 65534, 65534), 0);
        else fs::permissions(e.path(), fs::perms::group_write, fs::perm_options::add);
    }
    EXPECT_TRUE(pages(warm_) == measured);
}

TEST_F(KeptMeasures, ACacheFolderOthersMayWriteIsNotRead) {
    const auto measured = pages(warm_);
    turn_over_kept_pixels(warm_);
    fs::permissions(warm_ / "vta51", fs::perms::group_write | fs::perms::others_write, fs::perm_options::add);
    EXPECT_TRUE(pages(warm_) == measured);
}

TEST_F(KeptMeasures, APipeInTheCacheIsNotWaitedFor) {
    const auto measured = pages(warm_);
    for (const auto& [name, inode] : kept_files(warm_)) {
        const fs::path file = warm_ / "vta51" / name;
        fs::remove(file);
        ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0) << name;
    }
    // A run that waited for a writer would be killed, and signals to stop do not reach a waiting open.
    EXPECT_TRUE(pages(warm_, "timeout -s KILL 60 env ") == measured);
}

}  // namespace
}  // namespace vta
