#include "platform/qt_app.h"

#include <QApplication>
#include <QGuiApplication>

#include <cstdlib>
#include <mutex>

namespace vta {

namespace {

bool has_display() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

}  // namespace

void ensure_gui_application(bool widgets) {
    static std::mutex mutex;
    const std::lock_guard lock(mutex);
    if (QCoreApplication::instance()) return;
    // Qt keeps references to argc and argv for the application's lifetime.
    static char name[] = "vta51";
    static char platform_flag[] = "-platform";
    static char offscreen[] = "offscreen";
    if (widgets && has_display()) {
        static int argc = 1;
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
    } else {
        // The command-line flag wins over QT_QPA_PLATFORM and leaves the environment alone.
        static int argc = 3;
        static char* argv[] = {name, platform_flag, offscreen, nullptr};
        new QGuiApplication(argc, argv);
    }
}

}  // namespace vta
