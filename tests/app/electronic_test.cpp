// SPDX-License-Identifier: Apache-2.0
// Electronic invoices through the vta51 command: the QR code read back by an
// independent decoder from every way a page is drawn, the CUFE on the page,
// and companies that do not use it printing exactly what they printed before.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <QImage>
#include <QPainter>

#include "form/electronic_block.h"
#include "platform/device/qt_app.h"
#include "platform/device/qt_page_painter.h"
#include "tests/support/company_db.h"
#include "tests/support/pages.h"

namespace vta {
namespace {

namespace fs = std::filesystem;
using test::CompanyDb;
using test::quoted;
using test::run_process;
using test::vta51;

constexpr const char* kAnnexCufe =
    "8bb918b19ba22a694f1da11c643b5e9de39adf60311cf179179e9b33381030bcd4c3c3f156c506ed5908f9276f5bd9b4";

// The worked example of the DIAN's technical annex as table rows: the company
// NIT with dots and check digit, the invoice's time in its own column.
void annex_company(CompanyDb& db, const std::string& electronica = "1") {
    db.sql("INSERT INTO PRO(IDTERCERO, RAZONSOCIAL, DV, DIRECCION, CIUDAD, TELEFONOS) VALUES "
           "('800199436', 'Cliente S.A.S.', '1', 'Calle 1', '11001', '601');"
           "INSERT INTO FCT(CNSFCT, IDTERCERO, N_FACTURA, F_FACTURA, F_VENCE, CIUDAD, H_FACTURA) VALUES "
           "('E1', '800199436', '323200000129', '2019-01-16', '2019-02-15', '11001', '10:53:10');"
           "INSERT OR REPLACE INTO VSV(CIAUSR, CLAVE, VALOR) VALUES ('01', 'Fct:Nit', '700.085.371 - 5'),"
           "('01', 'Fct:ClaveTecnica', '693ff6f2a553c3646a063436fd4dd9ded0311471'), ('01', 'Fct:Ambiente', '1');");
    if (!electronica.empty())
        db.sql("INSERT OR REPLACE INTO VSV(CIAUSR, CLAVE, VALOR) VALUES ('01', 'Fct:Electronica', '" + electronica + "');");
    test::add_items(db, "E1", 1, 1500000);
    test::add_vat(db, "E1", 19);
}

std::string annex_qr_text(const std::string& cufe) {
    return "NumFac: 323200000129\nFecFac: 2019-01-16\nHorFac: 10:53:10-05:00\nNitFac: 700085371\n"
           "DocAdq: 800199436\nValFac: 1500000.00\nValIva: 285000.00\nValOtroIm: 0.00\nValTolFac: 1785000.00\n"
           "CUFE: " + cufe + "\nQRCode: https://catalogo-vpfe.dian.gov.co/document/searchqr?documentkey=" + cufe;
}

bool installed(const char* program) {
    return run_process(std::string("command -v ") + program + " >/dev/null").status == 0;
}

// What zbarimg reads from a picture: each symbol's text and a newline.
std::string decoded(const fs::path& picture) {
    const auto r = run_process("zbarimg --quiet --raw " + quoted(picture.string()));
    EXPECT_EQ(r.status, 0) << picture << ": " << r.err;
    return r.out;
}

// A PDF's first page at so many dots per inch.
fs::path pdf_picture(const fs::path& pdf, int dpi) {
    const fs::path png = pdf.parent_path() / (pdf.stem().string() + "-pagina");
    const auto r = run_process("pdftoppm -r " + std::to_string(dpi) + " -png -singlefile " + quoted(pdf.string()) + " " +
                               quoted(png.string()));
    EXPECT_EQ(r.status, 0) << r.err;
    return png.string() + ".png";
}

// The CUFE as the page shows it: its groups joined in their order.
std::string cufe_on(const Page& page) {
    std::string s;
    for (const DrawOp& op : page.ops) {
        const auto* t = std::get_if<TextOp>(&op);
        if (!t || t->font >= page.fonts.size() || page.fonts[t->font].face_name() != "Courier New") continue;
        s.append(page.text_of(*t));
    }
    return s;
}

TEST(ElectronicPages, TheQrCodeReadsBackExactlyFromThePdfAndFromTheWmfReaders) {
    ASSERT_TRUE(installed("zbarimg")) << "zbar-tools is not installed (scripts/setup)";
    CompanyDb db;
    annex_company(db);
    const std::string expected = annex_qr_text(kAnnexCufe) + "\n";

    const fs::path pdf = db.dir / "factura.pdf";
    const auto printed = run_process(vta51("imprimir --bd " + quoted(db.path()) + " --compania 01 --sin-ventanas --pdf " +
                                           quoted(pdf.string()) + " E1"));
    ASSERT_EQ(printed.status, 0) << printed.err;
    // Our PDF at a modest scan's resolution.
    EXPECT_EQ(decoded(pdf_picture(pdf, 150)), expected) << "PDF";

    const auto exported = test::export_pages(db.path(), db.dir.path(), "E1");
    ASSERT_EQ(exported.process.status, 0) << exported.process.err;
    ASSERT_EQ(exported.pages.size(), 1u);
    EXPECT_EQ(cufe_on(exported.pages[0]), kAnnexCufe);
    EXPECT_TRUE(test::has_text(exported.pages[0], page_of_pages(1, 1)));
    EXPECT_TRUE(test::has_text(exported.pages[0], "10:53:10"));
    EXPECT_FALSE(test::has_text(exported.pages[0], std::string(kTestEnvironment)));  // Fct:Ambiente is 1
    const fs::path wmf = test::copy_name(exported.base, 1);

    if (installed("soffice")) {
        const fs::path out = db.dir / "libreoffice";
        const auto r = run_process("soffice -env:UserInstallation=file://" + (db.dir / "perfil").string() +
                                   " --headless --convert-to pdf --outdir " + quoted(out.string()) + " " +
                                   quoted(wmf.string()));
        ASSERT_EQ(r.status, 0) << r.err;
        // It shrinks the letter page onto A4 inside margins.
        EXPECT_EQ(decoded(pdf_picture(out / (wmf.stem().string() + ".pdf"), 300)), expected) << "LibreOffice";
    } else {
        ADD_FAILURE() << "LibreOffice is not installed (scripts/setup)";
    }

    // The preview paints the page read back from its file, as here.
    ensure_gui_application();
    QImage shown(2550, 3300, QImage::Format_RGB32);
    shown.fill(Qt::white);
    {
        QPainter painter(&shown);
        paint_page(exported.pages[0], painter, QRectF(0, 0, shown.width(), shown.height()));
    }
    const fs::path preview = db.dir / "vista.png";
    ASSERT_TRUE(shown.save(QString::fromStdString(preview.string())));
    EXPECT_EQ(decoded(preview), expected) << "Qt painter, preview";

    // libwmf's two paths and ImageMagick, whose WMF coder stands on libwmf, at 300 dots per inch:
    // at 150 the first and the last widen every dark rectangle by a pixel.
    const std::string w = quoted(wmf.string());
    const fs::path gd = db.dir / "libwmf.png", svg = db.dir / "libwmf.svg", svg_png = db.dir / "libwmf-svg.png",
                   im = db.dir / "imagemagick.png";
    const std::string size = " --maxpect --maxwidth=2550 --maxheight=3300 ";
    auto r = run_process("wmf2gd -t png" + size + "-o " + quoted(gd.string()) + " " + w);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(decoded(gd), expected) << "libwmf";
    // wmf2svg leaves out the SVG namespace and writes the texts' bytes as they are.
    const std::string raw = quoted((db.dir / "libwmf-raw.svg").string());
    r = run_process("wmf2svg --inline" + size + "-o " + raw + " " + w + " && iconv -f CP1252 -t UTF-8 " + raw +
                    " | sed 's#<svg #<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" #' > " +
                    quoted(svg.string()) + " && rsvg-convert -b white -o " + quoted(svg_png.string()) + " " +
                    quoted(svg.string()));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(decoded(svg_png), expected) << "libwmf, SVG";
    r = run_process("/usr/bin/convert -density 300 " + w + " -background white -flatten " + quoted(im.string()));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(decoded(im), expected) << "ImageMagick";
}

TEST(ElectronicPages, AProvidersCufePrintsAsItIsOnThePageAndInTheCode) {
    CompanyDb db;
    annex_company(db);
    const std::string given = "0f" + std::string(94, '7');
    db.sql("UPDATE FCT SET CUFE = '" + given + "';");
    const auto exported = test::export_pages(db.path(), db.dir.path(), "E1");
    ASSERT_EQ(exported.process.status, 0) << exported.process.err;
    ASSERT_EQ(exported.pages.size(), 1u);
    EXPECT_EQ(cufe_on(exported.pages[0]), given);
    if (installed("zbarimg")) {
        const fs::path gd = db.dir / "libwmf.png";
        ASSERT_EQ(run_process("wmf2gd -t png --maxpect --maxwidth=2550 --maxheight=3300 -o " + quoted(gd.string()) + " " +
                              quoted(test::copy_name(exported.base, 1).string())).status, 0);
        EXPECT_EQ(decoded(gd), annex_qr_text(given) + "\n");
    }
}

TEST(ElectronicPages, ACompanyThatDoesNotSwitchItOnPrintsTheSameBytesAsOneWithoutTheSettings) {
    CompanyDb plain;
    plain.sql("INSERT INTO PRO(IDTERCERO, RAZONSOCIAL, DV, DIRECCION, CIUDAD, TELEFONOS) VALUES "
              "('800199436', 'Cliente S.A.S.', '1', 'Calle 1', '11001', '601');"
              "INSERT INTO FCT(CNSFCT, IDTERCERO, N_FACTURA, F_FACTURA, F_VENCE, CIUDAD, H_FACTURA) VALUES "
              "('E1', '800199436', '323200000129', '2019-01-16', '2019-02-15', '11001', '10:53:10');"
              "INSERT OR REPLACE INTO VSV(CIAUSR, CLAVE, VALOR) VALUES ('01', 'Fct:Nit', '700.085.371 - 5');");
    test::add_items(plain, "E1", 1, 1500000);
    test::add_vat(plain, "E1", 19);
    const auto reference = test::export_pages(plain.path(), plain.dir.path(), "E1");
    ASSERT_EQ(reference.process.status, 0) << reference.process.err;
    const std::string expected = test::read_file(test::copy_name(reference.base, 1));
    ASSERT_FALSE(expected.empty());

    for (const char* electronica : {"0", "", "2", "si", " 1"}) {
        SCOPED_TRACE(std::string("Fct:Electronica = '") + electronica + "'");
        CompanyDb db;
        annex_company(db, electronica);
        db.sql("INSERT OR REPLACE INTO VSV(CIAUSR, CLAVE, VALOR) VALUES ('01', 'Fct:UrlDian', 'https://ejemplo.test/?k=');"
               "UPDATE FCT SET CUFE = '" + std::string(kAnnexCufe) + "';");
        const auto e = test::export_pages(db.path(), db.dir.path(), "E1");
        ASSERT_EQ(e.process.status, 0) << e.process.err;
        ASSERT_EQ(e.pages.size(), 1u);
        EXPECT_TRUE(test::read_file(test::copy_name(e.base, 1)) == expected);
        EXPECT_FALSE(fs::exists(test::copy_name(e.base, 2)));
    }

    CompanyDb on;
    annex_company(on, "1");
    const auto e = test::export_pages(on.path(), on.dir.path(), "E1");
    ASSERT_EQ(e.process.status, 0) << e.process.err;
    EXPECT_FALSE(test::read_file(test::copy_name(e.base, 1)) == expected);
}

TEST(ElectronicPages, ANewCompanyDatabaseHasTheElectronicColumns) {
    test::TempDir dir;
    const std::string path = (dir / "nueva.db").string();
    const auto created = run_process(vta51("crear-bd " + quoted(path)));
    ASSERT_EQ(created.status, 0) << created.err;
    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(handle, "SELECT name FROM pragma_table_info('FCT')", -1, &st, nullptr), SQLITE_OK);
    std::vector<std::string> names;
    while (sqlite3_step(st) == SQLITE_ROW) names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    sqlite3_close(handle);
    EXPECT_NE(std::find(names.begin(), names.end(), "H_FACTURA"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "CUFE"), names.end());
}

}  // namespace
}  // namespace vta
