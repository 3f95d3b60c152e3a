// SPDX-License-Identifier: Apache-2.0
#include "platform/files/safe_name.h"

#include <cctype>
#include <cstring>

namespace vta {

namespace {

// Characters that some file system or mail program will not take in a name.
bool reserved(unsigned char c) { return c < 0x20 || c == 0x7F || std::strchr("/\\:*?\"<>|", c) != nullptr; }

std::string folded(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x80) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

std::string SafeNames::next(std::string_view text, std::string_view suffix, std::string_view fallback) {
    std::string stem;
    for (const char c : text) stem += reserved(static_cast<unsigned char>(c)) ? '_' : c;
    const auto first = stem.find_first_not_of(". ");
    stem.erase(0, first == std::string::npos ? stem.size() : first);
    while (!stem.empty() && (stem.back() == '.' || stem.back() == ' ')) stem.pop_back();
    const std::string base = stem.empty() ? std::string(fallback) : stem;
    std::string name = base + std::string(suffix);
    for (int n = 2; !taken_.insert(folded(name)).second; ++n) name = base + "-" + std::to_string(n) + std::string(suffix);
    return name;
}

}  // namespace vta
