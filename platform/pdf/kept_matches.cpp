// SPDX-License-Identifier: Apache-2.0
#include "platform/pdf/kept_matches.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>

#include "platform/files/cache_file.h"
#include "platform/pdf/font_setup.h"

namespace vta {

namespace {

// A match as text: its index, flags and file.
std::string text_of(const KeptMatch& m) {
    // The file goes last, so blanks in its path need no escaping: index 2 with only the bold made
    // up gives "2 10 /a/b.ttf".
    return std::to_string(m.index) + ' ' + (m.synthetic_bold ? '1' : '0') + (m.synthetic_italic ? '1' : '0') + ' ' +
           m.file;
}

std::optional<KeptMatch> match_of(const std::string& text) {
    KeptMatch m;
    unsigned index = 0;
    char flags[3] = {};
    int used = 0;
    // The count is 2 because %n is not counted; it leaves in used the place where the file begins.
    // The length check turns away a text with a single flag.
    if (std::sscanf(text.c_str(), "%u %2[01] %n", &index, flags, &used) != 2 || std::strlen(flags) != 2)
        return std::nullopt;
    m.index = index;
    m.synthetic_bold = flags[0] == '1';
    m.synthetic_italic = flags[1] == '1';
    m.file = text.substr(static_cast<std::size_t>(used));
    return m;
}

// Holds the matches in memory as text by key, read from the cache file on first use. Each addition
// writes the whole file again, under the fonts' view in fonts_.
class KeptMatches {
public:
    std::optional<KeptMatch> find(std::string_view key) {
        load();
        const auto it = matches_.find(std::string(key));
        if (it == matches_.end()) return std::nullopt;
        return match_of(it->second);
    }

    void add(std::string_view key, const KeptMatch& m) {
        // Comes first, so that matches from earlier runs are written back with the new one and
        // libraries_, which names the file, is set.
        load();
        matches_[std::string(key)] = text_of(m);
        std::string bytes = font_setup_head(libraries_, fonts_);
        for (const auto& [k, v] : matches_) {
            put_cache_text(bytes, k);
            put_cache_text(bytes, v);
        }
        write_cache_file(name(), bytes);
    }

private:
    std::string name() const {
        char hex[17];
        std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(fnv1a(libraries_)));
        return std::string("caras-") + hex;
    }

    // The matches of these libraries, once per process; none when the fonts changed since.
    void load() {
        if (loaded_) return;
        // Set before reading, so that a missing or outdated file is not tried again at every
        // lookup.
        loaded_ = true;
        libraries_ = drawing_libraries();
        const std::optional<std::string> bytes = read_cache_file(name());
        if (!bytes) return;
        std::size_t at = 0;
        std::optional<std::string> fonts = take_font_setup_head(*bytes, at, libraries_);
        if (!fonts) return;
        std::map<std::string, std::string> matches;
        while (at < bytes->size()) {
            // The key is read before the value, in the order add() writes them.
            std::optional<std::string> k = take_cache_text(*bytes, at), v = take_cache_text(*bytes, at);
            // Nothing has reached the members yet, so a damaged file leaves no half-read matches
            // behind.
            if (!k || !v) return;
            matches.emplace(std::move(*k), std::move(*v));
        }
        // With the kept view in place, add() can write its head without starting fontconfig.
        fonts_ = std::move(*fonts);
        matches_ = std::move(matches);
    }

    bool loaded_ = false;
    std::string libraries_, fonts_;
    std::map<std::string, std::string> matches_;
};

KeptMatches& kept() {
    static KeptMatches k;
    return k;
}

}  // namespace

std::optional<KeptMatch> kept_match(std::string_view key) { return kept().find(key); }

void keep_match(std::string_view key, const KeptMatch& match) { kept().add(key, match); }

}  // namespace vta
