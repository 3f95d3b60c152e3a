// SPDX-License-Identifier: Apache-2.0
#include "platform/pdf/pdf_image.h"

#include <lcms2.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files/cache_file.h"
#include "platform/page/dib.h"
#include "platform/pdf/deflate.h"

namespace vta {

namespace {

// A row of pixels as PNG filters it before compression, by the filter (none,
// left, up, average, Paeth) that leaves the smallest differences, as PNG
// encoders choose: a logo's flat colours and gradients then compress to a
// fraction. The five costs are summed in one pass; only the chosen filter's
// bytes are written.
int predicted(int filter, int a, int b, int c) {
    switch (filter) {
        case 1: return a;
        case 2: return b;
        case 3: return (a + b) / 2;
        case 4: {
            const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
            return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
        }
        default: return 0;
    }
}

void append_filtered(const std::uint8_t* row, const std::uint8_t* above, std::size_t n, std::string& out) {
    long cost[5] = {};
    for (std::size_t i = 0; i < n; ++i) {
        const int a = i >= 3 ? row[i - 3] : 0, b = above ? above[i] : 0, c = i >= 3 && above ? above[i - 3] : 0;
        for (int filter = 0; filter < 5; ++filter)
            cost[filter] += std::abs(static_cast<int>(static_cast<std::int8_t>(row[i] - predicted(filter, a, b, c))));
    }
    const int best = static_cast<int>(std::min_element(cost, cost + 5) - cost);
    const std::size_t at = out.size();
    out.resize(at + 1 + n);
    out[at] = static_cast<char>(best);
    for (std::size_t i = 0; i < n; ++i) {
        const int a = i >= 3 ? row[i - 3] : 0, b = above ? above[i] : 0, c = i >= 3 && above ? above[i - 3] : 0;
        out[at + 1 + i] = static_cast<char>(row[i] - predicted(best, a, b, c));
    }
}

// The name and key under which a bitmap's stream is kept from run to run:
// the filters and the compression give the same bytes for the same pixels
// with the same libraries, and a person printing one invoice would wait an
// eighth of the run for them.
struct KeptStream {
    explicit KeptStream(const Dib& dib) {
        put_cache_text(key, drawing_libraries());
        put_cache_text(key, std::string_view(reinterpret_cast<const char*>(dib.bytes.data()), dib.bytes.size()));
        char hex[17];
        std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(fnv1a(key)));
        name = std::string("imagen-pdf-") + hex;
    }
    std::string key, name;
};

std::shared_ptr<const ImageStream> make_image(const std::shared_ptr<const Dib>& dib) {
    if (!dib) return nullptr;
    const std::optional<RgbPixels> rgb = dib_pixels(*dib);
    if (!rgb) return nullptr;
    auto s = std::make_shared<ImageStream>();
    s->dib = dib;
    s->width = rgb->width;
    s->height = rgb->height;
    const KeptStream kept(*dib);
    if (std::optional<std::string> bytes = read_cache_file(kept.name);
        bytes && bytes->compare(0, kept.key.size(), kept.key) == 0) {
        s->pixels = bytes->substr(kept.key.size());
        return s;
    }
    std::string rows;
    const auto row = static_cast<std::size_t>(rgb->width) * 3;
    rows.reserve((row + 1) * static_cast<std::size_t>(rgb->height));
    for (std::size_t y = 0; y < static_cast<std::size_t>(rgb->height); ++y)
        append_filtered(&rgb->rgb[row * y], y > 0 ? &rgb->rgb[row * (y - 1)] : nullptr, row, rows);
    // Made once per run and stored in every PDF, but a person printing one
    // invoice waits for it: level 12 took 31 ms of such a run for 0.5 KB less
    // than level 9, which takes about as long as level 6 and saves 0.2 KB more.
    flate(rows, s->pixels, 9);
    write_cache_file(kept.name, kept.key + s->pixels);
    return s;
}

}  // namespace

// Bitmaps compressed lately are found again by their bytes: the logo of every
// per-invoice PDF of a run is compressed once.
std::shared_ptr<const ImageStream> image_stream(const std::shared_ptr<const Dib>& dib) {
    static std::mutex mutex;
    static std::deque<std::shared_ptr<const ImageStream>> made;
    {
        const std::lock_guard lock(mutex);
        for (const auto& s : made)
            if (s->dib == dib || s->dib->bytes == dib->bytes) return s;
    }
    auto s = make_image(dib);
    if (!s) return nullptr;
    const std::lock_guard lock(mutex);
    made.push_front(s);
    if (made.size() > 4) made.pop_back();
    return s;
}

const std::string& srgb_profile() {
    static const std::string profile = [] {
        std::string bytes, compressed;
        if (cmsHPROFILE p = cmsCreate_sRGBProfile()) {
            // PDF 1.4, which PDF/A-1 builds on, reads version 2 profiles only.
            cmsSetProfileVersion(p, 2.1);
            cmsUInt32Number n = 0;
            if (cmsSaveProfileToMem(p, nullptr, &n) && n > 0) {
                bytes.resize(n);
                if (!cmsSaveProfileToMem(p, bytes.data(), &n)) bytes.clear();
            }
            cmsCloseProfile(p);
        }
        flate(bytes, compressed);
        return compressed;
    }();
    return profile;
}

}  // namespace vta
