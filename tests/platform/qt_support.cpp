// SPDX-License-Identifier: Apache-2.0
#include "tests/platform/qt_support.h"

#include <QApplication>
#include <QDialog>

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/files/windows.h"

namespace vta::test {

namespace {

class QtEnvironment final : public ::testing::Environment {
public:
    void SetUp() override {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        ASSERT_TRUE(select_windows(true));
        ASSERT_FALSE(window_system().headless()) << "the Qt window face could not start";
    }
    void TearDown() override { ASSERT_TRUE(select_windows(false)); }
};

[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace

ModalDriver::ModalDriver(std::function<void(QWidget*)> act) : act_(std::move(act)) {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        timer_.stop();
        acted_ = true;
        act_(modal);
        if (QApplication::activeModalWidget() == modal)
            if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
    });
    timer_.start();
}

}  // namespace vta::test
