// SPDX-License-Identifier: Apache-2.0
#include "host/qt_device_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QApplication>
#include <QFileDialog>
#include <QFontComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QPushButton>
#include <QSpinBox>

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/platform/qt_support.h"
#include "tests/support/cups_server.h"
#include "tests/support/test_env.h"

namespace vta {
namespace {

// Finds a dialog's widget by object name and type; both must match. A failed lookup is recorded
// under the name asked for.
template <class T>
T* field(QWidget* dialog, const char* name) {
    auto* w = dialog->findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// The text must match in full, with any "&" that marks the shortcut key. click() runs the button's
// handlers before it returns, so the caller can look at the result at once.
void press(QWidget* dialog, const QString& text) {
    for (auto* b : dialog->findChildren<QPushButton*>())
        if (b->text() == text) return b->click();
    ADD_FAILURE() << "no button " << text.toStdString();
}

// Answers that differ from the dialog's starting ones, so a field that ignored its value would
// show. The file name is in Windows-1252, as the answers hold it.
DeviceAnswers prefilled() {
    DeviceAnswers a;
    a.destino = "Disco";
    a.tmpfile = "/tmp/factura\xF1";
    a.copias = 3;
    a.slcfont = true;
    a.typeface = "Garamond";
    a.fontsize = 12;
    a.landscape = true;
    return a;
}

TEST(QtDeviceDialog, ListsTheMachinesPrintersAndAnswersTheOneChosen) {
    test::CupsServer cups;
    std::string why;
    if (!cups.start(why)) GTEST_SKIP() << "No private CUPS daemon here, so no printer to list: " << why;
    // The Qt print support asks CUPS through the same library, on this thread.
    cupsSetServer(cups.socket().c_str());
    DeviceAnswers a;
    // run_device_dialog does not return until the dialog closes, so the driver is set up first and
    // works the widgets from inside that call.
    test::ModalDriver driver([&](QWidget* d) {
        auto* printers = field<QComboBox>(d, "impresora");
        EXPECT_TRUE(printers->isEnabled());
        // findText gives -1 for a name that is not in the box.
        const int at = printers->findText(QString::fromStdString(cups.queue()));
        ASSERT_GE(at, 0) << "the queue is not listed";
        printers->setCurrentIndex(at);
        press(d, "Aceptar");
    });
    // The result is kept and checked later, so that the CUPS server setting is put back whatever
    // the outcome.
    const bool accepted = run_device_dialog(a);
    cupsSetServer(nullptr);
    EXPECT_TRUE(accepted);
    EXPECT_EQ(a.printer, cups.queue());
}

TEST(QtDeviceDialog, ShowsTheAnswersItWasGiven) {
    DeviceAnswers a = prefilled();
    test::ModalDriver driver([](QWidget* d) {
        EXPECT_EQ(field<QComboBox>(d, "destino")->currentText(), "Disco");
        // The single byte F1 of the answer must appear as "ñ" in the field.
        EXPECT_EQ(field<QLineEdit>(d, "tmpfile")->text(), QString::fromUtf8("/tmp/facturañ"));
        EXPECT_EQ(field<QSpinBox>(d, "copias")->value(), 3);
        EXPECT_TRUE(field<QCheckBox>(d, "slcfont")->isChecked());
        EXPECT_EQ(field<QFontComboBox>(d, "typeface")->currentText(), "Garamond");
        EXPECT_EQ(field<QSpinBox>(d, "fontsize")->value(), 12);
        EXPECT_TRUE(field<QCheckBox>(d, "landscape")->isChecked());
        // Leaves a picture of the filled dialog beside the test program.
        const auto png = test::binary_dir() / "vta51-device-dialog.png";
        EXPECT_TRUE(d->grab().save(QString::fromStdString(png.string()), "PNG"));
        press(d, "Cancelar");
    });
    EXPECT_FALSE(run_device_dialog(a));
    // Without this check, a dialog that closed before the driver reached it would pass with none
    // of the fields looked at.
    EXPECT_TRUE(driver.acted());
    // Cancel leaves the answers as they were.
    EXPECT_EQ(a.destino, "Disco");
    EXPECT_EQ(a.copias, 3);
}

TEST(QtDeviceDialog, OkReturnsTheChoicesInWindows1252) {
    DeviceAnswers a;
    test::ModalDriver driver([](QWidget* d) {
        auto* destino = field<QComboBox>(d, "destino");
        EXPECT_EQ(destino->currentText(), "Pantalla");
        // The font fields count only when the override is on.
        EXPECT_FALSE(field<QSpinBox>(d, "fontsize")->isEnabled());
        destino->setCurrentText("MetaFile");
        field<QLineEdit>(d, "tmpfile")->setText(QString::fromUtf8("/tmp/año/FAC"));
        field<QSpinBox>(d, "copias")->setValue(2);
        field<QCheckBox>(d, "slcfont")->setChecked(true);
        EXPECT_TRUE(field<QSpinBox>(d, "fontsize")->isEnabled());
        // Sets the text itself and picks no list entry, so the machine need not have the font
        // installed.
        field<QFontComboBox>(d, "typeface")->setEditText("Arial");
        field<QSpinBox>(d, "fontsize")->setValue(9);
        press(d, "Aceptar");
    });
    ASSERT_TRUE(run_device_dialog(a));
    EXPECT_EQ(a.destino, "MetaFile");
    // The two UTF-8 bytes of "ñ" come back as the one byte F1.
    EXPECT_EQ(a.tmpfile, "/tmp/a\xF1o/FAC");
    EXPECT_EQ(a.copias, 2);
    EXPECT_TRUE(a.slcfont);
    EXPECT_EQ(a.typeface, "Arial");
    EXPECT_EQ(a.fontsize, 9);
    EXPECT_FALSE(a.landscape);
}

TEST(QtDeviceDialog, DestinationOutsideTheListIsKeptAndClosingCancels) {
    DeviceAnswers a;
    a.destino = "Impresora";
    test::ModalDriver driver([](QWidget* d) {
        EXPECT_EQ(field<QComboBox>(d, "destino")->currentText(), "Impresora");
        // Qt treats closing a dialog as rejecting it, so this must answer false just as Cancelar
        // does.
        qobject_cast<QDialog*>(d)->close();
    });
    EXPECT_FALSE(run_device_dialog(a));
    EXPECT_TRUE(driver.acted());
    EXPECT_EQ(a.destino, "Impresora");
}

TEST(QtDeviceDialog, AcceptedUnchangedKeepsTheSpellingOfTheDestination) {
    // "disco" is not "Disco" to the run, so the dialog must not correct it.
    for (const char* given : {"disco", "metafile"}) {
        SCOPED_TRACE(given);
        DeviceAnswers a;
        a.destino = given;
        a.tmpfile = "/tmp/fac";
        test::ModalDriver driver([](QWidget* d) { press(d, "Aceptar"); });
        ASSERT_TRUE(run_device_dialog(a));
        EXPECT_EQ(a.destino, given);
        // "disco" gets no ".pdf" added, while "Disco" with the same name would: the spelling
        // decides.
        EXPECT_EQ(a.tmpfile, "/tmp/fac");
        EXPECT_FALSE(a.slcfont);
        EXPECT_EQ(a.copias, 1);
    }
}

TEST(QtDeviceDialog, FileDestinationsNeedANameTheRunCanUseAndAPrintFileGetsPdf) {
    struct Case {
        const char* destino;
        std::string typed;      // UTF-8
        std::string answered;   // Windows-1252; empty when the dialog refuses
        const char* reason;     // the start of what it says beside the field
    };
    // With "Disco" the four characters of ".pdf" take it past the limit of 60 and it is refused;
    // with "MetaFile" nothing is added and its 58 characters fit.
    const std::string long_name = "/tmp/" + std::string(53, 'f');  // 58 characters, 62 with ".pdf"
    // A name of blanks counts as missing. An ending of ".PDF" is accepted as it stands, and the
    // dot in the directory "v1.2" is not taken for an ending. Case matters in "disco", which needs
    // no name, but "archivo" needs one in small letters too.
    const Case cases[] = {
        {"Disco", "", "", "Falta el nombre: Disco escribe archivos."},
        {"Disco", "   ", "", "Falta el nombre: Disco escribe archivos."},
        {"archivo", "", "", "Falta el nombre: archivo escribe archivos."},
        {"MetaFile", "", "", "Falta el nombre: MetaFile escribe archivos."},
        {"Disco", "/tmp/año/fac", "/tmp/a\xF1o/fac.pdf", ""},
        {"Disco", "/tmp/fac.PDF", "/tmp/fac.PDF", ""},
        {"Disco", "/tmp/v1.2/fac", "/tmp/v1.2/fac.pdf", ""},
        // Bases name files of their own endings: nothing is added.
        {"MetaFile", "/tmp/fac", "/tmp/fac", ""},
        {"Archivo", "/tmp/fac", "/tmp/fac", ""},
        // "disco" prints on the printer, not into the file.
        {"disco", "", "", ""},
        {"Pantalla", "", "", ""},
        {"Disco", long_name, "", "El nombre tiene 62 caracteres y caben 60."},
        {"MetaFile", long_name, long_name, ""},
        {"MetaFile", "/tmp/日本", "", "El nombre tiene caracteres que un archivo de salida no admite."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.destino) + " «" + c.typed + "»");
        DeviceAnswers a;
        a.destino = c.destino;
        // An empty reason marks a case the dialog must accept.
        const bool refused = *c.reason != '\0';
        QString said;
        // Filled in by the driver while the dialog is open and checked after it has closed.
        bool open_after_ok = false;
        test::ModalDriver driver([&](QWidget* d) {
            auto* reason = field<QLabel>(d, "tmpfile_reason");
            EXPECT_FALSE(reason->isVisible());
            field<QLineEdit>(d, "tmpfile")->setText(QString::fromStdString(c.typed));
            press(d, "Aceptar");
            // An accepted dialog is hidden by the time the click returns; a refused one is still
            // on screen.
            open_after_ok = d->isVisible();
            // A hidden label counts as having said nothing, which matches the empty reason of the
            // accepted cases.
            said = reason->isVisible() ? reason->text() : QString();
            if (!open_after_ok) return;
            // Typing again takes the reason away.
            EXPECT_EQ(d->focusWidget(), field<QLineEdit>(d, "tmpfile"));
            // A key event goes through the field as typing does. setText would not do for this,
            // since Qt does not report it as an edit by the user.
            QKeyEvent letter(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
            QApplication::sendEvent(field<QLineEdit>(d, "tmpfile"), &letter);
            EXPECT_FALSE(reason->isVisible());
            // A refused dialog stays open, so it is cancelled here to let run_device_dialog return
            // false.
            press(d, "Cancelar");
        });
        EXPECT_EQ(run_device_dialog(a), !refused);
        EXPECT_EQ(open_after_ok, refused);
        // The whole text is compared, so an accepted case must also have shown no reason.
        EXPECT_EQ(said.toStdString(), c.reason);
        if (!refused) {
            EXPECT_EQ(a.tmpfile, c.answered);
        }
    }
}

TEST(QtDeviceDialog, WithoutPrintersThePrinterBoxSaysSoAndAnswersNone) {
    // The test programs run without a print system.
    DeviceAnswers a;
    test::ModalDriver driver([](QWidget* d) {
        auto* printers = field<QComboBox>(d, "impresora");
        EXPECT_FALSE(printers->isEnabled());
        // The single entry is the notice itself, so the box is not left blank.
        EXPECT_EQ(printers->count(), 1);
        EXPECT_EQ(printers->currentText(), "(no hay impresoras)");
        press(d, "Aceptar");
    });
    ASSERT_TRUE(run_device_dialog(a));
    EXPECT_TRUE(driver.acted());
    // The notice is for show and must not come back as a printer name.
    EXPECT_EQ(a.printer, "");
}

TEST(QtDeviceDialog, ExaminarPutsThePickedFileInTheField) {
    const test::TempDir dir;
    const std::string picked = (dir / "elegido.pdf").string();
    DeviceAnswers a;
    a.destino = "Disco";
    bool picker_seen = false;
    test::ModalDriver driver([&](QWidget* d) {
        // The file dialog opens on top of this one; it is answered from a timer of its own.
        QTimer pick;
        pick.setInterval(10);
        int tries = 0;
        // Pressing Examinar does not return while the file dialog is open, so this runs from that
        // dialog's event loop, every 10 ms.
        QObject::connect(&pick, &QTimer::timeout, [&] {
            auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            // The file dialog may not be up yet at this tick; the next one looks again.
            if (!files) return;
            picker_seen = true;
            EXPECT_EQ(files->acceptMode(), QFileDialog::AcceptSave);
            // The person types the name in the dialog's name field and saves.
            auto* name = files->findChild<QLineEdit*>("fileNameEdit");
            if (name) name->setText(QString::fromStdString(picked));
            // Each tick tries to save until the dialog closes. After 299 tries, about three
            // seconds, or at once when the name field is not found, it is rejected so that the
            // test cannot hang. The cast is needed because QFileDialog makes accept() protected;
            // the call still reaches its override.
            if (name && ++tries < 300)
                static_cast<QDialog*>(files)->accept();  // as its Save button does
            else
                files->reject();
        });
        // Must start before the press, which blocks until the file dialog is gone.
        pick.start();
        press(d, "&Examinar…");
        EXPECT_EQ(field<QLineEdit>(d, "tmpfile")->text().toStdString(), picked);
        press(d, "Aceptar");
    });
    ASSERT_TRUE(run_device_dialog(a));
    EXPECT_TRUE(picker_seen);
    // The picked name already ends in ".pdf", so "Disco" adds nothing and it comes back unchanged.
    EXPECT_EQ(a.tmpfile, picked);
}

}  // namespace
}  // namespace vta
