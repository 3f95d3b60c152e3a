// SPDX-License-Identifier: Apache-2.0
// The electronic invoice's block on the page: the QR code, the caption and the
// CUFE, in the column of the page footer that no control of the form uses,
// right of the observation lines.
#pragma once

#include <string_view>
#include <vector>

#include "form/electronic_mark.h"
#include "platform/page/font_metrics.h"
#include "platform/page/page.h"

namespace vta {

// From the page footer band's origin: right of the observation lines' clip
// (they end at 6854), below "Fecha de Recibido", above ?LINE1:2 (at 1990).
struct BlockArea {
    int x, y, width, height;
};
inline constexpr BlockArea kElectronicArea{6880, 470, 1005, 1500};
inline constexpr int kQrMinimumSide = 900;  // thousandths of an inch
// A module of about a hundredth of an inch, four pixels: sharp at 400 dots per inch.
inline constexpr int kQrPixelsPerModule = 4;
// Light modules around the symbol that a reader needs, the text included.
inline constexpr int kQrQuietModules = 4;
inline constexpr int kElectronicPoints = 5;

inline constexpr std::string_view kElectronicCaption = "Representaci\xF3n gr\xE1" "fica de la factura electr\xF3nica";
inline constexpr std::string_view kCufeLabel = "CUFE: ";

// The text cut into lines no wider than width: at blanks when at_blanks (the
// blank where a line ends is dropped; a word longer than a line is cut), else
// after the last character that fits. Every line holds at least one character.
std::vector<std::string_view> break_lines(std::string_view text, const FontMetrics& metrics, int width,
                                          bool at_blanks);

// Draws the block for the page footer band drawn at (footer_x, footer_y).
void draw_electronic_block(Page& page, const ElectronicMark& mark, int footer_x, int footer_y);

}  // namespace vta
