// SPDX-License-Identifier: Apache-2.0
// PDFs that take their pages while the batch composes them: a run whose pages
// nothing else reads creates no page file, and its PDFs are the ones the same
// run makes from page files (as it does for an export), withdrawn invoices
// left out alike.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/company_db.h"
#include "tests/support/created_files.h"
#include "tests/support/pages.h"

namespace vta {
namespace {

namespace fs = std::filesystem;
using test::CompanyDb;
using test::quoted;
using test::run_process;
using test::TempDir;

// Four invoices with the logo, the second over two pages.
void four_invoices(CompanyDb& db) {
    db.sql("INSERT OR REPLACE INTO VSV(CIAUSR, CLAVE, VALOR) VALUES ('01', 'Rpt:logo', '" +
           (test::source_dir() / "data/logo.png").string() + "');");
    for (int k = 1; k <= 4; ++k) {
        const std::string c = std::to_string(k);
        db.add_invoice(c, "FV-700" + c);
        test::add_items(db, c, k == 2 ? 24 : 3, 1000.0 * k + 7);
    }
}

// What differs from one run to the next: the dates and the file's /ID.
std::string normalised(std::string pdf) {
    static const std::regex dates(R"(\(D:[0-9]{14}[^)]*\)|(<xmp:[A-Za-z]+Date>)[^<]*)");
    static const std::regex id(R"(/ID\s*\[\s*<[0-9A-Fa-f]*>\s*<[0-9A-Fa-f]*>\s*\])");
    return std::regex_replace(std::regex_replace(pdf, dates, "$1(fecha)"), id, "/ID[]");
}

// Every PDF under a folder (or the one file), by name, normalised.
std::map<std::string, std::string> pdfs_of(const fs::path& where) {
    std::map<std::string, std::string> pdfs;
    if (fs::is_regular_file(where)) pdfs.emplace(where.filename().string(), normalised(test::read_file(where)));
    else
        for (const auto& [name, bytes] : test::files_of(where)) pdfs.emplace(name, normalised(bytes));
    return pdfs;
}

int count_of(const std::string& text, const std::string& part) {
    int n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// A run of the company with its own empty TMPDIR (the window system's
// folder kept elsewhere), traced for what it creates.
struct TracedRun {
    test::ProcessResult process;
    std::vector<std::string> created;
    std::vector<std::string> left;  // in TMPDIR once it ended
};

TracedRun traced_run(const CompanyDb& db, const std::string& args) {
    const TempDir tmp, runtime, trace;
    ::chmod(runtime.path().c_str(), 0700);
    TracedRun r;
    r.process = run_process("TMPDIR=" + quoted(tmp.path().string()) + " XDG_RUNTIME_DIR=" +
                            quoted(runtime.path().string()) + " " + test::tracing_creations(trace / "log") +
                            test::vta51("imprimir --bd " + quoted(db.path()) + " --sin-ventanas " + args));
    r.created = test::created_paths(trace / "log");
    for (const auto& e : fs::directory_iterator(tmp.path())) r.left.push_back(e.path().string());
    // What the run created under TMPDIR, by name.
    std::erase_if(r.created, [&](const std::string& p) { return !p.starts_with(tmp.path().string() + "/"); });
    return r;
}

TEST(StreamedPdf, APdfRunCreatesNoPageFileAndMakesThePdfOfThePageFiles) {
    if (!test::strace_found()) GTEST_SKIP() << "strace is not installed (scripts/setup installs it)";
    CompanyDb db;
    four_invoices(db);
    const struct {
        std::string name, args;  // args name @ for the output
        std::string with_export;  // the same output beside an export; args when empty
        bool folder;
        std::string sql;  // run first
    } cases[] = {
        {"--pdf", "--pdf @ 1 2 3 4", "", false, ""},
        {"a print file", "--destino Disco --imprimir --archivo @ --todas", "--pdf @ --todas", false, ""},
        {"--pdf-por-factura", "--copias 2 --pdf-por-factura @ --todas", "", true, ""},
        // Their PDFs' titles say so; the batch finds out only once it has begun.
        {"electronic invoices", "--pdf-por-factura @ --todas", "", true,
         "INSERT OR REPLACE INTO VSV(CIAUSR, CLAVE, VALOR) VALUES ('01', 'Fct:Electronica', '1');"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.sql.empty()) db.sql(c.sql);
        const TempDir streamed, from_files, exported;
        const auto output = [&](const TempDir& where, const std::string& args) {
            const fs::path out = c.folder ? where.path() : where / "facturas.pdf";
            return std::regex_replace(args, std::regex("@"), quoted(out.string()));
        };
        const TracedRun run = traced_run(db, output(streamed, c.args));
        ASSERT_EQ(run.process.status, 0) << run.process.err;
        EXPECT_EQ(run.created, std::vector<std::string>{}) << "nothing in TMPDIR, no page folder, no page file";
        EXPECT_EQ(run.left, std::vector<std::string>{});

        // The same run with an export, whose pages have their files: the PDFs print from those.
        const auto reference = run_process(test::vta51("imprimir --bd " + quoted(db.path()) +
                                                       " --sin-ventanas --destino MetaFile --archivo " +
                                                       quoted((exported / "f").string()) + " " +
                                                       output(from_files, c.with_export.empty() ? c.args : c.with_export)));
        ASSERT_EQ(reference.status, 0) << reference.err;
        ASSERT_TRUE(fs::exists(exported / "f005.wmf")) << "the reference read its pages from their files";
        const auto made = pdfs_of(c.folder ? streamed.path() : streamed / "facturas.pdf");
        EXPECT_EQ(made.size(), c.folder ? 4u : 1u);
        EXPECT_TRUE(made == pdfs_of(c.folder ? from_files.path() : from_files / "facturas.pdf"));
        if (!c.sql.empty()) {
            const auto info = run_process("pdfinfo " + quoted((streamed / "FV-7001.pdf").string()));
            EXPECT_EQ(test::pdfinfo_value(info.out, "Title"), "FACTURA ELECTR\xC3\x93NICA DE VENTA FV-7001") << info.out;
        }
        // The logo is in every page and one image of each PDF (an electronic invoice's QR code is drawn, no image).
        for (const auto& [name, bytes] : made) EXPECT_EQ(count_of(bytes, "/Subtype/Image"), 1) << name;
    }
}

TEST(StreamedPdf, AWithdrawnInvoiceNeverReachesThePdf) {
    CompanyDb db;
    four_invoices(db);
    // Invoice 3's fault is met on its third page: its two pages before are withdrawn.
    db.sql("WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < 60) "
           "INSERT INTO FCTI(CNSFCT, CODIGO, VALOR, NATURALEZA, TASA, CPTORETEN, OMITIR) "
           "SELECT '3', 'ART01', CASE k WHEN 60 THEN 'x' ELSE 10 END, 'DB', 0, '', '' FROM n;");
    const TempDir with, without;
    fs::create_directory(with / "cada");
    fs::create_directory(without / "cada");
    const auto run = [&](const TempDir& out, const std::string& invoices) {
        return run_process(test::vta51("imprimir --bd " + quoted(db.path()) + " --sin-ventanas --pdf " +
                                       quoted((out / "f.pdf").string()) + " --pdf-por-factura " +
                                       quoted((out / "cada").string()) + " " + invoices));
    };
    const auto faulty = run(with, "1 2 3 4");
    EXPECT_EQ(faulty.status, 5) << faulty.err;
    EXPECT_NE(faulty.err.find("La factura 3 no se imprimió"), std::string::npos) << faulty.err;
    ASSERT_EQ(run(without, "1 2 4").status, 0);
    // Page for page the batch without invoice 3, numbered alike.
    EXPECT_TRUE(pdfs_of(with / "f.pdf") == pdfs_of(without / "f.pdf"));
    const auto each = pdfs_of(with / "cada");
    EXPECT_EQ(each.count("FV-7003.pdf"), 0u);
    EXPECT_EQ(each.size(), 3u);
    EXPECT_TRUE(each == pdfs_of(without / "cada"));
    const std::string text = run_process("pdftotext " + quoted((with / "f.pdf").string()) + " -").out;
    EXPECT_NE(text.find("FV-7004"), std::string::npos) << text;
    EXPECT_EQ(text.find("FV-7003"), std::string::npos) << text;
}

}  // namespace
}  // namespace vta
