// SPDX-License-Identifier: Apache-2.0
#include "run/destinations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/destination.h"
#include "host/globals.h"
#include "host/host_setup.h"
#include "platform/files/print_job.h"
#include "platform/page/page.h"
#include "platform/wmf/wmf_writer.h"
#include "tests/support/test_env.h"

namespace vta {
namespace {

TextList texts(std::initializer_list<std::string_view> all) {
    TextList list;
    for (std::string_view t : all) list.push_back(t);
    return list;
}

namespace fs = std::filesystem;

const std::string kHeader = "#REPORT,AT(271,479,7927,10063),PAPER(PAPER:USER,8500,11000)#DETAIL,AT()";

void write_bytes(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

std::string wmf_page(std::string_view text) {
    Page page;
    page.text(1000, 1500, page.font(FontSpec::make("Arial", 14, false)), text, {}, nullptr);
    std::vector<std::uint8_t> bytes;
    write_wmf(page, bytes);
    return {bytes.begin(), bytes.end()};
}

class Destinations : public ::testing::Test {
protected:
    void SetUp() override {
        saved_krx = KRX;
        saved_printer = printer_settings().current_printer();
        base = (dir / "FAC").string();
        // The host's field keeps its blanks; every name is made without them.
        KRX.TMPFILE = base + "    ";
        KRX.DESTINO = "MetaFile";
    }
    // The globals and the printer are the process's: leave them as they were.
    void TearDown() override {
        KRX = saved_krx;
        printer_settings().set_current_printer(saved_printer);
        printer_settings().set_print_to_file(false);
        printer_settings().set_print_file_name("");
        printer_settings().set_print_folder("");
        printer_settings().set_copies(1);
        host_setup().preview_answer = 0;
    }
    // Queue entries as the page store writes them: the name, blank-padded.
    void add_page(const std::string& name, const std::string& bytes) {
        write_bytes(dir / name, bytes);
        add_name(name);
    }
    void add_name(const std::string& name) {
        PageImageEntry e;
        e.FILENAME = (dir / name).string();
        pages.push_back(e);
    }
    std::vector<std::string> files_in_dir() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    Krx saved_krx;
    std::string saved_printer;
    test::TempDir dir;
    std::string base;
    PageImageQueue pages;
    TextFile file;
    RunOutcome outcome;
};

TEST(DestinationNames, DiscoIsExactTheOthersIgnoreCase) {
    using enum Destination;
    const struct {
        const char* destino;
        Destination is;
    } cases[] = {
        {"Disco", disk},        {"Disco    ", disk},  {"disco", other},     {"DISCO", other},
        {" Disco", other},      {"Archivo", file},    {"ARCHIVO  ", file},  {"aRcHiVo", file},
        {"MetaFile", metafile}, {"metafile", metafile}, {"METAFILE", metafile}, {"Meta", other},
        {"Pantalla", screen},   {"pantalla ", screen}, {"", other},          {"MetaFileX", other},
    };
    for (const auto& c : cases) {
        const FixedString<9> d(c.destino);
        EXPECT_EQ(destination_of(d.view()), c.is) << '"' << c.destino << '"';
    }
    for (const Destination d : kDestinations) EXPECT_EQ(destination_of(destination_name(d)), d);
}

TEST_F(Destinations, EmptyQueueExportsNothing) {
    EXPECT_EQ(export_page_images(pages, file, outcome), 0);
    EXPECT_TRUE(files_in_dir().empty());
}

TEST_F(Destinations, EmptyPageIsSkippedWithoutAGapInTheNumbers) {
    const std::string one = wmf_page("UNO"), three = wmf_page("TRES");
    add_page("page1.wmf", one);
    add_page("page2.wmf", "");
    add_page("page3.wmf", three);

    EXPECT_EQ(export_page_images(pages, file, outcome), 2);
    EXPECT_EQ(outcome.exported.first, base + "001.wmf");
    EXPECT_EQ(outcome.exported.last, base + "002.wmf");
    EXPECT_EQ(outcome.exported.count, 2);
    EXPECT_EQ(outcome.export_list, base + ".wkr");
    EXPECT_TRUE(outcome.output_errors.empty());
    EXPECT_EQ(test::read_file(dir / "FAC001.wmf"), one);
    EXPECT_EQ(test::read_file(dir / "FAC002.wmf"), three);
    EXPECT_EQ(test::read_file(dir / "FAC.wkr"),
              kHeader + "\r\n" + base + "001.wmf\r\n" + base + "002.wmf\r\n");
    EXPECT_EQ(files_in_dir(), (std::vector<std::string>{"FAC.wkr", "FAC001.wmf", "FAC002.wmf", "page1.wmf",
                                                        "page2.wmf", "page3.wmf"}));
    EXPECT_FALSE(file.is_open());
}

TEST_F(Destinations, PagesThatCannotBeOpenedAreSkipped) {
    add_page("page1.wmf", wmf_page("UNO"));
    add_name("missing.wmf");
    add_page("held.wmf", wmf_page("RETENIDA"));
    add_page("page4.wmf", wmf_page("CUATRO"));
    TextFile holder;
    holder.set_name((dir / "held.wmf").string());
    ASSERT_EQ(holder.open(TextFile::Access::read_write_deny_write), 0);

    EXPECT_EQ(export_page_images(pages, file, outcome), 2);
    EXPECT_EQ(test::read_file(dir / "FAC002.wmf"), test::read_file(dir / "page4.wmf"));
    EXPECT_FALSE(fs::exists(dir / "FAC003.wmf"));
    EXPECT_EQ(test::read_file(dir / "FAC.wkr"),
              kHeader + "\r\n" + base + "001.wmf\r\n" + base + "002.wmf\r\n");
}

TEST_F(Destinations, AnEarlierListStaysWhenNoPageQualifies) {
    write_bytes(dir / "FAC.wkr", "earlier list\r\n");
    add_page("page1.wmf", "");
    add_name("missing.wmf");

    EXPECT_EQ(export_page_images(pages, file, outcome), 0);
    EXPECT_EQ(test::read_file(dir / "FAC.wkr"), "earlier list\r\n");
    EXPECT_FALSE(fs::exists(dir / "FAC001.wmf"));
}

TEST_F(Destinations, ALongerEarlierListIsReplacedWhole) {
    std::string earlier = kHeader + "\r\n";
    for (int i = 1; i <= 9; ++i) earlier += base + "00" + std::to_string(i) + ".wmf\r\n";
    write_bytes(dir / "FAC.wkr", earlier);
    write_bytes(dir / "FAC001.wmf", "old copy, longer than nothing");
    add_page("page1.wmf", wmf_page("UNO"));

    EXPECT_EQ(export_page_images(pages, file, outcome), 1);
    EXPECT_EQ(test::read_file(dir / "FAC.wkr"), kHeader + "\r\n" + base + "001.wmf\r\n");
    EXPECT_EQ(test::read_file(dir / "FAC001.wmf"), test::read_file(dir / "page1.wmf"));
    EXPECT_FALSE(fs::exists(dir / "FAC.wkr.tmp"));
}

// The hidden temporaries beside the copies.
std::vector<std::string> hidden_in(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().starts_with(".")) names.push_back(e.path().filename().string());
    return names;
}

// Copies made while the batch went on are the export's when each page is that
// many-th copy; past a page that does not qualify the export makes them itself,
// and a copy made for another base, or left over, goes without a trace.
TEST_F(Destinations, CopiesMadeBeforehandServeOnlyAsTheCopiesTheyWereMadeFor) {
    const std::string one = wmf_page("UNO"), three = wmf_page("TRES"), four = wmf_page("CUATRO");
    add_page("page1.wmf", one);
    add_page("page2.wmf", "");
    add_page("page3.wmf", three);
    add_page("page4.wmf", four);
    write_bytes(dir / "FAC001.wmf", "earlier copy");
    for (const bool same_base : {true, false}) {
        SCOPED_TRACE(same_base ? "same base" : "base changed after the copies were made");
        outcome = {};
        {
            PreparedCopies prepared;
            for (std::size_t i = 0; i < pages.size(); ++i) prepared.make(i, pages.name(i));
            EXPECT_EQ(hidden_in(dir.path()).size(), 4u);
            if (!same_base) KRX.TMPFILE = (dir / "OTRA").string();
            EXPECT_EQ(export_page_images(pages, file, outcome, &prepared), 3);
            EXPECT_TRUE(outcome.output_errors.empty());
        }
        EXPECT_EQ(hidden_in(dir.path()), std::vector<std::string>{});
        const std::string copies = same_base ? "FAC" : "OTRA";
        EXPECT_EQ(test::read_file(dir / (copies + "001.wmf")), one);
        EXPECT_EQ(test::read_file(dir / (copies + "002.wmf")), three);
        EXPECT_EQ(test::read_file(dir / (copies + "003.wmf")), four);
        EXPECT_FALSE(fs::exists(dir / (copies + "004.wmf")));
    }
}

// The first copy that cannot be made ends the making; the export then tells
// why, and the earlier export stays as it was.
TEST_F(Destinations, ACopyThatCannotBeMadeBeforehandIsToldByTheExport) {
    add_page("page1.wmf", wmf_page("UNO"));
    add_page("page2.wmf", wmf_page("DOS"));
    add_page("page3.wmf", wmf_page("TRES"));
    write_bytes(dir / "FAC001.wmf", "earlier copy");
    fs::create_directory(dir / "FAC002.wmf");
    {
        PreparedCopies prepared;
        for (std::size_t i = 0; i < pages.size(); ++i) prepared.make(i, pages.name(i));
        EXPECT_EQ(hidden_in(dir.path()).size(), 1u);
        EXPECT_EQ(export_page_images(pages, file, outcome, &prepared), 0);
    }
    ASSERT_EQ(outcome.output_errors.size(), 1u);
    EXPECT_EQ(outcome.output_errors[0].message,
              "El destino " + base + "002.wmf es una carpeta, no un archivo: no se reemplaza.");
    EXPECT_EQ(test::read_file(dir / "FAC001.wmf"), "earlier copy");
    EXPECT_EQ(hidden_in(dir.path()), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(dir / "FAC.wkr"));
}

// A batch's list runs past the pieces it is written in: every copy is named
// once, in order, past 999 with a fourth digit, and the last copy is the last page.
TEST_F(Destinations, AListLongerThanItsPiecesNamesEveryCopyInOrder) {
    const int n = 2000;
    std::string expected = kHeader + "\r\n";
    for (int i = 1; i <= n; ++i) {
        add_page("p" + std::to_string(i) + ".wmf", "page " + std::to_string(i));
        char number[8];
        std::snprintf(number, sizeof number, "%03d", i);
        expected += base + number + ".wmf\r\n";
    }
    ASSERT_GT(expected.size(), 64u * 1024u);

    EXPECT_EQ(export_page_images(pages, file, outcome), n);
    EXPECT_EQ(test::read_file(dir / "FAC.wkr"), expected);
    EXPECT_EQ(test::read_file(dir / "FAC2000.wmf"), "page 2000");
    EXPECT_EQ(outcome.exported.first, base + "001.wmf");
    EXPECT_EQ(outcome.exported.last, base + "2000.wmf");
    EXPECT_EQ(outcome.exported.count, n);
}

TEST_F(Destinations, ArchivoLeavesTheFileEmptyAndOpenUntilClosed) {
    for (const bool existed : {true, false}) {
        if (existed) write_bytes(dir / "FAC.krt", "contents of an earlier run");
        else fs::remove(dir / "FAC.krt");
        prepare_plain_file(file, outcome);
        EXPECT_TRUE(file.is_open());
        EXPECT_EQ(file.name(), base + ".krt");
        EXPECT_EQ(fs::file_size(dir / "FAC.krt"), 0u);
        TextFile other;
        other.set_name(base + ".krt");
        EXPECT_NE(other.open(TextFile::Access::read_write_deny_write), 0);
        close_plain_file(file);
        EXPECT_FALSE(file.is_open());
        EXPECT_EQ(other.open(TextFile::Access::read_write_deny_write), 0);
        EXPECT_EQ(fs::file_size(dir / "FAC.krt"), 0u);
    }
}

TEST_F(Destinations, DiscoSwitchesThePrinterForGood) {
    PrinterSettings& printer = printer_settings();
    printer.set_current_printer("Impresora de la oficina principal, segundo piso");
    printer.set_print_to_file(false);
    KRX.DESTINO = "Disco";
    KRX.GENPRINT = "Generica";
    KRX.TMPFILE = (dir / "impreso.prn").string() + "   ";
    KRX.SAVPRINTER = "";

    setup_print_to_file();
    set_copies(2);
    EXPECT_EQ(KRX.SAVPRINTER.view(), std::string_view("Impresora de la oficina princi"));
    EXPECT_EQ(printer.current_printer(), "Generica");
    EXPECT_TRUE(printer.print_to_file());
    EXPECT_EQ(printer.print_file_name(), (dir / "impreso.prn").string());
    EXPECT_EQ(printer.copies(), 2);

    // Closing the preview without printing writes nothing and restores nothing.
    add_page("page1.wmf", wmf_page("UNO"));
    host_setup().preview_answer = 0;
    PrintPreviewClass preview;
    EXPECT_EQ(run_preview(preview, pages), 0);
    EXPECT_FALSE(fs::exists(dir / "impreso.prn"));
    EXPECT_EQ(printer.current_printer(), "Generica");
    EXPECT_TRUE(printer.print_to_file());
}

TEST_F(Destinations, PrintingFromThePreviewFillsThePrintFile) {
    KRX.GENPRINT = "Generica";
    KRX.TMPFILE = (dir / "impreso.pdf").string();
    setup_print_to_file();
    set_copies(2);
    add_page("page1.wmf", wmf_page("PRIMERA"));
    add_page("page2.wmf", wmf_page("SEGUNDA"));

    host_setup().preview_answer = 1;
    PrintPreviewClass preview;
    ASSERT_NE(run_preview(preview, pages), 0);
    print_pages(pages, texts({"FV-1", "FV-2"}), {true, true}, "EMPRESA DE PRUEBA   ", false, outcome);
    ASSERT_TRUE(outcome.printed);
    EXPECT_TRUE(outcome.printed->to_file);
    EXPECT_EQ(outcome.printed->name, (dir / "impreso.pdf").string());
    EXPECT_TRUE(outcome.output_errors.empty());

    const std::string info = test::run_process("pdfinfo '" + (dir / "impreso.pdf").string() + "'").out;
    const auto pages_at = info.find("Pages:");
    ASSERT_NE(pages_at, std::string::npos) << info;
    EXPECT_EQ(std::stoi(info.substr(pages_at + 6)), 4) << info;
    EXPECT_NE(info.find("Author:          EMPRESA DE PRUEBA\n"), std::string::npos) << info;
    EXPECT_NE(info.find("Subject:         Facturas de venta FV-1 a FV-2\n"), std::string::npos) << info;
    const std::string text = test::run_process("pdftotext '" + (dir / "impreso.pdf").string() + "' -").out;
    EXPECT_NE(text.find("SEGUNDA"), std::string::npos) << text;
}

TEST_F(Destinations, PrintingFailureReachesTheOutcomeOnce) {
    PrinterSettings& printer = printer_settings();
    printer.set_print_to_file(false);
    printer.set_current_printer("Impresora Inexistente 7f3a");
    add_page("page1.wmf", wmf_page("UNO"));

    ::testing::internal::CaptureStderr();
    print_pages(pages, texts({"FV-1"}), {true}, "EMPRESA", false, outcome);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "the command tells it, from the outcome";
    EXPECT_FALSE(outcome.printed);
    ASSERT_EQ(outcome.output_errors.size(), 1u);
    EXPECT_EQ(outcome.output_errors[0].message, "No hay impresora disponible: Impresora Inexistente 7f3a.");
}

TEST_F(Destinations, AFailedCopyLeavesTheEarlierExportAsItWas) {
    write_bytes(dir / "FAC.wkr", "earlier list\r\n");
    write_bytes(dir / "FAC001.wmf", "earlier copy");
    add_page("page1.wmf", wmf_page("UNO"));
    add_page("page2.wmf", wmf_page("DOS"));
    // A folder where the second copy goes: no file can replace it.
    fs::create_directory(dir / "FAC002.wmf");

    EXPECT_EQ(export_page_images(pages, file, outcome), 0);
    EXPECT_TRUE(outcome.exported.empty());
    EXPECT_EQ(outcome.export_list, "");
    ASSERT_EQ(outcome.output_errors.size(), 1u);
    EXPECT_EQ(outcome.output_errors[0].message,
              "El destino " + base + "002.wmf es una carpeta, no un archivo: no se reemplaza.");
    EXPECT_EQ(test::read_file(dir / "FAC.wkr"), "earlier list\r\n");
    EXPECT_EQ(test::read_file(dir / "FAC001.wmf"), "earlier copy");
    // No temporary file of the export is left.
    EXPECT_EQ(files_in_dir(), (std::vector<std::string>{"FAC.wkr", "FAC001.wmf", "FAC002.wmf", "page1.wmf", "page2.wmf"}));
}

TEST_F(Destinations, HeadlessPreviewGivesTheHostsAnswer) {
    add_page("page1.wmf", wmf_page("UNO"));
    for (const std::uint8_t answer : {0, 1, 7}) {
        host_setup().preview_answer = answer;
        PrintPreviewClass preview;
        EXPECT_EQ(run_preview(preview, pages), answer);
        EXPECT_TRUE(preview.allow_user_zoom);
        EXPECT_TRUE(preview.maximize);
    }
}

}  // namespace
}  // namespace vta
