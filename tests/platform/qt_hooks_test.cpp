// SPDX-License-Identifier: Apache-2.0
// The host's device dialog and preview open their Qt windows while the Qt face
// is selected, and open nothing when the headless face replaces it.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include "host/globals.h"
#include "host/host_setup.h"
#include "host/preview.h"
#include "host/qt_preview.h"
#include "host/services.h"
#include "platform/files/windows.h"
#include "platform/wmf/wmf_writer.h"
#include "tests/platform/qt_support.h"
#include "tests/support/test_env.h"

namespace vta {
namespace {

void press(QWidget* w, const QString& text) {
    for (auto* b : w->findChildren<QPushButton*>())
        if (b->text() == text) return b->click();
    ADD_FAILURE() << "no button " << text.toStdString();
}

class QtHooks : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = host_setup().device;
        host_setup().device = DeviceAnswers{};
        host_setup().device.ask = true;
        KRX.PROCESO = "VTA51";
    }
    void TearDown() override {
        host_setup().device = saved_;
        ASSERT_TRUE(select_windows(true));
    }
    DeviceAnswers saved_;
};

TEST_F(QtHooks, OutputDeviceDialogFillsTheGlobals) {
    test::ModalDriver driver([](QWidget* d) {
        d->findChild<QComboBox*>("destino")->setCurrentText("MetaFile");
        d->findChild<QLineEdit*>("tmpfile")->setText("/tmp/fac");
        press(d, "Aceptar");
    });
    O_GETDEV();
    EXPECT_TRUE(driver.acted());
    EXPECT_EQ(KRX.DESTINO.clip(), "MetaFile");
    EXPECT_EQ(KRX.TMPFILE.clip(), "/tmp/fac");
    EXPECT_EQ(KRX.PROCESO.clip(), "VTA51");
    EXPECT_EQ(GLOBALRESPONSE, 1);
}

TEST_F(QtHooks, CancelledDeviceDialogEndsTheRun) {
    test::ModalDriver driver([](QWidget* d) { press(d, "Cancelar"); });
    O_GETDEV();
    EXPECT_TRUE(driver.acted());
    EXPECT_TRUE(KRX.PROCESO.blank());
    EXPECT_EQ(GLOBALRESPONSE, 2);
}

TEST_F(QtHooks, PreviewComponentShowsTheWindowAndHeadlessDoesNot) {
    const test::TempDir dir;
    Page page;
    ASSERT_TRUE(write_wmf_file(page, (dir / "page.wmf").string()));
    PageImageQueue queue;
    PageImageEntry entry;
    entry.FILENAME = (dir / "page.wmf").string();
    queue.push_back(entry);
    PrintPreviewClass preview;
    preview.init(queue);
    test::ModalDriver driver([](QWidget* w) {
        ASSERT_NE(dynamic_cast<PreviewWindow*>(w), nullptr);
        press(w, "&Imprimir");
    });
    EXPECT_EQ(preview.display(0, 1, 1, 1), 1);
    EXPECT_TRUE(driver.acted());

    ASSERT_TRUE(select_windows(false));
    host_setup().preview_answer = 0;
    test::ModalDriver none([](QWidget*) { ADD_FAILURE() << "the headless face opened a window"; });
    EXPECT_EQ(preview.display(0, 1, 1, 1), 0);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    preview.close();
}

TEST_F(QtHooks, HeadlessFaceAsksNoDevice) {
    ASSERT_TRUE(select_windows(false));
    test::ModalDriver none([](QWidget*) { ADD_FAILURE() << "the headless face opened a window"; });
    O_GETDEV();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(GLOBALRESPONSE, 1);
    EXPECT_EQ(KRX.DESTINO.clip(), "Pantalla");
    EXPECT_EQ(KRX.PROCESO.clip(), "VTA51");
}

}  // namespace
}  // namespace vta
