// SPDX-License-Identifier: Apache-2.0
#include "platform/page/dib.h"

#include <cstdlib>
#include <cstring>

namespace vta {

namespace {

void put_u16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
void put_u32(std::uint8_t* p, std::uint32_t v) {
    put_u16(p, static_cast<std::uint16_t>(v));
    put_u16(p + 2, static_cast<std::uint16_t>(v >> 16));
}
std::uint32_t u16_at(const std::uint8_t* p) { return p[0] | p[1] << 8; }
std::uint32_t u32_at(const std::uint8_t* p) { return u16_at(p) | u16_at(p + 2) << 16; }

// A 5-bit channel of a 16-bit pixel in the top bits of a byte, as the painter reads it.
std::uint8_t widen5(std::uint32_t v) { return static_cast<std::uint8_t>(v << 3); }

}  // namespace

std::shared_ptr<const Dib> make_dib(int width, int height, const std::uint8_t* bgr, std::size_t row_bytes) {
    constexpr std::uint32_t kPelsPerMeter = 3937;  // 100 dpi; readers go by the destination rectangle
    const std::size_t stride = (static_cast<std::size_t>(width) * 24 + 31) / 32 * 4;
    auto dib = std::make_shared<Dib>();
    dib->width = width;
    dib->height = height;
    dib->bytes.assign(kDibHeaderBytes + stride * static_cast<std::size_t>(height), 0);
    std::uint8_t* p = dib->bytes.data();
    put_u32(p, kDibHeaderBytes);
    put_u32(p + 4, static_cast<std::uint32_t>(width));
    put_u32(p + 8, static_cast<std::uint32_t>(height));  // positive: bottom-up rows
    put_u16(p + 12, 1);                                   // planes
    put_u16(p + 14, 24);                                  // bits per pixel
    put_u32(p + 16, 0);                                   // BI_RGB
    put_u32(p + 20, static_cast<std::uint32_t>(stride * static_cast<std::size_t>(height)));
    put_u32(p + 24, kPelsPerMeter);
    put_u32(p + 28, kPelsPerMeter);
    std::uint8_t* rows = p + kDibHeaderBytes;
    for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y)
        std::memcpy(rows + stride * (static_cast<std::size_t>(height) - 1 - y), bgr + row_bytes * y,
                    static_cast<std::size_t>(width) * 3);
    return dib;
}

std::optional<RgbPixels> dib_pixels(const Dib& dib) {
    const std::vector<std::uint8_t>& b = dib.bytes;
    if (b.size() < kDibHeaderBytes) return std::nullopt;
    const std::uint32_t header = u32_at(&b[0]);
    const auto width = static_cast<std::int32_t>(u32_at(&b[4]));
    const auto height = static_cast<std::int32_t>(u32_at(&b[8]));
    const std::uint32_t bpp = u16_at(&b[14]), compression = u32_at(&b[16]), used = u32_at(&b[32]);
    constexpr std::uint32_t kBiRgb = 0;
    constexpr std::int32_t kLargestSide = 1 << 15;
    if (header < kDibHeaderBytes || compression != kBiRgb || width <= 0 || height == 0 || width > kLargestSide ||
        height > kLargestSide || height < -kLargestSide)
        return std::nullopt;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return std::nullopt;
    const std::uint64_t palette = bpp <= 8 ? (used ? used : 1u << bpp) : 0;
    if (bpp <= 8 && palette > (1u << bpp)) return std::nullopt;
    const std::size_t rows = static_cast<std::size_t>(std::abs(height));
    const std::size_t stride = (static_cast<std::size_t>(width) * bpp + 31) / 32 * 4;
    const std::uint64_t pixels_at = header + palette * 4;
    if (pixels_at + stride * rows > b.size()) return std::nullopt;

    RgbPixels out;
    out.width = width;
    out.height = static_cast<int>(rows);
    out.rgb.resize(static_cast<std::size_t>(width) * rows * 3);
    const std::uint8_t* colours = &b[header];
    for (std::size_t y = 0; y < rows; ++y) {
        // Bottom-up unless the height is negative.
        const std::uint8_t* row = &b[pixels_at + stride * (height > 0 ? rows - 1 - y : y)];
        std::uint8_t* to = &out.rgb[static_cast<std::size_t>(width) * 3 * y];
        for (std::int32_t x = 0; x < width; ++x, to += 3) {
            if (bpp <= 8) {
                const std::size_t bit = static_cast<std::size_t>(x) * bpp;
                const unsigned index = (row[bit / 8] >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
                if (index >= palette) {
                    to[0] = to[1] = to[2] = 0;
                    continue;
                }
                to[0] = colours[index * 4 + 2];
                to[1] = colours[index * 4 + 1];
                to[2] = colours[index * 4];
            } else if (bpp == 16) {
                const std::uint32_t v = u16_at(row + x * 2);
                to[0] = widen5((v >> 10) & 0x1F);
                to[1] = widen5((v >> 5) & 0x1F);
                to[2] = widen5(v & 0x1F);
            } else {
                const std::uint8_t* p = row + static_cast<std::size_t>(x) * (bpp / 8);
                to[0] = p[2];
                to[1] = p[1];
                to[2] = p[0];
            }
        }
    }
    return out;
}

}  // namespace vta
