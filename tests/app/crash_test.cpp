// SPDX-License-Identifier: Apache-2.0
// A run killed where nothing can clean up after it (SIGKILL, a power cut, the
// out-of-memory killer): what a reader of the export may rely on afterwards.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/company_db.h"
#include "tests/support/created_files.h"
#include "tests/support/file_faults.h"
#include "tests/support/pages.h"
#include "tests/support/test_env.h"

namespace vta {
namespace {

namespace fs = std::filesystem;
using test::CompanyDb;
using test::quoted;
using test::run_process;

// The page names a list file gives, after its first line.
std::vector<std::string> listed(const fs::path& list) {
    std::istringstream lines(test::read_file(list));
    std::vector<std::string> names;
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line)) names.push_back(fs::path(line.substr(0, line.size() - 1)).filename().string());
    return names;
}

// A MetaFile export over an earlier one, killed at each of its renames in
// turn: under a list stand only the pages of that list's run. The earlier run
// printed four invoices, the later one three, backwards, so that the list
// tells its run and a page its invoice.
TEST(Crash, AnExportKilledAtAnyRenameLeavesNoListOverPagesOfAnotherRun) {
    if (!test::strace_found()) GTEST_SKIP() << "strace is not installed (scripts/setup installs it)";
    CompanyDb db;
    test::add_many_invoices(db, 4);
    const fs::path reference = db.dir / "referencia";
    const fs::path out = db.dir / "salida";
    const auto run_to = [&](const fs::path& folder, const std::string& invoices, const std::string& before) {
        return run_process(before + test::vta51("imprimir --bd " + quoted(db.path()) +
                                                " --sin-ventanas --destino MetaFile --archivo " +
                                                quoted((folder / "fac").string()) + " " + invoices));
    };
    // The pages each run writes, by name.
    std::map<std::string, std::string> earlier, later;
    for (auto [pages, invoices] : {std::pair{&earlier, "1 2 3 4"}, std::pair{&later, "3 2 1"}}) {
        fs::remove_all(reference);
        fs::create_directory(reference);
        ASSERT_EQ(run_to(reference, invoices, "").status, 0);
        *pages = test::files_of(reference);
        pages->erase("fac.wkr");
    }
    ASSERT_NE(earlier.at("fac001.wmf"), later.at("fac001.wmf"));

    bool completed = false;
    for (int kill_at = 1; !completed && kill_at < 20; ++kill_at) {
        SCOPED_TRACE("killed at rename " + std::to_string(kill_at));
        fs::remove_all(out);
        fs::create_directory(out);
        ASSERT_EQ(run_to(out, "1 2 3 4", "").status, 0);
        const std::string strace = "strace -f -qq -o /dev/null -e trace=rename,renameat,renameat2 "
                                   "-e inject=rename,renameat,renameat2:signal=KILL:when=" + std::to_string(kill_at) + " ";
        // LeakSanitizer stops the process at its end through ptrace, which strace already holds.
        const auto r = run_to(out, "3 2 1", strace + "env ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" ");
        completed = r.status == 0;
        const fs::path list = out / "fac.wkr";
        if (!fs::exists(list)) continue;
        const std::vector<std::string> names = listed(list);
        ASSERT_TRUE(names.size() == 4 || names.size() == 3) << names.size();
        const auto& run_pages = names.size() == 4 ? earlier : later;
        for (const std::string& name : names) {
            ASSERT_TRUE(fs::exists(out / name)) << name;
            EXPECT_TRUE(test::read_file(out / name) == run_pages.at(name))
                << name << " is not of the run of the list of " << names.size() << " pages";
        }
    }
    EXPECT_TRUE(completed) << "the export never ran to its end";
}

// Every name in a folder that begins with a dot.
std::set<std::string> hidden_names(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().starts_with('.')) names.insert(e.path().filename().string());
    return names;
}

std::set<std::string> page_folders(const fs::path& tmpdir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(tmpdir))
        if (e.is_directory() && e.path().filename().string().starts_with("vta51-")) names.insert(e.path().filename().string());
    return names;
}

// Room for the window lines and a few progress lines of a 3000-invoice run:
// the run waits to write the next one some way into its batch.
constexpr std::size_t kProgressRoom = 200;

// A run killed in the middle of an export leaves its temporaries beside the
// outputs and its page folder in $TMPDIR; the next run removes them, and
// leaves alone a live run's and everything that is no run's.
TEST(Crash, TheLeftoversOfAKilledRunGoWithTheNextRunAndALiveRunsStay) {
    CompanyDb db;
    test::add_many_invoices(db, 3000);
    test::TempDir out, pages;
    // What is no run's, though it looks alike: a file of the temporaries' shape
    // and a folder of the pages' name with a file of the person's own.
    std::ofstream(out / ".notas.deadbeef") << "mías";
    fs::create_directory(pages / "vta51-Abc123");
    std::ofstream(pages / "vta51-Abc123" / "mio.txt") << "mío";
    const std::set<std::string> not_a_runs = {".notas.deadbeef"};
    const auto export_run = [&](const std::string& base, const std::string& invoices) {
        return "TMPDIR=" + quoted(pages.path().string()) + " " +
               test::vta51("imprimir --bd " + quoted(db.path()) + " --sin-ventanas --destino MetaFile --archivo " +
                           quoted((out / base).string()) + " " + invoices);
    };

    std::set<std::string> killed_left;
    {
        test::HeldProcess killed(export_run("fac", "--todas"), kProgressRoom);
        killed.wait_until_blocked();
        killed.signal(SIGKILL);
        EXPECT_EQ(killed.finish(), -SIGKILL);
        killed_left = hidden_names(out.path());
    }
    ASSERT_GT(killed_left.size(), not_a_runs.size() + 1) << "the killed run left no temporaries to take away";
    ASSERT_EQ(page_folders(pages.path()).size(), 2u) << testing::PrintToString(page_folders(pages.path()));

    test::HeldProcess live(export_run("otra", "--todas"), kProgressRoom);
    live.wait_until_blocked();
    const std::set<std::string> live_made = hidden_names(out.path());
    for (const std::string& name : killed_left)
        if (!not_a_runs.contains(name)) {
            EXPECT_FALSE(live_made.contains(name)) << name << " of the killed run stays";
        }
    const std::set<std::string> live_folders = page_folders(pages.path());
    ASSERT_EQ(live_folders.size(), 2u) << "the killed run's page folder stays, or the live run has none";

    // A run while the other lives takes nothing of it.
    const auto r = run_process(export_run("una", "1"));
    EXPECT_EQ(r.status, 0) << r.err;
    // The live run's writers may go on making its temporaries meanwhile.
    const std::set<std::string> after = hidden_names(out.path());
    for (const std::string& name : live_made) EXPECT_TRUE(after.contains(name)) << name << " of the live run went";
    EXPECT_EQ(page_folders(pages.path()), live_folders);

    EXPECT_EQ(live.finish(), 0) << live.err();
    EXPECT_EQ(hidden_names(out.path()), not_a_runs);
    EXPECT_EQ(page_folders(pages.path()), std::set<std::string>{"vta51-Abc123"});
    EXPECT_EQ(test::read_file(pages / "vta51-Abc123" / "mio.txt"), "mío");
    EXPECT_EQ(listed(out / "otra.wkr").size(), 3000u);
}

}  // namespace
}  // namespace vta
