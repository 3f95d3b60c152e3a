// SPDX-License-Identifier: Apache-2.0
// PDFs for the archive: what they say about themselves, PDF/A-1b, and one PDF
// per invoice named after its number.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/company_db.h"
#include "tests/support/pages.h"

namespace vta {
namespace {

namespace fs = std::filesystem;
using test::CompanyDb;
using test::quoted;
using test::run_process;
using test::vta51;

// "Comercializadora Ñandú S.A.S." in UTF-8, as the company's settings hold it.
const std::string kCompany = "Comercializadora \xC3\x91" "and\xC3\xBA S.A.S.";

void company_with_invoices(CompanyDb& db, const std::vector<std::string>& numbers) {
    db.sql("INSERT OR REPLACE INTO VSV(CIAUSR, CLAVE, VALOR) VALUES ('01', 'Fct:Razon_Social', '" + kCompany + "');");
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        const std::string cns = std::to_string(i + 1);
        db.add_invoice(cns, numbers[i]);
        test::add_items(db, cns, 2, 1000.0 * static_cast<double>(i + 1) + 7);
    }
}

std::string consecutives(std::size_t n) {
    std::string s;
    for (std::size_t i = 1; i <= n; ++i) s += " " + std::to_string(i);
    return s;
}

std::string pdfinfo(const fs::path& pdf, const std::string& options = "") {
    return run_process("pdfinfo " + options + " " + quoted(pdf.string())).out;
}

std::string pdftext(const fs::path& pdf) { return run_process("pdftotext -layout " + quoted(pdf.string()) + " -").out; }

TEST(Pdf, PrintFilesSayWhatTheyAreWhoseAndWhen) {
    CompanyDb db;
    company_with_invoices(db, {"FV-2001", "FV-2002", "FV-2003"});
    const fs::path own = db.dir / "propio.pdf", disco = db.dir / "disco.pdf";
    const struct {
        std::string args;
        fs::path pdf;
        std::string subject;
    } cases[] = {
        {"--pdf " + quoted(own.string()) + consecutives(3), own, "Facturas de venta FV-2001 a FV-2003"},
        {"--destino Disco --imprimir --archivo " + quoted(disco.string()) + " 2", disco, "Factura de venta FV-2002"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const auto r = run_process(vta51("imprimir --bd " + quoted(db.path()) + " --sin-ventanas " + c.args));
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string info = pdfinfo(c.pdf);
        EXPECT_EQ(test::pdfinfo_value(info, "Title"), "FACTURA DE VENTA") << info;
        EXPECT_EQ(test::pdfinfo_value(info, "Author"), kCompany) << info;
        EXPECT_EQ(test::pdfinfo_value(info, "Subject"), c.subject) << info;
        EXPECT_EQ(test::pdfinfo_value(info, "Creator"), "vta51") << info;
        EXPECT_NE(test::pdfinfo_value(info, "CreationDate"), "") << info;
        // Without --pdf-a the file claims no PDF/A conformance.
        EXPECT_EQ(pdfinfo(c.pdf, "-meta").find("pdfaid:part"), std::string::npos);
    }
}

TEST(Pdf, PdfAOneBEmbedsEveryFontAndAgreesWithItsMetadata) {
    CompanyDb db;
    company_with_invoices(db, {"FV-3001", "FV-3002"});
    const fs::path pdf = db.dir / "archivo.pdf";
    const auto r = run_process(vta51("imprimir --bd " + quoted(db.path()) + " --sin-ventanas --pdf-a --pdf " +
                                     quoted(pdf.string()) + consecutives(2)));
    ASSERT_EQ(r.status, 0) << r.err;

    // No PDF/A validator is packaged for Debian: pdfinfo and pdffonts check
    // what PDF/A-1b asks of such a file.
    const std::string info = pdfinfo(pdf);
    EXPECT_EQ(test::pdfinfo_value(info, "PDF version"), "1.4") << info;
    EXPECT_EQ(test::pdfinfo_value(info, "Metadata Stream"), "yes") << info;
    EXPECT_EQ(test::pdfinfo_value(info, "Encrypted"), "no") << info;
    const std::string xmp = pdfinfo(pdf, "-meta");
    EXPECT_NE(xmp.find("<pdfaid:part>1</pdfaid:part>"), std::string::npos) << xmp;
    EXPECT_NE(xmp.find("<pdfaid:conformance>B</pdfaid:conformance>"), std::string::npos) << xmp;
    // The document information and the metadata say the same.
    EXPECT_NE(xmp.find("<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">FACTURA DE VENTA</rdf:li>"), std::string::npos);
    EXPECT_NE(xmp.find("<dc:creator><rdf:Seq><rdf:li>" + kCompany + "</rdf:li>"), std::string::npos) << xmp;
    EXPECT_NE(xmp.find(">" + test::pdfinfo_value(info, "Subject") + "</rdf:li>"), std::string::npos) << xmp;
    EXPECT_NE(xmp.find("<pdf:Producer>" + test::pdfinfo_value(info, "Producer") + "</pdf:Producer>"), std::string::npos) << xmp;
    const std::string raw = test::read_file(pdf);
    EXPECT_NE(raw.find("/GTS_PDFA1"), std::string::npos) << "an output intent for PDF/A-1";

    const auto fonts = run_process("pdffonts " + quoted(pdf.string()));
    ASSERT_EQ(fonts.status, 0) << fonts.err;
    // Below the two header lines, one line per font; column "emb" says yes.
    std::vector<std::string> lines;
    for (std::size_t at = 0, next; (next = fonts.out.find('\n', at)) != std::string::npos; at = next + 1)
        lines.push_back(fonts.out.substr(at, next - at));
    ASSERT_GT(lines.size(), 2u) << fonts.out;
    const std::size_t emb = lines[0].find("emb");
    for (std::size_t i = 2; i < lines.size(); ++i) EXPECT_EQ(lines[i].substr(emb, 3), "yes") << lines[i];
    EXPECT_NE(pdftext(pdf).find("FV-3002"), std::string::npos);
}

TEST(Pdf, OnePdfPerInvoiceNamedSafelyAndNeverTwice) {
    CompanyDb db;
    // Windows-1252 reaches the page; the database holds UTF-8.
    const std::vector<std::string> numbers = {"FV-1001", "FV/1002", "FAC \xC3\x91-3", "../secreto", "fv-1001", "FV-1001"};
    company_with_invoices(db, numbers);
    // The first invoice fills two pages; its PDF holds both.
    test::add_items(db, "1", 20, 3, "EXT");
    const fs::path folder = db.dir / "por factura";
    const auto r = run_process(vta51("imprimir --bd " + quoted(db.path()) + " --sin-ventanas --copias 2 --pdf-a "
                                     "--pdf-por-factura " + quoted(folder.string()) + consecutives(numbers.size())));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Un PDF por factura en " + folder.string() + "."), std::string::npos) << r.out;

    const struct {
        std::string file, number;
    } expected[] = {
        {"FV-1001.pdf", "FV-1001"},          {"FV_1002.pdf", "FV/1002"}, {"FAC \xC3\x91-3.pdf", "FAC \xC3\x91-3"},
        {"_secreto.pdf", "../secreto"},      {"fv-1001-2.pdf", "fv-1001"}, {"FV-1001-3.pdf", "FV-1001"},
    };
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    EXPECT_EQ(names.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const auto& e = expected[i];
        SCOPED_TRACE(e.file);
        const fs::path pdf = folder / e.file;
        ASSERT_TRUE(fs::is_regular_file(pdf));
        // Each invoice once (the copies are for paper), with its own subject.
        EXPECT_EQ(test::pdfinfo_value(pdfinfo(pdf), "Pages"), i == 0 ? "2" : "1");
        EXPECT_EQ(test::pdfinfo_value(pdfinfo(pdf), "Subject"), "Factura de venta " + e.number);
        EXPECT_NE(pdfinfo(pdf, "-meta").find("<pdfaid:part>1</pdfaid:part>"), std::string::npos);
        // Each file embeds the fonts it uses.
        const auto check = run_process("qpdf --check " + quoted(pdf.string()));
        EXPECT_EQ(check.status, 0) << check.out << check.err;
        const std::string fonts = run_process("pdffonts " + quoted(pdf.string())).out;
        EXPECT_NE(fonts.find("+LiberationSans "), std::string::npos) << fonts;
        EXPECT_EQ(fonts.find(" no "), std::string::npos) << fonts;
        const std::string text = pdftext(pdf);
        // The items of the k-th invoice are worth k,007.00 each.
        const auto amount = [](std::size_t k) { return std::to_string(k + 1) + ",007.00"; };
        EXPECT_NE(text.find(e.number), std::string::npos) << text;
        EXPECT_NE(text.find(amount(i)), std::string::npos) << text;
        for (std::size_t j = 0; j < std::size(expected); ++j) {
            if (j != i) {
                EXPECT_EQ(text.find(amount(j)), std::string::npos) << text;
            }
        }
    }
}

// The document catalog as qpdf reads it.
std::string catalog(const fs::path& pdf) {
    const std::string trailer = run_process("qpdf --show-object=trailer " + quoted(pdf.string())).out;
    const std::size_t root = trailer.find("/Root ");
    if (root == std::string::npos) return trailer;
    return run_process("qpdf --show-object=" + std::to_string(std::stoi(trailer.substr(root + 6))) + " " +
                       quoted(pdf.string()))
        .out;
}

// Every PDF tells its language and has a reader show its title; the PDF of
// one invoice is titled with its number, as the form is titled in its mode.
TEST(Pdf, EveryPdfNamesItsLanguageAndShowsItsTitleWhichCarriesTheInvoicesNumber) {
    const struct {
        const char* electronica;
        std::string title;
    } modes[] = {{"0", "FACTURA DE VENTA"}, {"1", "FACTURA ELECTR\xC3\x93NICA DE VENTA"}};
    for (const auto& m : modes) {
        SCOPED_TRACE(std::string("Fct:Electronica = ") + m.electronica);
        CompanyDb db;
        company_with_invoices(db, {"FV-5001", "FV-5002"});
        db.sql(std::string("INSERT OR REPLACE INTO VSV(CIAUSR, CLAVE, VALOR) VALUES ('01', 'Fct:Electronica', '") +
               m.electronica + "');");
        const fs::path all = db.dir / "todas.pdf", folder = db.dir / "por factura";
        const auto r = run_process(vta51("imprimir --bd " + quoted(db.path()) + " --sin-ventanas --pdf-a --pdf " +
                                         quoted(all.string()) + " --pdf-por-factura " + quoted(folder.string()) +
                                         consecutives(2)));
        ASSERT_EQ(r.status, 0) << r.err;
        const struct {
            fs::path pdf;
            std::string title;
        } files[] = {{all, m.title}, {folder / "FV-5001.pdf", m.title + " FV-5001"},
                     {folder / "FV-5002.pdf", m.title + " FV-5002"}};
        for (const auto& f : files) {
            SCOPED_TRACE(f.pdf.string());
            const std::string shown = catalog(f.pdf);
            EXPECT_NE(shown.find("/Lang (es-CO)"), std::string::npos) << shown;
            EXPECT_NE(shown.find("/ViewerPreferences << /DisplayDocTitle true >>"), std::string::npos) << shown;
            EXPECT_EQ(test::pdfinfo_value(pdfinfo(f.pdf), "Title"), f.title);
            // The metadata says the same.
            const std::string xmp = pdfinfo(f.pdf, "-meta");
            EXPECT_NE(xmp.find("<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">" + f.title + "</rdf:li>"),
                      std::string::npos)
                << xmp;
            EXPECT_NE(xmp.find("<dc:language><rdf:Bag><rdf:li>es-CO</rdf:li></rdf:Bag></dc:language>"),
                      std::string::npos)
                << xmp;
        }
    }
}

// Two prefixes may number their invoices alike: one after the other, each
// still gets a PDF of its own, and neither holds the other's page.
TEST(Pdf, InvoicesOfOneNumberSideBySideGetAPdfEach) {
    CompanyDb db;
    company_with_invoices(db, {"1001", "1001"});
    const fs::path folder = db.dir / "por factura";
    const auto r = run_process(vta51("imprimir --bd " + quoted(db.path()) + " --sin-ventanas --pdf-por-factura " +
                                     quoted(folder.string()) + consecutives(2)));
    ASSERT_EQ(r.status, 0) << r.err;
    const struct {
        const char *file, *amount, *not_amount;
    } expected[] = {{"1001.pdf", "1,007.00", "2,007.00"}, {"1001-2.pdf", "2,007.00", "1,007.00"}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.file);
        const fs::path pdf = folder / e.file;
        ASSERT_TRUE(fs::is_regular_file(pdf));
        EXPECT_EQ(test::pdfinfo_value(pdfinfo(pdf), "Pages"), "1");
        const std::string text = pdftext(pdf);
        EXPECT_NE(text.find(e.amount), std::string::npos) << text;
        EXPECT_EQ(text.find(e.not_amount), std::string::npos) << text;
    }
}

// The PDF goes into its file as it is made and its information is appended:
// the file is whole for an independent reader whether it holds one page or
// hundreds, the last page included.
TEST(Pdf, AOnePageAndAHundredsOfPagesPdfAreWhole) {
    CompanyDb db;
    company_with_invoices(db, {"FV-4001"});
    const struct {
        int copies;
        const char* options;
    } cases[] = {{1, ""}, {1, " --pdf-a"}, {400, ""}, {400, " --pdf-a"}};
    for (const auto& c : cases) {
        const std::string pages = std::to_string(c.copies);
        SCOPED_TRACE(pages + c.options);
        const fs::path pdf = db.dir / ("copias " + pages + c.options + ".pdf");
        const auto r = run_process(vta51("imprimir --bd " + quoted(db.path()) + " --sin-ventanas --copias " + pages +
                                         c.options + " --pdf " + quoted(pdf.string()) + " 1"));
        ASSERT_EQ(r.status, 0) << r.err;
        const auto check = run_process("qpdf --check " + quoted(pdf.string()));
        EXPECT_EQ(check.status, 0) << check.out << check.err;
        EXPECT_NE(check.out.find("No syntax or stream encoding errors found"), std::string::npos) << check.out;
        const std::string info = pdfinfo(pdf);
        EXPECT_EQ(test::pdfinfo_value(info, "Pages"), pages) << info;
        EXPECT_EQ(test::pdfinfo_value(info, "Subject"), "Factura de venta FV-4001") << info;
        const auto last = run_process("pdftotext -f " + pages + " -l " + pages + " " + quoted(pdf.string()) + " -");
        EXPECT_NE(last.out.find("FV-4001"), std::string::npos) << last.out;
    }
}

// A face that a PDF cannot embed, though the preview draws it (a Type 1 font,
// colour bitmaps without outlines), gives way to the system's default face:
// every reader draws the text.
TEST(Pdf, AFaceThePdfCannotEmbedGivesWayToTheDefaultFace) {
    CompanyDb db;
    company_with_invoices(db, {"FV-5001"});
    const fs::path type1 = db.dir / "tipo1", config = db.dir / "fonts.conf";
    fs::create_directories(type1);
    fs::copy_file("/usr/share/fonts/type1/urw-base35/URWGothic-Book.t1", type1 / "URWGothic-Book.t1");
    {
        // The system's rules and TrueType faces, and the Type 1 face alone.
        std::ofstream conf(config);
        conf << "<?xml version=\"1.0\"?>\n<fontconfig>\n<dir>" << type1.string() << "</dir>\n"
             << "<include ignore_missing=\"yes\">/etc/fonts/conf.d</include>\n"
             << "<dir>/usr/share/fonts/truetype</dir>\n<cachedir>" << (db.dir / "cache").string()
             << "</cachedir>\n</fontconfig>\n";
    }
    const struct {
        std::string face, environment, format;
    } cases[] = {
        {"URW Gothic", "FONTCONFIG_FILE=" + quoted(config.string()) + " ", "Type 1"},
        {"Noto Color Emoji", "", "TrueType"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.face);
        ASSERT_EQ(run_process(c.environment + "fc-match -f '%{family}: %{fontformat}' " + quoted(c.face)).out,
                  c.face + ": " + c.format);
        const fs::path pdf = db.dir / (c.face + ".pdf");
        const auto r = run_process(c.environment + vta51("imprimir --bd " + quoted(db.path()) + " --sin-ventanas --fuente " +
                                                         quoted(c.face + ",10") + " --pdf " + quoted(pdf.string()) + " 1"));
        ASSERT_EQ(r.status, 0) << r.err;
        // The advances of a face of wide bitmaps spread the letters out: the
        // reader sees blanks between them.
        std::string text = pdftext(pdf);
        std::erase(text, ' ');
        EXPECT_NE(text.find("FV-5001"), std::string::npos) << text;
        EXPECT_NE(text.find("1,007.00"), std::string::npos) << text;
        const std::string fonts = run_process("pdffonts " + quoted(pdf.string())).out;
        EXPECT_NE(fonts.find("+DejaVuSans "), std::string::npos) << fonts;
        EXPECT_EQ(fonts.find(" no "), std::string::npos) << fonts;
        const auto drawn = run_process("pdftoppm -r 20 -png " + quoted(pdf.string()) + " " + quoted(pdf.string()));
        EXPECT_EQ(drawn.status, 0);
        EXPECT_EQ(drawn.err, "");
    }
}

// A face whose name has accents is the face the preview draws with: the
// name goes to the font system in UTF-8, not in the pages' code page.
TEST(Pdf, AFaceNamedWithAccentsIsFoundByItsName) {
    CompanyDb db;
    company_with_invoices(db, {"FV-5101"});
    const fs::path fonts = db.dir / "fuentes", config = db.dir / "fonts.conf", pdf = db.dir / "letra.pdf";
    fs::create_directories(fonts);
    // Liberation Sans renamed "Letra Ñandú", its PostScript name LetraNandu.
    const auto made = run_process(
        "/usr/bin/python3 -c 'import sys\nfrom fontTools.ttLib import TTFont\n"
        "f = TTFont(\"/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf\")\n"
        "n = f[\"name\"]\n[n.removeNames(nameID=k) for k in (16, 17, 21, 22)]\n"
        "[n.setName(v, k, *p) for p in ((3, 1, 0x409), (1, 0, 0)) "
        "for k, v in ((1, \"Letra \\u00d1and\\u00fa\"), (4, \"Letra \\u00d1and\\u00fa\"), (6, \"LetraNandu\"))]\n"
        "f.save(sys.argv[1])' " + quoted((fonts / "letra.ttf").string()));
    ASSERT_EQ(made.status, 0) << made.err;
    {
        std::ofstream conf(config);
        conf << "<?xml version=\"1.0\"?>\n<fontconfig>\n<dir>" << fonts.string() << "</dir>\n"
             << "<include ignore_missing=\"yes\">/etc/fonts/conf.d</include>\n"
             << "<dir>/usr/share/fonts/truetype</dir>\n<cachedir>" << (db.dir / "cache").string()
             << "</cachedir>\n</fontconfig>\n";
    }
    const std::string environment = "FONTCONFIG_FILE=" + quoted(config.string()) + " ";
    ASSERT_EQ(run_process(environment + "fc-match -f '%{postscriptname}' 'Letra \xC3\x91" "and\xC3\xBA'").out, "LetraNandu");
    const auto r = run_process(environment + vta51("imprimir --bd " + quoted(db.path()) +
                                                   " --sin-ventanas --fuente 'Letra \xC3\x91" "and\xC3\xBA,10' --pdf " +
                                                   quoted(pdf.string()) + " 1"));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string fonts_used = run_process("pdffonts " + quoted(pdf.string())).out;
    EXPECT_NE(fonts_used.find("+LetraNandu "), std::string::npos) << fonts_used;
    EXPECT_NE(pdftext(pdf).find("FV-5101"), std::string::npos);
}

// The per-invoice PDFs go in place as one set: one that cannot, because a
// folder has its name, keeps every other one out, and nothing half made stays.
TEST(Pdf, PerInvoicePdfsArriveAllOrNone) {
    CompanyDb db;
    company_with_invoices(db, {"FV-1", "FV-2"});
    const fs::path folder = db.dir / "pdf";
    fs::create_directories(folder / "FV-2.pdf");
    const auto r = run_process(vta51("imprimir --bd " + quoted(db.path()) + " --sin-ventanas --pdf-por-factura " +
                                     quoted(folder.string()) + " 1 2"));
    EXPECT_EQ(r.status, 4) << "the output failed";
    EXPECT_NE(r.err.find("El destino " + (folder / "FV-2.pdf").string() + " es una carpeta"), std::string::npos)
        << r.err;
    EXPECT_NE(r.out.find("Salida incompleta"), std::string::npos) << r.out;
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, (std::vector<std::string>{"FV-2.pdf"}));
    EXPECT_TRUE(fs::is_directory(folder / "FV-2.pdf"));
}

}  // namespace
}  // namespace vta
