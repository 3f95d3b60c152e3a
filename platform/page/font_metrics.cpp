// SPDX-License-Identifier: Apache-2.0
#include "platform/page/font_metrics.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <tuple>

namespace vta {

namespace {

struct Key {
    char face[32];
    std::int16_t height, weight;
    std::uint8_t italic;
    bool operator<(const Key& o) const {
        const int c = std::memcmp(face, o.face, sizeof face);
        if (c != 0) return c < 0;
        return std::tie(height, weight, italic) < std::tie(o.height, o.weight, o.italic);
    }
};

constinit std::atomic<const FontMeasurer*> installed{nullptr};

}  // namespace

void set_font_measurer(const FontMeasurer& measurer) { installed.store(&measurer); }

const FontMetrics& metrics_for(const FontSpec& font) {
    Key key{};
    std::memcpy(key.face, font.face, sizeof key.face);
    key.height = font.height;
    key.weight = font.weight;
    key.italic = font.italic;
    static std::mutex mutex;
    static std::map<Key, std::unique_ptr<FontMetrics>> cache;
    const std::lock_guard lock(mutex);
    auto it = cache.find(key);
    if (it == cache.end()) {
        const FontMeasurer* measurer = installed.load();
        // A runtime built without its drawing room cannot lay out a page at all.
        if (!measurer) {
            std::fputs("vta51: no hay con qué medir las fuentes de la página\n", stderr);
            std::abort();
        }
        it = cache.emplace(key, measurer->measure(font)).first;
    }
    return *it->second;
}

}  // namespace vta
