// SPDX-License-Identifier: Apache-2.0
#include "platform/files/print_job.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <cups/cups.h>

#include "platform/page/page.h"
#include "platform/wmf/wmf_writer.h"
#include "tests/support/cups_server.h"
#include "tests/support/file_faults.h"
#include "tests/support/test_env.h"

namespace vta {
namespace {

// Writes a page holding one line of text and returns its file name.
std::string page_file(const test::TempDir& dir, const std::string& name, std::string_view text,
                      bool landscape = false) {
    Page page;
    if (landscape) {
        // The text and line positions and the sheet size are in thousandths of an inch: 11000 by
        // 8500 is 11 by 8.5 inches, or 792 x 612 at 72 points to the inch.
        page.width = 11000;
        page.height = 8500;
    }
    const auto font = page.font(FontSpec::make("Arial", 14, false));
    // On a landscape page the text sits where a portrait sheet has no room.
    page.text(landscape ? 9000 : 1000, 1500, font, text, {}, nullptr);
    page.line(1000, 1600, 6000, 1600);
    const std::string path = (dir / name).string();
    // EXPECT and not ASSERT, because a fatal gtest check returns void and cannot stand in a
    // function that returns a string. The path comes back even when the write failed.
    EXPECT_TRUE(write_wmf_file(page, path));
    return path;
}

// pdfinfo's text with every run of blanks made one blank.
std::string pdf_info_lines(const std::filesystem::path& pdf, const std::string& options = "") {
    // The path stands between single quotes on the command line, so it may hold blanks but no
    // single quote.
    const std::string raw = test::run_process("pdfinfo " + options + " '" + pdf.string() + "'").out;
    std::string out;
    // A blank is dropped only when the last character kept is a blank too. pdfinfo pads its
    // columns, so "Page    1 size:  612 x 792 pts" becomes "Page 1 size: 612 x 792 pts" and can be
    // searched for with a fixed key.
    for (const char c : raw)
        if (c != ' ' || out.empty() || out.back() != ' ') out += c;
    return out;
}

// "612 x 792" for a letter page in portrait.
std::string pdf_page_size(const std::filesystem::path& pdf, int page) {
    const std::string n = std::to_string(page);
    // Given a page range, pdfinfo names the page in its size line ("Page 2 size:"), which the key
    // below relies on.
    const std::string info = pdf_info_lines(pdf, "-f " + n + " -l " + n);
    const std::string key = "Page " + n + " size: ";
    const auto at = info.find(key);
    // Without the key the whole output is returned, so the caller's failing comparison shows what
    // pdfinfo said.
    if (at == std::string::npos) return info;
    const auto from = at + key.size();
    // Takes what stands between the key and " pts": "612 x 792 pts (letter)" gives "612 x 792".
    return info.substr(from, info.find(" pts", from) - from);
}

int pdf_pages(const std::filesystem::path& pdf) {
    const std::string info = pdf_info_lines(pdf);
    const auto at = info.find("Pages:");
    // -1 can equal no expected page count, so missing output fails the comparison instead of
    // throwing in stoi.
    if (at == std::string::npos) return -1;
    // Skips the six characters of "Pages:"; stoi passes over the blank and stops at the line end.
    return std::stoi(info.substr(at + 6));
}

std::string pdf_text(const std::filesystem::path& pdf) {
    // The final "-" sends the text to standard output. It comes page by page, so positions in the
    // string tell the order of the pages.
    return test::run_process("pdftotext -layout '" + pdf.string() + "' -").out;
}

// Points the shared printer settings at out.pdf in a directory of the test's own. gtest builds a
// new fixture object for each test, so no test finds the print file of another.
class Printer : public ::testing::Test {
protected:
    void SetUp() override {
        PrinterSettings& s = printer_settings();
        // Read before a test can change it, since the settings object is shared between tests.
        saved_printer = s.current_printer();
        s.set_print_to_file(true);
        s.set_print_file_name((dir / "out.pdf").string());
        s.set_copies(1);
    }
    // gtest runs this after a failed ASSERT or a skip in the test body too, so a test may change
    // the settings without undoing it. The printer gets its earlier name back; the others get
    // fixed values.
    void TearDown() override {
        PrinterSettings& s = printer_settings();
        s.set_current_printer(saved_printer);
        s.set_print_to_file(false);
        s.set_print_file_name("");
        s.set_print_folder("");
        s.set_copies(1);
    }
    std::string saved_printer;
    test::TempDir dir;
};

// One document of these pages, as a printer job.
struct OneDocument {
    // Builds the job around the object's own list. Used as OneDocument(files).job in a call, the
    // temporary lives until the whole expression ends, so the list outlasts the printing.
    explicit OneDocument(const std::vector<std::string>& names) {
        for (const std::string& n : names) files.push_back(n);
        job.title = "Prueba";
        job.files = &files;
        // One document from index 0 over the whole list; with no names it is a document of no
        // pages.
        job.documents.push_back({"", 0, files.size()});
    }
    // A copy's job would still point at the list of the object it was copied from, so copying is
    // ruled out.
    OneDocument(const OneDocument&) = delete;
    OneDocument& operator=(const OneDocument&) = delete;
    PathList files;
    PrintJob job;  // refers to files
};

// No partial file is left beside the print file.
bool no_partial_beside(const std::filesystem::path& dir) {
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().filename().string().starts_with("out.pdf.")) return false;
    return true;
}

// Printing succeeded into the print file of the fixture's settings.
testing::AssertionResult printed(const std::vector<std::string>& files) {
    const auto r = print_page_files(OneDocument(files).job);
    if (!r) return testing::AssertionFailure() << r.error().message;
    // The name in the result must equal the one in the settings, byte for byte.
    if (!r->to_file || r->name != printer_settings().print_file_name())
        return testing::AssertionFailure() << "printed elsewhere: " << r->name;
    return testing::AssertionSuccess();
}

TEST_F(Printer, PrintsEveryPageIntoThePdfFile) {
    const std::vector<std::string> files = {page_file(dir, "p1.wmf", "PRIMERA PAGINA"),
                                            page_file(dir, "p2.wmf", "SEGUNDA PAGINA"),
                                            page_file(dir, "p3.wmf", "TERCERA PAGINA")};
    ASSERT_TRUE(printed(files));
    EXPECT_EQ(pdf_pages(dir / "out.pdf"), 3);
    EXPECT_EQ(pdf_page_size(dir / "out.pdf", 1), "612 x 792");
    const std::string text = pdf_text(dir / "out.pdf");
    const auto first = text.find("PRIMERA PAGINA"), third = text.find("TERCERA PAGINA");
    // Both positions must be real before they are compared, as npos is the largest value and a
    // missing third page would pass the last check. A missing second page needs no check of its
    // own: npos is not less than third.
    ASSERT_NE(first, std::string::npos) << text;
    ASSERT_NE(third, std::string::npos) << text;
    EXPECT_LT(first, text.find("SEGUNDA PAGINA"));
    EXPECT_LT(text.find("SEGUNDA PAGINA"), third);
    EXPECT_TRUE(no_partial_beside(dir.path()));
}

TEST_F(Printer, CopiesRepeatTheWholeSet) {
    const std::vector<std::string> files = {page_file(dir, "p1.wmf", "UNO"), page_file(dir, "p2.wmf", "DOS")};
    // Pairs of copies set and pages expected: 3 copies of 2 pages give 6, and 0 copies still print
    // one set. Each round prints over the out.pdf of the round before.
    for (const auto& [copies, pages] : std::vector<std::pair<int, int>>{{3, 6}, {0, 2}, {1, 2}}) {
        printer_settings().set_copies(copies);
        ASSERT_TRUE(printed(files));
        EXPECT_EQ(pdf_pages(dir / "out.pdf"), pages) << copies << " copies";
    }
}

TEST_F(Printer, LandscapePagesPrintOnLandscapePaper) {
    const std::vector<std::string> files = {page_file(dir, "p1.wmf", "VERTICAL"),
                                            page_file(dir, "p2.wmf", "HORIZONTAL", true)};
    ASSERT_TRUE(printed(files));
    EXPECT_EQ(pdf_page_size(dir / "out.pdf", 1), "612 x 792");
    EXPECT_EQ(pdf_page_size(dir / "out.pdf", 2), "792 x 612");
    // pdftotext -bbox gives word boxes in points: x 9000 thousandths is 648 pt.
    const std::string boxes = test::run_process("pdftotext -f 2 -l 2 -bbox '" + (dir / "out.pdf").string() + "' -").out;
    const auto word = boxes.find(">HORIZONTAL<");
    ASSERT_NE(word, std::string::npos) << boxes;
    // The box is written in the tag before the word, so the nearest xMin going backwards is the
    // word's own.
    const auto x_min = boxes.rfind("xMin=\"", word);
    ASSERT_NE(x_min, std::string::npos) << boxes;
    // Skips the six characters of the attribute name, equals sign and quote; stod stops at the
    // closing quote. 648 lies beyond the 612 points of a portrait sheet, so the word shows that
    // the landscape width was really used.
    EXPECT_NEAR(std::stod(boxes.substr(x_min + 6)), 648.0, 2.0);
}

TEST_F(Printer, WindowsNamesReachTheDiskAsThePersonWroteThem) {
    const std::string name = (dir / "fact\xF1.pdf").string();  // "factñ.pdf" in Windows-1252
    printer_settings().set_print_file_name(name);
    // printed() also checks that the result reports the name in the Windows-1252 bytes it was set
    // with, though the file on disk is named in UTF-8.
    ASSERT_TRUE(printed({page_file(dir, "p1.wmf", "UNO")}));
    EXPECT_TRUE(std::filesystem::exists(dir / "fact\xC3\xB1.pdf"));  // "factñ.pdf" in UTF-8
    EXPECT_FALSE(std::filesystem::exists(name));
}

TEST_F(Printer, AnUnreadablePageFailsAndKeepsAnEarlierPrintFile) {
    // Each unnamed stream closes at the end of its statement, so the contents are on disk before
    // the job runs.
    std::ofstream(dir / "out.pdf") << "earlier";
    std::ofstream(dir / "bad.wmf") << "not a metafile";
    // The bad page comes last, so the job fails with a good page ahead of it.
    const std::vector<std::string> files = {page_file(dir, "p1.wmf", "UNO"), (dir / "bad.wmf").string()};
    const auto r = print_page_files(OneDocument(files).job);
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().message.find("No se pudo leer la página"), std::string::npos) << r.error().message;
    EXPECT_EQ(r.error().subject, (dir / "bad.wmf").string());
    // The old contents must survive whole: a failed job may neither empty nor replace the file.
    EXPECT_EQ(test::read_file(dir / "out.pdf"), "earlier");
    EXPECT_TRUE(no_partial_beside(dir.path()));
}

