// A run killed where nothing can clean up after it (SIGKILL, a power cut, the
// out-of-memory killer): what a reader of the export may rely on afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/company_db.h"
#include "tests/support/file_faults.h"
#include "tests/support/pages.h"
#include "tests/support/test_env.h"

namespace vta {
namespace {

namespace fs = std::filesystem;
using test::CompanyDb;
using test::quoted;
using test::run_process;

bool strace_found() { return run_process("command -v strace >/dev/null").status == 0; }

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
    if (!strace_found()) GTEST_SKIP() << "strace is not installed (scripts/setup installs it)";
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
        const auto r = run_to(out, "3 2 1", strace + "env ");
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

}  // namespace
}  // namespace vta
