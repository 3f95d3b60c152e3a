// SPDX-License-Identifier: Apache-2.0
// Stores a page as a placeable 16-bit Windows metafile, units of 1/1000 inch.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/byte_buffer.h"
#include "platform/base/result.h"
#include "platform/page/dib.h"
#include "platform/page/page.h"

namespace vta {

// Constants of the 16-bit metafile format, shared with the player.
namespace wmf {

constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr std::size_t kPlaceableBytes = 22;
constexpr std::size_t kHeaderBytes = 18;  // META_HEADER, 9 words
constexpr std::uint16_t kHeaderWords = 9;
constexpr std::uint16_t kMemoryMetafile = 1;  // some readers draw nothing for type 2 (disk)
constexpr std::uint16_t kVersion3 = 0x0300;   // the version that allows DIB records
constexpr std::uint16_t kUnitsPerInch = 1000;

// Record function codes, with the high byte that readers use to tell variants apart.
enum Function : std::uint16_t {
    kEof = 0x0000,
    kSetBkMode = 0x0102,
    kSetMapMode = 0x0103,
    kSetTextAlign = 0x012E,
    kSelectObject = 0x012D,
    kDibCreatePatternBrush = 0x0142,
    kDeleteObject = 0x01F0,
    kCreatePatternBrush = 0x01F9,
    kCreatePalette = 0x00F7,
    kSetTextColor = 0x0209,
    kSetWindowOrg = 0x020B,
    kSetWindowExt = 0x020C,
    kLineTo = 0x0213,
    kMoveTo = 0x0214,
    kCreatePenIndirect = 0x02FA,
    kCreateFontIndirect = 0x02FB,
    kCreateBrushIndirect = 0x02FC,
    kRectangle = 0x041B,
    kCreateRegion = 0x06FF,
    kExtTextOut = 0x0A32,
    kDibStretchBlt = 0x0B41,
    kStretchDib = 0x0F43,
};

constexpr std::uint16_t kMapAnisotropic = 8;
constexpr std::uint16_t kTransparent = 1;
constexpr std::uint16_t kPenSolid = 0, kPenNull = 5;
constexpr std::uint16_t kBrushSolid = 0;
constexpr std::uint16_t kEtoOpaque = 0x0002, kEtoClipped = 0x0004, kEtoPdy = 0x2000;
constexpr std::uint16_t kTaRight = 2, kTaCenter = 6, kTaBottom = 8, kTaBaseline = 24;
constexpr std::uint32_t kSrcCopy = 0x00CC0020;
constexpr std::uint16_t kDibRgbColors = 0;
constexpr std::uint32_t kWhite = 0x00FFFFFF;

}  // namespace wmf

// Replaces the contents of out with the metafile; out's capacity is reused.
void write_wmf(const Page& page, std::vector<std::uint8_t>& out);
void write_wmf(const Page& page, ByteBuffer& out);

// Writes the metafile to path (a Windows-1252 name); an error
// naming the file when it cannot be written.
Result<void> write_wmf_file(const Page& page, const std::string& path);

}  // namespace vta