TEST_F(Printer, NoPagesPrintNothing) {
    // An empty job counts as success, yet must not leave an empty file behind.
    EXPECT_TRUE(print_page_files(OneDocument({}).job));
    EXPECT_FALSE(std::filesystem::exists(dir / "out.pdf"));
}

TEST_F(Printer, AnUnknownPrinterIsReportedInSpanish) {
    PrinterSettings& s = printer_settings();
    s.set_print_to_file(false);
    s.set_current_printer("Impresora Inexistente 7f3a");
    const auto unknown = print_page_files(OneDocument({page_file(dir, "p1.wmf", "UNO")}).job);
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error().message, "No hay impresora disponible: Impresora Inexistente 7f3a.");
    EXPECT_EQ(unknown.error().subject, "Impresora Inexistente 7f3a");

    // An empty name has a message of its own, which speaks of the default printer and quotes no
    // name.
    s.set_current_printer("");
    const auto none = print_page_files(OneDocument({page_file(dir, "p1.wmf", "UNO")}).job);
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().message, "No hay una impresora predeterminada.");
}

// A job that cannot be made whole never reaches the queue, not even the pages
// drawn before the fault: a page that cannot be read, a full temporary disk.
TEST_F(Printer, AJobThatCannotBeMadeWholeSendsNothingToThePrinter) {
    test::CupsServer cups;
    std::string why;
    if (!cups.start(why)) GTEST_SKIP() << "No private CUPS daemon here, so nothing is printed: " << why;
    // The Qt print support asks CUPS through the same library, on this thread.
    cupsSetServer(cups.socket().c_str());
    PrinterSettings& s = printer_settings();
    s.set_print_to_file(false);
    s.set_current_printer(cups.queue());
    const std::vector<std::string> good = {page_file(dir, "p1.wmf", "UNO"), page_file(dir, "p2.wmf", "DOS")};
    // A job handed over is listed at once, whatever its state.
    const auto no_job = [&] {
        // The environment goes before the command so that lpstat asks the private server. "-W all"
        // lists finished jobs too, so one that printed quickly would still show. The exit status
        // is checked because a failed lpstat could also print nothing.
        const auto jobs = test::run_process(cups.environment() + " lpstat -W all -o " + cups.queue());
        EXPECT_EQ(jobs.status, 0) << jobs.err;
        EXPECT_EQ(jobs.out, "");
    };

    std::ofstream(dir / "bad.wmf") << "not a metafile";
    const auto unreadable = print_page_files(OneDocument({good[0], good[1], (dir / "bad.wmf").string()}).job);
    ASSERT_FALSE(unreadable);
    EXPECT_NE(unreadable.error().message.find("No se pudo leer la página"), std::string::npos)
        << unreadable.error().message;
    no_job();

    // Where no small disk can be mounted, this half is passed over and the test still counts.
    if (auto disk = test::SmallDisk::mount("64k")) {
        // Filled before the job starts, so its temporary file finds no room.
        disk->fill();
        const char* tmpdir = std::getenv("TMPDIR");
        // Copied because setenv may invalidate what getenv returned. Afterwards the pointer is
        // only tested for null, which tells an unset TMPDIR from an empty one.
        const std::string saved = tmpdir ? tmpdir : "";
        ::setenv("TMPDIR", disk->path().c_str(), 1);
        const auto full = print_page_files(OneDocument(good).job);
        // Put back before the assertion, which would leave the test on failure with TMPDIR still
        // on the full disk.
        if (tmpdir) ::setenv("TMPDIR", saved.c_str(), 1);
        else ::unsetenv("TMPDIR");
        ASSERT_FALSE(full);
        EXPECT_NE(full.error().message.find("No se pudo escribir el trabajo para la impresora " + cups.queue()), std::string::npos) << full.error().message;
        no_job();
    }
    // Null returns the CUPS library to its default server, so later tests do not ask the private
    // one.
    cupsSetServer(nullptr);
}

TEST_F(Printer, PrintToFileNeedsAFileName) {
    printer_settings().set_print_file_name("");
    const auto r = print_page_files(OneDocument({page_file(dir, "p1.wmf", "UNO")}).job);
    ASSERT_FALSE(r);
    EXPECT_FALSE(r.error().message.empty());
}

TEST(PrinterSettings, StartsWithTheSystemDefaultAndKeepsWhatIsSet) {
    // An object of its own, not the shared settings, so it shows the starting values and needs no
    // restoring.
    PrinterSettings s;
    // No CUPS server answers here unless the machine has one; either way the
    // first read is the system's default, and a set name replaces it.
    const std::string initial = s.current_printer();
    EXPECT_EQ(s.current_printer(), initial);
    s.set_current_printer("Gen\xE9rica");
    EXPECT_EQ(s.current_printer(), "Gen\xE9rica");
    EXPECT_FALSE(s.print_to_file());
    EXPECT_EQ(s.copies(), 1);
    // A negative count reads back as 1, so a job has at least one set.
    s.set_copies(-4);
    EXPECT_EQ(s.copies(), 1);
}

}  // namespace
}  // namespace vta
