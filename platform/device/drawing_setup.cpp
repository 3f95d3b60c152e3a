// SPDX-License-Identifier: Apache-2.0
#include "platform/device/drawing_setup.h"

#include <fontconfig/fontconfig.h>
#include <link.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QtGlobal>

#include <algorithm>
#include <cstring>
#include <dlfcn.h>
#include <string_view>
#include <vector>

extern char** environ;

namespace vta {

namespace {

// A file by what changes when it is replaced, rewritten, renamed or removed.
void add_identity(std::string& out, const char* path) {
    out += path;
    struct stat st {};
    if (::stat(path, &st) != 0) {
        out += " -\n";
        return;
    }
    out += ' ' + std::to_string(st.st_dev) + ' ' + std::to_string(st.st_ino) + ' ' + std::to_string(st.st_size) +
           ' ' + std::to_string(st.st_mtim.tv_sec) + '.' + std::to_string(st.st_mtim.tv_nsec) + ' ' +
           std::to_string(st.st_ctim.tv_sec) + '.' + std::to_string(st.st_ctim.tv_nsec) + '\n';
}

bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// The loaded libraries whose code takes part in measuring a glyph or decoding a picture.
int add_library(dl_phdr_info* info, std::size_t, void* data) {
    const std::string_view name = info->dlpi_name ? info->dlpi_name : "";
    const std::string_view file = name.substr(name.rfind('/') == std::string_view::npos ? 0 : name.rfind('/') + 1);
    static constexpr std::string_view kParts[] = {"libQt6Core.", "libQt6Gui.", "libfreetype.", "libfontconfig.",
                                                  "libharfbuzz.", "libpng", "libz.", "libjpeg.", "libexpat.",
                                                  "libbrotli", "libbz2.", "libstdc++.", "libc.", "libm."};
    if (std::any_of(std::begin(kParts), std::end(kParts), [&](std::string_view p) { return starts_with(file, p); }))
        static_cast<std::vector<std::string>*>(data)->emplace_back(name);
    return 0;
}

std::string libraries_and_environment() {
    std::string out = "vta51 1\nQt ";
    out += qVersion();
    out += '\n';
    std::vector<std::string> libraries;
    ::dl_iterate_phdr(add_library, &libraries);
    // This runtime's own code, whether a shared library or linked into the program.
    Dl_info self{};
    // A program that links it names itself as it was started, perhaps from
    // another folder: the kernel's link to it holds wherever the process went.
    if (::dladdr(reinterpret_cast<void*>(&libraries_and_environment), &self) && self.dli_fname)
        libraries.emplace_back(self.dli_fname[0] == '/' ? self.dli_fname : "/proc/self/exe");
    std::sort(libraries.begin(), libraries.end());
    for (const std::string& l : libraries) add_identity(out, l.c_str());
    std::vector<std::string> variables;
    for (char** e = environ; *e; ++e) {
        const std::string_view v = *e;
        static constexpr std::string_view kRead[] = {"QT_", "FONTCONFIG", "FC_", "FREETYPE", "XDG_", "HOME=",
                                                     "LANG=", "LANGUAGE=", "LC_"};
        if (std::any_of(std::begin(kRead), std::end(kRead), [&](std::string_view p) { return starts_with(v, p); }))
            variables.emplace_back(v);
    }
    std::sort(variables.begin(), variables.end());
    for (const std::string& v : variables) out += v + '\n';
    // Image formats beyond those built into Qt come from its plugins.
    const QString plugins = QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/imageformats");
    add_identity(out, plugins.toLocal8Bit().constData());
    for (const QString& f : QDir(plugins).entryList(QDir::Files, QDir::Name))
        add_identity(out, (plugins + u'/' + f).toLocal8Bit().constData());
    return out;
}

// The platform whose font database measures: the application's, else the
// offscreen one that ensure_gui_application makes.
std::string platform() {
    if (!QCoreApplication::instance()) return "offscreen";
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return "core";
    return QGuiApplication::platformName().toStdString();
}

void add_list(std::string& out, const char* what, FcStrList* list) {
    out += what;
    out += '\n';
    if (!list) return;
    while (FcChar8* s = FcStrListNext(list)) add_identity(out, reinterpret_cast<const char*>(s));
    FcStrListDone(list);
}

std::string fontconfig_view() {
    FcInit();
    FcConfig* config = FcConfigReference(nullptr);
    std::string out;
    add_list(out, "config files", FcConfigGetConfigFiles(config));
    add_list(out, "config folders", FcConfigGetConfigDirs(config));
    add_list(out, "font folders", FcConfigGetFontDirs(config));
    for (FcSetName set : {FcSetSystem, FcSetApplication}) {
        out += set == FcSetSystem ? "system fonts\n" : "application fonts\n";
        const FcFontSet* fonts = FcConfigGetFonts(config, set);
        for (int i = 0; fonts && i < fonts->nfont; ++i) {
            FcChar8* file = nullptr;
            int index = 0;
            if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
            FcPatternGetInteger(fonts->fonts[i], FC_INDEX, 0, &index);
            out += std::to_string(index) + ' ';
            add_identity(out, reinterpret_cast<const char*>(file));
        }
    }
    FcConfigDestroy(config);
    return out;
}

}  // namespace

std::string picture_setup() {
    static const std::string fixed = libraries_and_environment();
    return fixed + "platform " + platform() + '\n';
}

std::string font_setup() {
    static const std::string fonts = fontconfig_view();
    return picture_setup() + fonts;
}

}  // namespace vta
