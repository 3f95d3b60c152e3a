// SPDX-License-Identifier: Apache-2.0
#include "platform/device/qt_app.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "platform/base/encoding.h"

namespace vta {

namespace {

bool env_set(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// A headless run has no session, so Qt warns that XDG_RUNTIME_DIR is unset or
// that it cannot make one under $TMPDIR; that says nothing to the person
// running the command. Everything else passes.
QtMessageHandler g_previous_handler = nullptr;
bool g_filter_installed = false;

void filter_messages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg && (message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR")) ||
                                 message.startsWith(QLatin1String("QStandardPaths: error creating runtime directory"))))
        return;
    if (g_previous_handler) {
        g_previous_handler(type, context, message);
    } else {
        const QByteArray text = qFormatLogMessage(type, context, message).toLocal8Bit();
        std::fprintf(stderr, "%s\n", text.constData());
    }
}

}  // namespace

void ensure_gui_application(bool widgets) {
    static std::mutex mutex;
    const std::lock_guard lock(mutex);
    if (QCoreApplication::instance()) return;
    if (!g_filter_installed) {
        g_previous_handler = qInstallMessageHandler(filter_messages);
        g_filter_installed = true;
    }
    // Qt keeps references to argc and argv for the application's lifetime.
    static char name[] = "vta51";
    static char platform_flag[] = "-platform";
    static char offscreen[] = "offscreen";
    // A platform named in the environment (offscreen, for instance) serves widgets without a display.
    if (widgets && (env_set("DISPLAY") || env_set("WAYLAND_DISPLAY") || env_set("QT_QPA_PLATFORM"))) {
        static int argc = 1;
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
    } else {
        // The command-line flag wins over QT_QPA_PLATFORM and leaves the environment alone.
        static int argc = 3;
        static char* argv[] = {name, platform_flag, offscreen, nullptr};
        new QGuiApplication(argc, argv);
    }
    // Qt's own texts (standard buttons, the print dialog) in the person's language.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QLocale(QLocale::Spanish, QLocale::Colombia), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
}

QString from_1252(std::string_view text) {
    const std::string utf8 = cp1252_to_utf8(text);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

}  // namespace vta
