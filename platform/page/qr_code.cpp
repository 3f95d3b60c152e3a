// SPDX-License-Identifier: Apache-2.0
#include "platform/page/qr_code.h"

#include <cstdint>
#include <memory>
#include <new>

#include <cerrno>
#include <qrencode.h>

namespace vta {

namespace {

struct QrFree {
    void operator()(QRcode* q) const { QRcode_free(q); }
};

void put16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

void put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// BITMAPINFOHEADER and a two-entry palette: index 0 white, index 1 black.
constexpr std::size_t kInfoHeader = 40, kPalette = 8;

}  // namespace

QrSymbol qr_symbol(std::string_view bytes, int pixels_per_module) {
    if (pixels_per_module < 1) pixels_per_module = 1;
    errno = 0;
    const std::unique_ptr<QRcode, QrFree> code(QRcode_encodeData(static_cast<int>(bytes.size()),
        reinterpret_cast<const unsigned char*>(bytes.data()), 0, QR_ECLEVEL_M));
    if (!code) {
        if (errno == ENOMEM) throw std::bad_alloc();
        return {};
    }
    const int modules = code->width;
    const int side = modules * pixels_per_module;
    // Rows are padded to whole 32-bit words.
    const std::size_t stride = (static_cast<std::size_t>(side) + 31) / 32 * 4;
    auto dib = std::make_shared<Dib>();
    dib->width = dib->height = side;
    dib->bytes.assign(kInfoHeader + kPalette + stride * static_cast<std::size_t>(side), 0);
    std::uint8_t* h = dib->bytes.data();
    put32(h, kInfoHeader);
    put32(h + 4, static_cast<std::uint32_t>(side));
    put32(h + 8, static_cast<std::uint32_t>(side));  // positive: the bottom row comes first
    put16(h + 12, 1);                                // planes
    put16(h + 14, 1);                                // bits per pixel
    put32(h + 20, static_cast<std::uint32_t>(stride * static_cast<std::size_t>(side)));
    put32(h + 32, 2);  // colours used
    put32(h + 36, 2);  // colours important
    std::uint8_t* palette = h + kInfoHeader;
    palette[0] = palette[1] = palette[2] = 0xFF;
    std::uint8_t* rows = palette + kPalette;
    for (int y = 0; y < side; ++y) {
        const unsigned char* module_row = code->data + static_cast<std::size_t>(y / pixels_per_module) * modules;
        std::uint8_t* row = rows + static_cast<std::size_t>(side - 1 - y) * stride;
        for (int x = 0; x < side; ++x)
            // Bit 0 of a module's byte is set for a dark module.
            if (module_row[x / pixels_per_module] & 1) row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    }
    return {modules, std::move(dib)};
}

}  // namespace vta
