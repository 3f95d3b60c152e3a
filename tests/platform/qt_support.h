// SPDX-License-Identifier: Apache-2.0
// Qt test helpers: every test program that uses them runs on the offscreen
// platform (unless the environment names another) with the Qt window face.
#pragma once

#include <QTimer>
#include <QWidget>

#include <functional>

namespace vta::test {

// Waits, from the event loop of a modal dialog the code under test opens,
// for that dialog, and runs act on it. A dialog that act leaves open is
// rejected, so that a failed check cannot leave the test waiting.
class ModalDriver {
public:
    explicit ModalDriver(std::function<void(QWidget*)> act);
    bool acted() const { return acted_; }
private:
    QTimer timer_;
    std::function<void(QWidget*)> act_;
    bool acted_ = false;
};

}  // namespace vta::test
