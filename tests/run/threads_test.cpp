// SPDX-License-Identifier: Apache-2.0
// VTA51 on several threads at once: each run has its own record buffers,
// counters, output choices, text file and outcome, and exports byte for byte
// the pages it exports when it runs alone. The test command runs these tests
// under ThreadSanitizer too.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <latch>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/globals.h"
#include "host/host_setup.h"
#include "host/run_outcome.h"
#include "platform/device/qt_app.h"
#include "run/run.h"
#include "tests/support/company_db.h"
#include "tests/support/pages.h"

namespace vta {
namespace {

namespace fs = std::filesystem;
using test::CompanyDb;

constexpr int kInvoices = 6;

// Six invoices of their own customers' cities, items, VAT, concept and
// observations; the third runs over two pages.
void fill(CompanyDb& db) {
    db.sql("INSERT INTO PRO(IDTERCERO, RAZONSOCIAL, DV, DIRECCION, CIUDAD, TELEFONOS) VALUES "
           "('900555', 'Distribuciones Andinas Ltda.', '3', 'Av 68 No. 1-2', '11001', '601 4440000');");
    for (int k = 1; k <= kInvoices; ++k) {
        const std::string c = std::to_string(k);
        db.add_invoice(c, "FV-000" + c, k % 2 ? "800123" : "900555");
        test::add_items(db, c, k == 3 ? 30 : k, 1000.0 * k + 0.25, "A" + c);
        test::add_vat(db, c, k % 2 ? 19 : 5);
        test::set_observations(db, c, {"Pedido " + c, "Entrega en bodega " + c});
    }
}

struct ThreadRun {
    DeviceAnswers answers;
    fs::path folder;
    std::optional<RunOutcome> outcome;
    std::uint8_t response = 0;
    std::int32_t progress = 0;
    std::string current;  // the queue's current entry after the run
    const void* plain_file = nullptr;
};

// One run on the calling thread, with its own output choices and the host's user.
void run_on_this_thread(ThreadRun& r, const Krx& user) {
    KRX = user;
    thread_device_answers() = r.answers;
    run_vta51();
    r.outcome = *last_run_outcome();
    r.response = GLOBALRESPONSE;
    r.progress = GLO.TREG;
    r.current = GLO.QGCIG.current.CNSFCT.clip();
    r.plain_file = thread_plain_file();
}

ThreadRun metafile_into(const fs::path& folder, bool landscape) {
    fs::create_directory(folder);
    ThreadRun r;
    r.folder = folder;
    r.answers.destino = "MetaFile";
    r.answers.tmpfile = (folder / "fac").string();
    r.answers.landscape = landscape;
    return r;
}

// What a run exported; the list names its own folder, which is left out.
std::map<std::string, std::string> exported(const fs::path& folder) {
    std::map<std::string, std::string> files = test::files_of(folder);
    for (auto& [name, bytes] : files) {
        const std::string own = folder.string() + "/";
        for (std::size_t at = bytes.find(own); at != std::string::npos; at = bytes.find(own, at))
            bytes.erase(at, own.size());
    }
    return files;
}

TEST(Threads, RunsAtOnceExportWhatEachExportsAloneAndKeepTheirOwnState) {
    CompanyDb db;
    fill(db);
    db.use_for_run("MetaFile");
    for (int k = 1; k <= kInvoices; ++k) GLO.QGCIG.add(std::to_string(k));
    // The host's application object lives on its main thread, as a host's would.
    ensure_gui_application();
    const Krx user = KRX;

    testing::internal::CaptureStderr();
    ThreadRun portrait = metafile_into(db.dir / "vertical", false);
    ThreadRun landscape = metafile_into(db.dir / "horizontal", true);
    run_on_this_thread(portrait, user);
    run_on_this_thread(landscape, user);

    constexpr int kThreads = 6;
    std::vector<ThreadRun> runs;
    for (int t = 0; t < kThreads; ++t) runs.push_back(metafile_into(db.dir / ("hilo" + std::to_string(t)), t % 2 == 1));
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (ThreadRun& r : runs)
        threads.emplace_back([&start, &r, &user] {
            start.arrive_and_wait();
            run_on_this_thread(r, user);
        });
    for (std::thread& t : threads) t.join();
    testing::internal::GetCapturedStderr();

    const auto alone_portrait = exported(portrait.folder);
    const auto alone_landscape = exported(landscape.folder);
    ASSERT_TRUE(portrait.outcome && landscape.outcome);
    ASSERT_EQ(portrait.outcome->invoices_printed, kInvoices);
    ASSERT_GT(alone_portrait.size(), static_cast<std::size_t>(kInvoices + 1));  // pages and their list
    // The paper's orientation is each run's own: it changes the pages.
    ASSERT_NE(alone_portrait, alone_landscape);

    std::vector<const void*> plain_files;
    for (int t = 0; t < kThreads; ++t) {
        SCOPED_TRACE("thread " + std::to_string(t));
        const ThreadRun& r = runs[static_cast<std::size_t>(t)];
        const ThreadRun& alone = t % 2 == 1 ? landscape : portrait;
        ASSERT_TRUE(r.outcome);
        EXPECT_FALSE(r.outcome->failed()) << r.outcome->failure->error.message;
        EXPECT_EQ(r.outcome->invoices_printed, kInvoices);
        EXPECT_EQ(r.outcome->pages_composed, alone.outcome->pages_composed);
        EXPECT_EQ(r.outcome->exported.count, alone.outcome->exported.count);
        EXPECT_EQ(r.response, 1);
        EXPECT_EQ(r.progress, 100);
        EXPECT_EQ(r.current, std::to_string(kInvoices));
        // Byte for byte; the files are too long to show.
        EXPECT_TRUE(exported(r.folder) == (t % 2 == 1 ? alone_landscape : alone_portrait));
        plain_files.push_back(r.plain_file);
    }
    std::sort(plain_files.begin(), plain_files.end());
    EXPECT_EQ(std::unique(plain_files.begin(), plain_files.end()), plain_files.end());
    // The host's own thread kept its state: the last run it made itself.
    EXPECT_EQ(last_run_outcome()->invoices_printed, kInvoices);
    EXPECT_EQ(KRX.LANDSCAPE, 1);
}

}  // namespace
}  // namespace vta
