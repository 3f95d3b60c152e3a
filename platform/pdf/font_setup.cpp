// SPDX-License-Identifier: Apache-2.0
#include "platform/pdf/font_setup.h"

#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/files/cache_file.h"

namespace vta {

namespace {

// Writes down as text what fontconfig's answers rest on, and later tells from that text alone
// whether they still stand. fontconfig_view() gathers the configuration files, folders, includes
// and fonts, one per line. A line with a tab describes a file, its path before the tab; a line
// without one is a label or a face index. font_setup_holds() relies on that difference: it makes
// the file lines afresh, copies the others and compares the whole. The two head functions put this
// text, after the libraries, at the start of a cache file and read it back in the same order.
void add_list(std::string& out, const char* what, FcStrList* list) {
    out += what;
    out += '\n';
    if (!list) return;
    while (FcChar8* s = FcStrListNext(list)) out += file_identity(reinterpret_cast<const char*>(s));
    FcStrListDone(list);
}

// A value that is unset or not an absolute path counts for nothing, and the folder under HOME
// stands in: with HOME=/home/u, "/.config" gives /home/u/.config. Without HOME either, the result
// is empty.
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
    // Keeps the final slash, so that a name can be put straight after it.
    const std::string folder = file.substr(0, file.rfind('/') + 1);
    // A plain search of the text, not an XML parse: an include inside an XML comment is taken too,
    // which only adds a file to the view.
    for (std::size_t at = text.find("<include"); at != std::string::npos; at = text.find("<include", at + 1)) {
        const std::size_t open_end = text.find('>', at), close = text.find("</include>", at);
        // The closing tag has to come after the end of the opening one, or the length of the name
        // below would wrap round to a huge number.
        if (open_end == std::string::npos || close == std::string::npos || close < open_end) continue;
        const std::string_view attributes = std::string_view(text).substr(at, open_end - at);
        std::string name(std::string_view(text).substr(open_end + 1, close - open_end - 1));
        // For a name of blanks only, this erases all of it; the next line then finds nothing, npos
        // + 1 is 0, and the name is dropped as empty.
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
            // A relative name may be meant from the including file or from the main configuration
            // folder, so both places are recorded.
            places.push_back(folder + name);
            places.push_back(config_folder + '/' + name);
        }
        for (const std::string& p : places) out += file_identity(p.c_str());
    }
}

std::string fontconfig_view() {
    FcInit();
    // Holds a reference to the current configuration while its lists and patterns are read;
    // FcConfigDestroy() below gives it back.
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
    // Asks for the list anew, since add_list() walked the earlier one to its end and released it.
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
            // The faces of a font collection share one file, so the index tells them apart. This
            // line has no tab and is compared as it stands.
            out += "face " + std::to_string(index) + '\n';
            out += file_identity(reinterpret_cast<const char*>(file));
        }
    }
    FcConfigDestroy(config);
    return out;
}

}  // namespace

const std::string& font_setup() {
    // Built on the first call and kept, so fonts installed while the process runs do not show in
    // it.
    static const std::string fonts = fontconfig_view();
    return fonts;
}

bool font_setup_holds(const std::string& earlier) {
    std::string now;
    now.reserve(earlier.size());
    for (std::size_t at = 0; at < earlier.size();) {
        const std::size_t end = earlier.find('\n', at);
        // A last line without its newline means that the text was cut short, so it cannot be
        // relied on.
        if (end == std::string::npos) return false;
        const std::string_view line = std::string_view(earlier).substr(at, end + 1 - at);
        const std::size_t tab = line.find('\t');
        if (tab == std::string_view::npos) now += line;
        else now += file_identity(line.substr(0, tab));
        at = end + 1;
    }
    return now == earlier;
}

std::string font_setup_head(const std::string& libraries, std::string& fonts) {
    // Filled in for the caller too: a view that was read from a cache file, or made once, is used
    // again without asking fontconfig.
    if (fonts.empty()) fonts = font_setup();
    std::string head;
    put_cache_text(head, libraries);
    put_cache_text(head, fonts);
    return head;
}

std::optional<std::string> take_font_setup_head(const std::string& bytes, std::size_t& at,
                                                const std::string& libraries) {
    const std::optional<std::string> kept_libraries = take_cache_text(bytes, at);
    // Comparing the libraries costs one string comparison, so it comes before the check that looks
    // at every font file.
    if (!kept_libraries || *kept_libraries != libraries) return std::nullopt;
    std::optional<std::string> fonts = take_cache_text(bytes, at);
    if (!fonts || !font_setup_holds(*fonts)) return std::nullopt;
    return fonts;
}

}  // namespace vta
