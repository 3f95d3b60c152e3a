// SPDX-License-Identifier: Apache-2.0
#include "platform/files/safe_name.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>

namespace vta {

namespace {

// Characters that some file system or mail program will not take in a name.
bool reserved(unsigned char c) { return c < 0x20 || c == 0x7F || std::strchr("/\\:*?\"<>|", c) != nullptr; }

// Bytes from 0x80 up stay as they are, so names that differ only in the case of an accented letter
// count as different.
std::string folded(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x80) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

// With the suffix ".pdf", "A/1" gives "A_1.pdf"; a later "a/1" folds to the same name and gives
// "a_1-2.pdf".
std::string SafeNames::next(std::string_view text, std::string_view suffix, std::string_view fallback) {
    std::string stem;
    for (const char c : text) stem += reserved(static_cast<unsigned char>(c)) ? '_' : c;
    const auto first = stem.find_first_not_of(". ");
    stem.erase(0, first == std::string::npos ? stem.size() : first);
    while (!stem.empty() && (stem.back() == '.' || stem.back() == ' ')) stem.pop_back();
    const std::string base = stem.empty() ? std::string(fallback) : stem;
    std::string name = base + std::string(suffix);
    // Numbered names are recorded too: after "x-2.pdf" was given out for a second "x", the text
    // "x-2" becomes "x-2-2.pdf".
    for (int n = 2; !take(folded(name)); ++n) name = base + "-" + std::to_string(n) + std::string(suffix);
    return name;
}

bool SafeNames::take(std::string_view folded) {
    // Growing comes before the mask is computed, because an empty table has no valid mask. It also
    // keeps free slots, without which the probe for a new name would not end. The 33rd name
    // doubles 64 slots to 128.
    if ((count_ + 1) * 2 > slots_.size()) grow();
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = std::hash<std::string_view>{}(folded) & mask;; i = (i + 1) & mask) {
        if (slots_[i] == 0) {
            slots_[i] = static_cast<std::uint32_t>(names_.size() + 1);
            names_.append(folded);
            names_ += '\0';
            ++count_;
            return true;
        }
        if (std::string_view(names_.data() + slots_[i] - 1) == folded) return false;
    }
}

void SafeNames::grow() {
    // Sizes start at 64 and double, so they stay powers of two, as masking with size minus one
    // requires.
    std::vector<std::uint32_t> slots(std::max<std::size_t>(64, slots_.size() * 2));
    const std::size_t mask = slots.size() - 1;
    for (const std::uint32_t at : slots_) {
        if (at == 0) continue;
        std::size_t i = std::hash<std::string_view>{}(std::string_view(names_.data() + at - 1)) & mask;
        while (slots[i] != 0) i = (i + 1) & mask;
        // Offsets stay valid because names_ is untouched; entries are already distinct, so only a
        // free slot is sought.
        slots[i] = at;
    }
    slots_.swap(slots);
}

}  // namespace vta
