// SPDX-License-Identifier: Apache-2.0
// QR code symbols as their matrix of modules, which a page draws as filled
// rectangles: every page reader shows those as they are, where a bitmap may be
// resampled or recompressed.
#pragma once

#include <string_view>
#include <vector>

namespace vta {

struct QrSymbol {
    int modules = 0;         // modules per side, quiet zone not included; 0: no symbol
    std::vector<bool> dark;  // modules * modules, row by row from the top

    bool is_dark(int x, int y) const { return dark[static_cast<std::size_t>(y) * modules + x]; }
};

// The bytes in byte mode with error correction level L, in the smallest
// version that holds them. Empty (no modules) when the text is longer than the
// largest version holds (2953 bytes).
QrSymbol qr_symbol(std::string_view bytes);

}  // namespace vta
