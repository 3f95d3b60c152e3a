// SPDX-License-Identifier: Apache-2.0
#include "platform/device/drawing_setup.h"

#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QtGlobal>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <string_view>
#include <vector>

extern char** environ;

namespace vta {

namespace {

// A file by what changes when it is replaced, rewritten or removed (not by a
// second name given to it, which changes its ctime), after its name and a tab.
std::string identity(std::string_view path) {
    std::string out(path);
    out += '\t';
    struct stat st {};
    if (::stat(out.substr(0, path.size()).c_str(), &st) != 0) return out + "-\n";
    return out + std::to_string(st.st_dev) + ' ' + std::to_string(st.st_ino) + ' ' + std::to_string(st.st_size) +
           ' ' + std::to_string(st.st_mtim.tv_sec) + '.' + std::to_string(st.st_mtim.tv_nsec) + '\n';
}

void add_identity(std::string& out, const char* path) { out += identity(path); }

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

std::string home_or(const char* variable, std::string_view under_home) {
    const char* v = std::getenv(variable);
    if (v && v[0] == '/') return v;
    const char* home = std::getenv("HOME");
    return home ? std::string(home) + std::string(under_home) : std::string();
}

// Where fontconfig looks for what an <include> names, found or not: a file
// that appears there later changes its view without touching any file it read.
void add_includes(std::string& out, const std::string& file, const std::string& config_folder) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    std::string text;
    char buffer[16384];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    const std::string folder = file.substr(0, file.rfind('/') + 1);
    for (std::size_t at = text.find("<include"); at != std::string::npos; at = text.find("<include", at + 1)) {
        const std::size_t open_end = text.find('>', at), close = text.find("</include>", at);
        if (open_end == std::string::npos || close == std::string::npos || close < open_end) continue;
        const std::string_view attributes = std::string_view(text).substr(at, open_end - at);
        std::string name(std::string_view(text).substr(open_end + 1, close - open_end - 1));
        name.erase(0, name.find_first_not_of(" \t\r\n"));
        name.erase(name.find_last_not_of(" \t\r\n") + 1);
        if (name.empty()) continue;
        std::vector<std::string> places;
        if (attributes.find("prefix=\"xdg\"") != std::string_view::npos) {
            places.push_back(home_or("XDG_CONFIG_HOME", "/.config") + '/' + name);
        } else if (name[0] == '~') {
            places.push_back(home_or("HOME", "") + name.substr(1));
        } else if (name[0] == '/') {
            places.push_back(name);
        } else {
            places.push_back(folder + name);
            places.push_back(config_folder + '/' + name);
        }
        for (const std::string& p : places) add_identity(out, p.c_str());
    }
}

std::string fontconfig_view() {
    FcInit();
    FcConfig* config = FcConfigReference(nullptr);
    std::string out;
    add_list(out, "config files", FcConfigGetConfigFiles(config));
    add_list(out, "config folders", FcConfigGetConfigDirs(config));
    add_list(out, "font folders", FcConfigGetFontDirs(config));
    out += "includes\n";
    std::string config_folder = "/etc/fonts";
    if (FcChar8* main = FcConfigGetFilename(config, nullptr)) {
        const std::string m = reinterpret_cast<const char*>(main);
        config_folder = m.substr(0, m.rfind('/'));
        FcStrFree(main);
    }
    if (FcStrList* files = FcConfigGetConfigFiles(config)) {
        while (FcChar8* f = FcStrListNext(files)) add_includes(out, reinterpret_cast<const char*>(f), config_folder);
        FcStrListDone(files);
    }
    for (FcSetName set : {FcSetSystem, FcSetApplication}) {
        out += set == FcSetSystem ? "system fonts\n" : "application fonts\n";
        const FcFontSet* fonts = FcConfigGetFonts(config, set);
        for (int i = 0; fonts && i < fonts->nfont; ++i) {
            FcChar8* file = nullptr;
            int index = 0;
            if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
            FcPatternGetInteger(fonts->fonts[i], FC_INDEX, 0, &index);
            out += "face " + std::to_string(index) + '\n';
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

const std::string& font_setup() {
    static const std::string fonts = fontconfig_view();
    return fonts;
}

bool font_setup_holds(const std::string& earlier) {
    std::string now;
    now.reserve(earlier.size());
    for (std::size_t at = 0; at < earlier.size();) {
        const std::size_t end = earlier.find('\n', at);
        if (end == std::string::npos) return false;
        const std::string_view line = std::string_view(earlier).substr(at, end + 1 - at);
        const std::size_t tab = line.find('\t');
        if (tab == std::string_view::npos) now += line;
        else now += identity(line.substr(0, tab));
        at = end + 1;
    }
    return now == earlier;
}

}  // namespace vta
