// The layout decisions of the page composition, as small pure functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/page.h"
#include "platform/text.h"

namespace vta {

// A band of the given height fits when it ends at or above the bottom edge.
constexpr bool band_fits(int print_y, int band_height, int area_bottom) {
    return print_y + band_height <= area_bottom;
}

// The invoice break: a detail band printed earlier in the group showed another
// invoice number (trailing blanks do not count).
constexpr bool invoice_changed(bool printed_before, std::string_view last, std::string_view now) {
    return printed_before && !equals_padded(last, now);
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
