// SPDX-License-Identifier: Apache-2.0
// The contents of the texts a document drew, by where they stand on the page:
// a form draws its labels, and a batch its company's data, in the same place
// on every page, and drawing them anew took as long each time as the first.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/page/page.h"

namespace vta {

// What a page's contents keep from one text to the next: the colours, the
// line width, the rendering mode, the font, its size and the spacing.
struct DrawingState {
    std::uint32_t fill = 0, stroke = 0;
    double width = 1;
    int render = 0;
    int font = -1;
    double size = 0;
    double spacing = 0;
    bool operator==(const DrawingState&) const = default;
};

// A text as it was drawn: everything its contents depend on, the contents,
// and the state they leave. The codes its strings use stay the document's.
struct DrawnText {
    bool kept = false;
    std::int16_t x = 0, y = 0;
    bool clipped = false;
    Rect clip;
    FontSpec font;
    std::string chars;
    std::vector<std::int16_t> dx;
    DrawingState before, after;
    std::string bytes;

    bool is(const TextOp& t, std::string_view s, std::span<const std::int16_t> advances, const FontSpec& f,
            const DrawingState& state) const {
        return kept && x == t.x && y == t.y && chars.size() == s.size() && dx.size() == advances.size() &&
               clipped == t.clipped && (!clipped || clip == t.clip) && before == state && font == f &&
               std::memcmp(chars.data(), s.data(), s.size()) == 0 &&
               std::equal(dx.begin(), dx.end(), advances.begin());
    }
    void keep(const TextOp& t, std::string_view s, std::span<const std::int16_t> advances, const FontSpec& f,
              const DrawingState& state, const DrawingState& left, std::string_view contents) {
        // Kept only once whole: a copy that fails leaves no half of it.
        kept = false;
        x = t.x;
        y = t.y;
        clipped = t.clipped;
        clip = t.clip;
        font = f;
        chars.assign(s);
        dx.assign(advances.begin(), advances.end());
        before = state;
        after = left;
        bytes.assign(contents);
        kept = true;
    }
};

// One text kept per place, the last drawn there, from the document's second
// page on: a PDF of one invoice mostly has one page, and keeping its texts
// cost more than the few it could draw again saved.
class DrawnTexts {
public:
    void next_page() { ++pages_; }
    const DrawnText* find(std::int16_t x, std::int16_t y) const {
        return slots_.empty() ? nullptr : &slots_[slot(x, y)];
    }
    // Where a text drawn now at x, y is kept; none on the first page.
    DrawnText* keeper(std::int16_t x, std::int16_t y) {
        if (pages_ < 2) return nullptr;
        if (slots_.empty()) slots_.resize(kSlots);
        return &slots_[slot(x, y)];
    }

private:
    static constexpr std::size_t kSlots = 512;  // a page of the form draws some eighty texts
    static std::size_t slot(std::int16_t x, std::int16_t y) {
        const auto h = static_cast<std::uint32_t>(static_cast<std::uint16_t>(x)) * 2654435761u ^
                       static_cast<std::uint32_t>(static_cast<std::uint16_t>(y)) * 40503u;
        return (h >> 7) % kSlots;
    }

    std::vector<DrawnText> slots_;
    int pages_ = 0;
};

}  // namespace vta
