// SPDX-License-Identifier: Apache-2.0
// Printing to a real queue: a private CUPS daemon with a cups-pdf printer
// receives the job, and the PDF that the queue writes is read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/support/company_db.h"
#include "tests/support/created_files.h"
#include "tests/support/cups_server.h"
#include "tests/support/pages.h"
#include "tests/support/pdf_words.h"

namespace vta {
namespace {

namespace fs = std::filesystem;
using test::CompanyDb;
using test::run_process;

std::vector<std::string> split(const std::string& text, char by) {
    std::vector<std::string> parts;
    std::size_t at = 0;
    for (std::size_t next; (next = text.find(by, at)) != std::string::npos; at = next + 1)
        parts.push_back(text.substr(at, next - at));
    if (at < text.size()) parts.push_back(text.substr(at));
    return parts;
}

int count_of(const std::string& text, const std::string& s) {
    int n = 0;
    for (std::size_t at = 0; (at = text.find(s, at)) != std::string::npos; at += s.size()) ++n;
    return n;
}

// The PDFs the queue has written so far.
std::vector<fs::path> queue_pdfs(const test::CupsServer& cups) {
    std::vector<fs::path> pdfs;
    for (const auto& e : fs::directory_iterator(cups.output_dir()))
        if (e.path().extension() == ".pdf") pdfs.push_back(e.path());
    return pdfs;
}

TEST(Cups, TwoInvoicesTwiceOnAChosenQueue) {
    test::CupsServer cups;
    std::string why;
    if (!cups.start(why)) GTEST_SKIP() << "No private CUPS daemon here, so nothing is printed: " << why;

    CompanyDb db;
    db.add_invoice("1", "FV-4001");
    test::add_items(db, "1", 2, 1500);
    db.add_invoice("2", "FV-4002");
    test::add_items(db, "2", 3, 2500);
    const std::string print = cups.environment() + " " + test::vta51("imprimir --bd " + test::quoted(db.path()) +
                                                                     " --sin-ventanas --imprimir");

    const auto r = run_process(print + " --impresora " + cups.queue() + " --copias 2 1 2");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Enviado a la impresora " + cups.queue() + "."), std::string::npos) << r.out;
    ASSERT_TRUE(cups.wait_for_jobs(1)) << cups.error_log();

    // The job as the daemon logged it: queue, job, user, title, paper, copies.
    const std::vector<std::string> jobs = split(cups.page_log(), '\n');
    ASSERT_EQ(jobs.size(), 1u) << cups.page_log();
    const std::vector<std::string> job = split(jobs[0], '|');
    ASSERT_EQ(job.size(), 6u) << jobs[0];
    EXPECT_EQ(job[3], "FACTURA DE VENTA");
    EXPECT_TRUE((std::set<std::string>{"AnsiA", "Letter", "na_letter_8.5x11in"}.count(job[4]))) << job[4];
    EXPECT_EQ(job[5].substr(0, 1), "2") << jobs[0];

    const std::vector<fs::path> pdfs = queue_pdfs(cups);
    ASSERT_EQ(pdfs.size(), 1u) << cups.error_log();
    const std::string info = run_process("pdfinfo " + test::quoted(pdfs[0].string())).out;
    EXPECT_EQ(test::pdfinfo_value(info, "Pages"), "4") << info;
    EXPECT_EQ(test::pdfinfo_value(info, "Page size").substr(0, 13), "612 x 792 pts") << info;
    const std::string text = run_process("pdftotext -layout " + test::quoted(pdfs[0].string()) + " -").out;
    EXPECT_EQ(count_of(text, "FV-4001"), 2) << text;
    EXPECT_EQ(count_of(text, "FV-4002"), 2) << text;
    // Each page of the queue's copies shows the words of the same page of a
    // --pdf file, where that page puts them: the job is that PDF.
    const fs::path own = db.dir / "propio.pdf";
    const auto pdf = run_process(print + " --pdf " + test::quoted(own.string()) + " 1 2");
    ASSERT_EQ(pdf.status, 0) << pdf.err;
    for (int page = 1; page <= 4; ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        std::vector<test::Box> queued = test::pdf_words(pdfs[0], page);
        const std::vector<test::Box> drawn = test::pdf_words(own, (page - 1) % 2 + 1);
        ASSERT_EQ(queued.size(), drawn.size());
        ASSERT_GT(drawn.size(), 20u);
        // The reader lists the words in the order their file draws them, which
        // the queue may change: each word is looked for where the page puts it.
        for (const test::Box& word : drawn) {
            const auto found = std::find_if(queued.begin(), queued.end(), [&](const test::Box& q) {
                return q.text == word.text && std::abs(q.x_min - word.x_min) < 0.5 && std::abs(q.y_max - word.y_max) < 0.5;
            });
            ASSERT_NE(found, queued.end()) << word.text << " at " << word.x_min << ", " << word.y_max;
            queued.erase(found);
        }
    }

    // A name the daemon does not know is refused with the queues it has.
    const auto unknown = run_process(print + " --impresora Oficina 1");
    EXPECT_EQ(unknown.status, 1);
    EXPECT_NE(unknown.err.find("No existe la impresora Oficina. Las impresoras de esta m\xC3\xA1quina son: " +
                               cups.queue() + "."),
              std::string::npos)
        << unknown.err;

    // Naming the queue alone asks to print on it.
    const auto named = run_process(cups.environment() + " " +
                                   test::vta51("imprimir --bd " + test::quoted(db.path()) + " --sin-ventanas --impresora " +
                                               cups.queue() + " 1"));
    ASSERT_EQ(named.status, 0) << named.err;
    EXPECT_NE(named.out.find("Enviado a la impresora " + cups.queue() + "."), std::string::npos) << named.out;
    ASSERT_TRUE(cups.wait_for_jobs(2)) << cups.error_log();
    EXPECT_EQ(queue_pdfs(cups).size(), 2u);

    // Without --impresora, PRINTER names the queue.
    const auto by_environment = run_process("PRINTER=" + cups.queue() + " " + print + " 2");
    ASSERT_EQ(by_environment.status, 0) << by_environment.err;
    ASSERT_TRUE(cups.wait_for_jobs(3)) << cups.error_log();
    EXPECT_EQ(queue_pdfs(cups).size(), 3u);
}

// A queue that stops taking jobs after the run chose it refuses the job only
// when the pages are handed over: the run must not say they were sent.
TEST(Cups, AQueueThatRefusesTheJobIsAFailure) {
    test::CupsServer cups;
    std::string why;
    if (!cups.start(why)) GTEST_SKIP() << "No private CUPS daemon here, so nothing is printed: " << why;
    ASSERT_EQ(run_process(cups.environment() + " cupsreject -r cerrada " + cups.queue()).status, 0);

    CompanyDb db;
    db.add_invoice("1", "FV-4101");
    test::add_items(db, "1", 2, 1500);
    const auto r = run_process(cups.environment() + " " +
                               test::vta51("imprimir --bd " + test::quoted(db.path()) + " --sin-ventanas --imprimir" +
                                           " --impresora " + cups.queue() + " 1"));
    EXPECT_EQ(r.status, 4) << "the output failed: " << r.out;
    EXPECT_EQ(r.out.find("Enviado a la impresora"), std::string::npos) << r.out;
    EXPECT_EQ(count_of(r.err, "La impresora " + cups.queue() + " no acept\xC3\xB3 el trabajo: la cola no acepta trabajos."), 1) << r.err;
    EXPECT_TRUE(cups.page_log().empty()) << cups.page_log();
}

// The job's pages go into its PDF as they are composed: the one file the run
// creates in TMPDIR, beside the lock that marks its temporaries, is that PDF,
// and it is gone once the queue has it.
TEST(Cups, AJobCreatesNoPageFileOnlyItsOwnPdf) {
    if (!test::strace_found()) GTEST_SKIP() << "strace is not installed (scripts/setup installs it)";
    test::CupsServer cups;
    std::string why;
    if (!cups.start(why)) GTEST_SKIP() << "No private CUPS daemon here, so nothing is printed: " << why;
    CompanyDb db;
    for (const char* n : {"1", "2", "3"}) {
        db.add_invoice(n, std::string("FV-420") + n);
        test::add_items(db, n, 2, 1500);
    }
    const test::TempDir tmp, runtime, trace;
    const auto r = run_process(cups.environment() + " TMPDIR=" + test::quoted(tmp.path().string()) +
                               " XDG_RUNTIME_DIR=" + test::quoted(runtime.path().string()) + " " +
                               test::tracing_creations(trace / "log") +
                               test::vta51("imprimir --bd " + test::quoted(db.path()) + " --sin-ventanas --impresora " +
                                           cups.queue() + " --copias 2 1 2 3"));
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(cups.wait_for_jobs(1)) << cups.error_log();
    std::vector<std::string> in_tmp;
    for (const std::string& p : test::created_paths(trace / "log"))
        if (p.starts_with(tmp.path().string() + "/") && !p.ends_with(".lock"))
            in_tmp.push_back(fs::path(p).filename().string());
    ASSERT_EQ(in_tmp.size(), 1u) << ::testing::PrintToString(in_tmp);
    EXPECT_NE(in_tmp[0].find(".pdf."), std::string::npos) << in_tmp[0];
    EXPECT_TRUE(fs::is_empty(tmp.path()));
    const std::vector<fs::path> pdfs = queue_pdfs(cups);
    ASSERT_EQ(pdfs.size(), 1u);
    const std::string text = run_process("pdftotext " + test::quoted(pdfs[0].string()) + " -").out;
    EXPECT_EQ(count_of(text, "FV-4203"), 2) << text;
}

}  // namespace
}  // namespace vta
