// SPDX-License-Identifier: Apache-2.0
#include "host/qt_device_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QLineEdit>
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

template <class T>
T* field(QWidget* dialog, const char* name) {
    auto* w = dialog->findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
}

void press(QWidget* dialog, const QString& text) {
    for (auto* b : dialog->findChildren<QPushButton*>())
        if (b->text() == text) return b->click();
    ADD_FAILURE() << "no button " << text.toStdString();
}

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
    test::ModalDriver driver([&](QWidget* d) {
        auto* printers = field<QComboBox>(d, "impresora");
        EXPECT_TRUE(printers->isEnabled());
        const int at = printers->findText(QString::fromStdString(cups.queue()));
        ASSERT_GE(at, 0) << "the queue is not listed";
        printers->setCurrentIndex(at);
        press(d, "Aceptar");
    });
    const bool accepted = run_device_dialog(a);
    cupsSetServer(nullptr);
    EXPECT_TRUE(accepted);
    EXPECT_EQ(a.printer, cups.queue());
}

TEST(QtDeviceDialog, ShowsTheAnswersItWasGiven) {
    DeviceAnswers a = prefilled();
    test::ModalDriver driver([](QWidget* d) {
        EXPECT_EQ(field<QComboBox>(d, "destino")->currentText(), "Disco");
        EXPECT_EQ(field<QLineEdit>(d, "tmpfile")->text(), QString::fromUtf8("/tmp/facturañ"));
        EXPECT_EQ(field<QSpinBox>(d, "copias")->value(), 3);
        EXPECT_TRUE(field<QCheckBox>(d, "slcfont")->isChecked());
        EXPECT_EQ(field<QFontComboBox>(d, "typeface")->currentText(), "Garamond");
        EXPECT_EQ(field<QSpinBox>(d, "fontsize")->value(), 12);
        EXPECT_TRUE(field<QCheckBox>(d, "landscape")->isChecked());
        const auto png = test::binary_dir() / "vta51-device-dialog.png";
        EXPECT_TRUE(d->grab().save(QString::fromStdString(png.string()), "PNG"));
        press(d, "Cancelar");
    });
    EXPECT_FALSE(run_device_dialog(a));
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
        field<QFontComboBox>(d, "typeface")->setEditText("Arial");
        field<QSpinBox>(d, "fontsize")->setValue(9);
        press(d, "Aceptar");
    });
    ASSERT_TRUE(run_device_dialog(a));
    EXPECT_EQ(a.destino, "MetaFile");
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
        test::ModalDriver driver([](QWidget* d) { press(d, "Aceptar"); });
        ASSERT_TRUE(run_device_dialog(a));
        EXPECT_EQ(a.destino, given);
        EXPECT_FALSE(a.slcfont);
        EXPECT_EQ(a.copias, 1);
    }
}

}  // namespace
}  // namespace vta
