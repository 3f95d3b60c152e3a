// SPDX-License-Identifier: Apache-2.0
// The layout decisions of the page composition, as small pure functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "form/controls.h"
#include "platform/base/text.h"
#include "platform/page/page.h"

namespace vta {

// A band of the given height fits when it ends at or above the bottom edge.
constexpr bool band_fits(int print_y, int band_height, int area_bottom) {
    return print_y + band_height <= area_bottom;
}

// The invoice break: a detail band printed earlier in the group showed another
// invoice number (trailing blanks do not count), or belonged to an invoice
// now whole: two invoices may carry one number (under two prefixes), and each
// begins on a page of its own, under its own customer.
constexpr bool invoice_changed(bool printed_before, bool last_whole, std::string_view last, std::string_view now) {
    return printed_before && (last_whole || !equals_padded(last, now));
}

// What happens before a detail band is drawn, in this order.
struct DetailPlan {
    bool break_footer = false;  // the previous invoice is over: its footer, then the page is finished
    bool overflow = false;      // the band does not fit: the page is finished
    bool begin_page = false;    // the band starts a new page
    bool operator==(const DetailPlan&) const = default;
};

constexpr DetailPlan plan_detail_band(bool page_open, int print_y, int band_height, int area_bottom,
                                      bool invoice_break) {
    DetailPlan p;
    p.break_footer = page_open && invoice_break;
    p.overflow = page_open && !p.break_footer && !band_fits(print_y, band_height, area_bottom);
    p.begin_page = !page_open || p.break_footer || p.overflow;
    return p;
}

// Where a page's parts stand on its paper. Landscape paper is shorter by
// kPaperHeight - kPaperWidth: the page footer and the bottom of the detail
// area move up by as much and keep their distance from the paper's bottom edge.
// The page header stays; every band keeps the positions inside it.
struct PageFrame {
    int width = 0, height = 0;  // the paper
    int detail_bottom = 0;      // detail bands end at or above it
    int footer_y = 0;           // the top of the page footer
    bool operator==(const PageFrame&) const = default;
};

constexpr PageFrame page_frame(bool landscape, int detail_bottom, int footer_y) {
    if (!landscape) return {kPaperWidth, kPaperHeight, detail_bottom, footer_y};
    constexpr int lift = kPaperHeight - kPaperWidth;
    return {kPaperHeight, kPaperWidth, detail_bottom - lift, footer_y - lift};
}

// A band drawn taller than the form's height: the controls below `after_y`
// move down by `by` (a wrapping field needs more lines than fit above them).
struct BandGrowth {
    int after_y = 0, by = 0;
};

// How many characters start left of the right edge, drawn from x with these advances.
constexpr std::size_t chars_before_edge(std::span<const std::int16_t> advances, int x, int right) {
    std::size_t n = 0;
    for (const std::int16_t a : advances) {
        if (x >= right) break;
        x += a;
        ++n;
    }
    return n;
}

// How many characters end at or before the right edge, drawn from x with these advances.
constexpr std::size_t chars_within(std::span<const std::int16_t> advances, int x, int right) {
    std::size_t n = 0;
    for (const std::int16_t a : advances) {
        if (x + a > right) break;
        x += a;
        ++n;
    }
    return n;
}

// A text that ends in a word to keep whole (an amount after its description):
// `head` characters of what comes before the word stay, then one blank and the
// word from `word` on, so that they take at most `chars` characters and, when
// width is above 0, at most `width` with these advances (one per character of s).
// The blanks before the word go first, then the end of the head. A text that
// fits, or that has no blank, stays as it is: head and word are then s.size().
struct KeptEnd {
    std::size_t head = 0, word = 0;
    bool operator==(const KeptEnd&) const = default;
};

constexpr KeptEnd keep_last_word(std::string_view s, std::span<const std::int16_t> advances, std::size_t chars,
                                 int width) {
    const KeptEnd whole{s.size(), s.size()};
    int s_width = 0;
    for (std::size_t i = 0; i < s.size(); ++i) s_width += advances[i];
    if (s.size() <= chars && (width <= 0 || s_width <= width)) return whole;
    const std::size_t blank = s.find_last_of(' ');
    if (blank == std::string_view::npos || blank + 1 == s.size()) return whole;
    const std::size_t word = blank + 1, word_chars = s.size() - word;
    int word_width = advances[blank];
    for (std::size_t i = word; i < s.size(); ++i) word_width += advances[i];
    std::size_t head = blank;
    while (head > 0 && s[head - 1] == ' ') --head;
    int head_width = 0;
    for (std::size_t i = 0; i < head; ++i) head_width += advances[i];
    while (head > 0 && (head + 1 + word_chars > chars || (width > 0 && head_width + word_width > width))) {
        --head;
        head_width -= advances[head];
    }
    while (head > 0 && s[head - 1] == ' ') --head;
    return {head, word};
}

// One line of a text that continues on further lines: the characters it
// shows, and where the next line begins (its leading blanks skipped).
struct LineBreak {
    std::size_t length = 0, next = 0;
    bool operator==(const LineBreak&) const = default;
};

// The line of s that fits `width` with these advances (one per character of s):
// it ends before the last blank that lets it fit, or inside a word wider than
// the whole width, and holds at least one character.
constexpr LineBreak break_line(std::string_view s, std::span<const std::int16_t> advances, int width) {
    int x = 0;
    std::size_t blank = 0;
    std::size_t i = 0;
    for (; i < s.size(); ++i) {
        if (s[i] == ' ') blank = i;
        if (x + advances[i] > width) break;
        x += advances[i];
    }
    std::size_t length = i;
    if (i < s.size() && s[i] != ' ' && blank > 0) length = blank;
    if (length == 0 && !s.empty()) length = 1;
    std::size_t next = length;
    while (next < s.size() && s[next] == ' ') ++next;
    while (length > 0 && s[length - 1] == ' ') --length;
    return {length, next};
}

// An image of w by h pixels scaled to fit the box with its proportions kept, centred.
constexpr Rect fit_image(const Rect& box, int w, int h) {
    const long bw = box.right - box.left, bh = box.bottom - box.top;
    if (w <= 0 || h <= 0 || bw <= 0 || bh <= 0) return {box.left, box.top, box.left, box.top};
    long dw = bw, dh = bh;
    if (static_cast<long>(w) * bh <= static_cast<long>(h) * bw)
        dw = (static_cast<long>(w) * bh + h / 2) / h;  // taller than the box: full height
    else
        dh = (static_cast<long>(h) * bw + w / 2) / w;  // wider: full width
    const long left = box.left + (bw - dw) / 2, top = box.top + (bh - dh) / 2;
    return {static_cast<std::int16_t>(left), static_cast<std::int16_t>(top), static_cast<std::int16_t>(left + dw),
            static_cast<std::int16_t>(top + dh)};
}

}  // namespace vta
