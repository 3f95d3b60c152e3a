// SPDX-License-Identifier: Apache-2.0
#include "platform/device/drawing_setup.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QtGlobal>

#include "platform/files/cache_file.h"

namespace vta {

namespace {

std::string qt_and_plugins() {
    std::string out = drawing_libraries() + "Qt " + qVersion() + '\n';
    // Image formats beyond those built into Qt come from its plugins.
    const QString plugins = QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/imageformats");
    out += file_identity(plugins.toStdString());
    for (const QString& f : QDir(plugins).entryList(QDir::Files, QDir::Name))
        out += file_identity((plugins + u'/' + f).toStdString());
    return out;
}

// The platform whose font database measures: the application's, else the
// offscreen one that ensure_gui_application makes.
std::string platform() {
    if (!QCoreApplication::instance()) return "offscreen";
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return "core";
    return QGuiApplication::platformName().toStdString();
}

}  // namespace

std::string picture_setup() {
    static const std::string fixed = qt_and_plugins();
    return fixed + "platform " + platform() + '\n';
}

}  // namespace vta
