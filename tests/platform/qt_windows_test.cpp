// SPDX-License-Identifier: Apache-2.0
#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "form/progress_window.h"
#include "platform/files/windows.h"
#include "tests/platform/qt_support.h"
#include "tests/support/test_env.h"

namespace vta {
namespace {

// The one progress dialog among the top-level widgets.
QDialog* progress_dialog() {
    QDialog* found = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* d = qobject_cast<QDialog*>(top);
        if (!d || !d->findChild<QProgressBar*>("control_1")) continue;
        EXPECT_EQ(found, nullptr) << "more than one progress window";
        found = d;
    }
    return found;
}

template <class T>
T* control(QDialog* d, int number) {
    return d->findChild<T*>(QStringLiteral("control_%1").arg(number));
}

TEST(QtProgressWindow, GeometryIsInDialogUnitsOfTheWindowFont) {
    const std::uint8_t value = 0;
    ProgressWindow w(&value);
    QDialog* d = progress_dialog();
    ASSERT_NE(d, nullptr);
    const QFontMetrics m(d->font());
    const double hu = m.averageCharWidth() / 4.0, vu = m.height() / 8.0;
    const auto near = [](int px, double expected) { return std::abs(px - expected) <= 1.0; };

    EXPECT_TRUE(near(d->width(), 142 * hu)) << d->width();
    EXPECT_TRUE(near(d->height(), 59 * vu)) << d->height();
    struct Box { int number, x, y, width, height; };
    for (const Box& b : {Box{1, 15, 15, 111, 12}, Box{2, 0, 3, 141, 10}, Box{3, 0, 30, 141, 10}, Box{4, 45, 42, 50, 15}}) {
        SCOPED_TRACE(b.number);
        QWidget* c = control<QWidget>(d, b.number);
        ASSERT_NE(c, nullptr);
        EXPECT_TRUE(near(c->x(), b.x * hu)) << c->x();
        EXPECT_TRUE(near(c->y(), b.y * vu)) << c->y();
        EXPECT_TRUE(near(c->width(), b.width * hu)) << c->width();
        EXPECT_TRUE(near(c->height(), b.height * vu)) << c->height();
    }
    auto* bar = control<QProgressBar>(d, 1);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), 100);
    for (int n : {2, 3}) {
        auto* label = control<QLabel>(d, n);
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(label->alignment() & Qt::AlignHCenter);
    }
    auto* cancel = control<QPushButton>(d, 4);
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text(), "Cancel");
}

TEST(QtProgressWindow, TextsAsCreatedOpenedAndDuringTheBatch) {
    std::uint8_t value = 0;
    ProgressWindow w(&value);
    QDialog* d = progress_dialog();
    ASSERT_NE(d, nullptr);
    auto* user = control<QLabel>(d, 2);
    auto* pct = control<QLabel>(d, 3);
    auto* bar = control<QProgressBar>(d, 1);

    // Created: the title of the definition, empty texts, nothing on the screen.
    EXPECT_FALSE(w.is_open());
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(d->windowTitle(), "Report Progress...");
    EXPECT_EQ(w.window().title(), "Report Progress...");
    EXPECT_TRUE(user->text().isEmpty());
    EXPECT_TRUE(pct->text().isEmpty());

    // Opened by the run.
    w.open();
    w.set_title("Generando   Reporte");
    w.set_text(PROGRESS_PCTTEXT, "0% Proceso");
    w.event_pass();
    EXPECT_TRUE(w.is_open());
    EXPECT_TRUE(d->isVisible());
    EXPECT_FALSE(d->isModal());
    EXPECT_EQ(d->windowTitle(), "Generando   Reporte");
    EXPECT_EQ(pct->text(), "0% Proceso");
    EXPECT_TRUE(user->text().isEmpty());
    EXPECT_EQ(bar->value(), 0);
    // The percentage is the text control's: the bar says none of its own.
    EXPECT_FALSE(bar->isTextVisible());

    // An invoice header row read.
    w.set_text(PROGRESS_USERSTRING, "Generando Factura 25");
    w.event_pass();
    EXPECT_EQ(user->text(), "Generando Factura 25");
    EXPECT_EQ(w.window().text(PROGRESS_USERSTRING), "Generando Factura 25");
    EXPECT_EQ(pct->text(), "0% Proceso");
    EXPECT_EQ(d->windowTitle(), "Generando   Reporte");
    const auto png = test::binary_dir() / "vta51-progress.png";
    EXPECT_TRUE(d->grab().save(QString::fromStdString(png.string()), "PNG"));

    // Windows-1252 bytes reach the screen as the characters they stand for.
    w.set_text(PROGRESS_USERSTRING, "A\xF1o \x80");
    EXPECT_EQ(user->text(), QString::fromUtf8("Año €"));
    EXPECT_EQ(w.window().text(PROGRESS_USERSTRING), "A\xF1o \x80");
}

