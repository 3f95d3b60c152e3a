// SPDX-License-Identifier: Apache-2.0
// The command's windows on a real X server, driven from the keyboard as a
// clerk would: the preview, the output-device dialog and the box that tells
// what went wrong. Screenshots are left in the build folder for a look.
#include <gtest/gtest.h>

#include <csignal>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/support/company_db.h"
#include "tests/support/pages.h"
#include "tests/support/test_env.h"
#include "tests/support/x_display.h"

namespace vta {
namespace {

namespace fs = std::filesystem;
using test::quoted;

constexpr double kWindowWait = 30;  // seconds; a sanitizer build starts slowly

// Three invoices of one page each.
void three_invoices(test::CompanyDb& db) {
    for (const char* n : {"1", "2", "3"}) {
        db.add_invoice(n, std::string("FV-000") + n);
        test::add_items(db, n, 2, 100);
    }
}

// The command on the display, with windows as a desktop starts it: no Qt
// platform forced, no printer; its temporary pages in the test's own folder.
std::string command_on(const test::XDisplay& x, const test::CompanyDb& db, const std::string& args) {
    return "exec env -u QT_QPA_PLATFORM DISPLAY=" + x.display() + " TMPDIR=" + quoted(db.dir.path().string()) +
           " " + quoted(test::vta51_command().string()) + " imprimir --usuario tester " + args;
}

std::string windowed(const test::XDisplay& x, const test::CompanyDb& db, const std::string& args) {
    return command_on(x, db, "--bd " + quoted(db.path()) + " --compania 01 " + args);
}

// Standard error as the person would read it: without the list of excused
// leaks a sanitized build adds at exit (Qt's fonts and session bus live on).
std::string said(const std::string& err) {
    return err.substr(0, err.find("-----------------------------------------------------\nSuppressions used:"));
}

fs::path shot(const std::string& name) { return test::binary_dir() / ("vta51-x-" + name + ".png"); }

void settle() { std::this_thread::sleep_for(std::chrono::milliseconds(1500)); }

TEST(Windows, PrintingWithoutAPrinterIsToldInABoxThePersonMustAcknowledge) {
    test::CompanyDb db;
    three_invoices(db);
    // Ctrl+P, Alt and the underlined letter, and Enter on the focused button
    // (the page area has the focus; the buttons before it are Cerrar and Imprimir).
    const char* const ways[] = {"ctrl+p", "alt+i", "shift+Tab shift+Tab Return"};
    for (const std::string way : ways) {
        SCOPED_TRACE(way);
        test::XDisplay x(1366, 768);
        if (!x.ok()) GTEST_SKIP() << x.why();
        test::Background run(windowed(x, db, "--destino Pantalla 1 2 3"));
        ASSERT_TRUE(x.wait_for_window("^Vista previa", kWindowWait)) << run.err();
        if (way == ways[0]) x.screenshot(shot("preview-1366"));
        x.keys(way);
        ASSERT_TRUE(x.wait_for_window("^Impresión de facturas$", kWindowWait)) << run.err();
        if (way == ways[0]) x.screenshot(shot("no-printer"));
        // The run waits for the person; the preview is gone.
        settle();
        EXPECT_TRUE(run.running());
        EXPECT_TRUE(x.has_window("^Impresión de facturas$"));
        EXPECT_FALSE(x.has_window("^Vista previa"));
        if (way == ways[2]) {
            // A session that logs out does not wait for the person: the run was over, its status stands.
            run.signal(SIGTERM);
        } else {
            x.keys("Return");
        }
        EXPECT_EQ(run.wait(kWindowWait), 4);
        EXPECT_NE(run.err().find("vta51: No hay una impresora predeterminada.\n"), std::string::npos) << run.err();
        EXPECT_EQ(run.out(), "Facturas impresas: 3; páginas: 3. Salida incompleta (vea los mensajes anteriores).\n");
    }
}

TEST(Windows, DeviceDialogTakesNoFileDestinationWithoutANameAndGivesAPrintFileItsPdf) {
    test::CompanyDb db;
    three_invoices(db);
    test::XDisplay x(1366, 768);
    if (!x.ok()) GTEST_SKIP() << x.why();
    // Without --destino the dialog asks where the pages go.
    test::Background run(windowed(x, db, "1"));
    ASSERT_TRUE(x.wait_for_window("^Dispositivo de salida$", kWindowWait)) << run.err();
    // The destination after Pantalla is Disco; Enter presses Aceptar.
    x.keys("Down Return");
    settle();
    x.screenshot(shot("device-refused"));
    EXPECT_TRUE(x.has_window("^Dispositivo de salida$"));
    EXPECT_FALSE(x.has_window("^Vista previa"));
    ASSERT_TRUE(run.running());

    // The focus is in the name field now; a name without an extension.
    const std::string base = (db.dir / "fac").string();
    x.type(base);
    x.keys("Return");
    ASSERT_TRUE(x.wait_for_window("^Vista previa", kWindowWait)) << run.err();
    x.keys("ctrl+p");
    EXPECT_EQ(run.wait(kWindowWait), 0) << run.err();
    EXPECT_TRUE(fs::is_regular_file(base + ".pdf"));
    EXPECT_EQ(run.out(), "Facturas impresas: 1; páginas: 1. Impreso en el archivo " + base + ".pdf.\n");
}

TEST(Windows, PreviewPagesFromThePageBoxAndPageDownScrollsAPageTallerThanTheScreen) {
    test::CompanyDb db;
    three_invoices(db);
    struct Screen {
        int width, height;
        bool opens_at_width;  // the whole page would be too small to read
    };
    for (const Screen s : {Screen{1366, 768, true}, Screen{1600, 1200, false}}) {
        const std::string size = std::to_string(s.width) + "x" + std::to_string(s.height);
        SCOPED_TRACE(size);
        test::XDisplay x(s.width, s.height);
        if (!x.ok()) GTEST_SKIP() << x.why();
        test::Background run(windowed(x, db, "--destino Pantalla 1 2 3"));
        // The title names the page shown; a slow machine may take a moment to turn it.
        const auto shows = [&x](int page) {
            const std::string title = "Vista previa — página " + std::to_string(page) + " de 3";
            return x.wait_for_window("^" + title + "$", 15).has_value() ? title
                                                                         : x.wait_for_window("^Vista previa", 1).value_or("");
        };
        ASSERT_TRUE(x.wait_for_window("^Vista previa", kWindowWait)) << run.err();
        EXPECT_EQ(shows(1), "Vista previa — página 1 de 3");
        const std::string top = x.screenshot(shot("preview-" + size));

        x.keys("Next");
        if (s.opens_at_width) {
            // The rest of page 1 first: the screen moves, the page stays; then page 2 from its top.
            std::string now = x.screenshot(shot("preview-" + size + "-scrolled"));
            for (int i = 0; i < 50 && now == top; ++i) now = x.screenshot(shot("preview-" + size + "-scrolled"));
            EXPECT_NE(now, top);
            EXPECT_TRUE(x.has_window("^Vista previa — página 1 de 3$"));
            x.keys("Next");
        }
        EXPECT_EQ(shows(2), "Vista previa — página 2 de 3");

        // Alt+P goes to the page box; the number typed and Enter turn to it.
        x.keys("alt+p");
        x.type("3");
        x.keys("Return");
        EXPECT_EQ(shows(3), "Vista previa — página 3 de 3");
        // Page Up at the top of a page goes to the end of the one before.
        x.keys("Prior");
        EXPECT_EQ(shows(2), "Vista previa — página 2 de 3");
        x.screenshot(shot("preview-" + size + "-page2"));

        x.keys("alt+c");
        EXPECT_EQ(run.wait(kWindowWait), 0) << run.err();
        EXPECT_EQ(run.out(), "Facturas impresas: 3; páginas: 3. No se imprimió (la vista previa no pidió imprimir).\n");
    }
}

TEST(Windows, EmptyRunCannotBePrintedAndItsUnprintedInvoiceIsToldOnClosing) {
    test::CompanyDb db;
    three_invoices(db);
    test::XDisplay x(1366, 768);
    if (!x.ok()) GTEST_SKIP() << x.why();
    test::Background run(windowed(x, db, "--destino Pantalla 99"));
    ASSERT_TRUE(x.wait_for_window("^Vista previa — sin páginas$", kWindowWait)) << run.err();
    x.screenshot(shot("preview-empty"));
    x.keys("ctrl+p alt+i");
    settle();
    EXPECT_TRUE(x.has_window("^Vista previa — sin páginas$"));
    EXPECT_FALSE(x.has_window("^Impresión de facturas$"));
    x.keys("Escape");
    ASSERT_TRUE(x.wait_for_window("^Impresión de facturas$", kWindowWait)) << run.err();
    x.screenshot(shot("unprinted"));
    EXPECT_TRUE(run.running());
    x.keys("Return");
    EXPECT_EQ(run.wait(kWindowWait), 5);
    EXPECT_EQ(said(run.err()), "vta51: No existe la factura 99.\n");
}

TEST(Windows, RunRefusedBeforeItStartsIsToldInABoxToo) {
    test::CompanyDb db;
    test::XDisplay x(1366, 768);
    if (!x.ok()) GTEST_SKIP() << x.why();
    const std::string missing = (db.dir / "otra.db").string();
    test::Background run(command_on(x, db, "--bd " + quoted(missing) + " 1"));
    ASSERT_TRUE(x.wait_for_window("^Impresión de facturas$", kWindowWait)) << run.err();
    settle();
    EXPECT_TRUE(run.running());
    x.keys("Return");
    EXPECT_EQ(run.wait(kWindowWait), 1);
    EXPECT_EQ(said(run.err()), "vta51: No existe la base de datos: " + missing + ".\n");
}

}  // namespace
}  // namespace vta