TEST(QtProgressWindow, BarShowsTheBoundByteAtTheEventPass) {
    std::uint8_t value = 0;
    ProgressWindow w(&value);
    w.open();
    auto* bar = control<QProgressBar>(progress_dialog(), 1);
    value = 40;
    EXPECT_EQ(bar->value(), 0);
    w.event_pass();
    EXPECT_EQ(bar->value(), 40);
}

TEST(QtProgressWindow, CancelAndCloseLeaveTheWindowUp) {
    std::uint8_t value = 0;
    ProgressWindow w(&value);
    w.open();
    QDialog* d = progress_dialog();
    control<QPushButton>(d, 4)->click();
    w.event_pass();
    d->close();
    d->reject();
    w.event_pass();
    EXPECT_TRUE(w.is_open());
    EXPECT_TRUE(d->isVisible());
}

TEST(QtProgressWindow, ReleasedWindowLeavesTheScreen) {
    std::uint8_t value = 0;
    {
        ProgressWindow w(&value);
        w.open();
        ASSERT_NE(progress_dialog(), nullptr);
    }
    for (QWidget* top : QApplication::topLevelWidgets())
        EXPECT_EQ(top->findChild<QProgressBar*>("control_1"), nullptr);
}

TEST(QtMessageDialog, ShowsTextCaptionInformationIconAndOneOk) {
    struct Case { std::string text, caption; QString shown_text, shown_caption; };
    const Case cases[] = {
        {"No Existen Facturas para Imprimir", "Imprimir", "No Existen Facturas para Imprimir", "Imprimir"},
        {"Tercero No Encontrado ", "", "Tercero No Encontrado ", ""},
        {"Facturaci\xF3n", "Atenci\xF3n", QString::fromUtf8("Facturación"), QString::fromUtf8("Atención")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        test::ModalDriver driver([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->text(), c.shown_text);
            EXPECT_EQ(box->windowTitle(), c.shown_caption);
            EXPECT_EQ(box->icon(), QMessageBox::Information);
            ASSERT_EQ(box->buttons().size(), 1);
            EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
            box->button(QMessageBox::Ok)->click();
        });
        window_system().message(c.text, c.caption);
        EXPECT_TRUE(driver.acted());
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

TEST(QtMessageDialog, HostWarningShowsUtf8TextWarningIconOneOkAndDetailsWhenGiven) {
    struct Case { std::string text, details; };
    const Case cases[] = {
        {"La impresión falló.\n\nNo existe la carpeta de salida: /tmp/日本.", ""},
        {"Algunas facturas no se imprimieron.", "No existe la factura 1.\nNo existe la factura 2."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        test::ModalDriver driver([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->text(), QString::fromStdString(c.text));
            EXPECT_EQ(box->windowTitle(), QString::fromUtf8("Impresión de facturas"));
            EXPECT_EQ(box->icon(), QMessageBox::Warning);
            EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
            EXPECT_EQ(box->detailedText(), QString::fromStdString(c.details));
            box->button(QMessageBox::Ok)->click();
        });
        window_system().warn(c.text, "Impresión de facturas", c.details);
        EXPECT_TRUE(driver.acted());
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

}  // namespace
}  // namespace vta
