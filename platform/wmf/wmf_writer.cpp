// SPDX-License-Identifier: Apache-2.0
#include "platform/wmf/wmf_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <span>

#include "platform/base/encoding.h"
#include "platform/files/file_copy.h"
#include "platform/page/font_metrics.h"

namespace vta {

namespace {

using namespace wmf;

// Little-endian, field by field: the format has unaligned 32-bit fields.
// Bytes are stored in place into a buffer that only grows (the thread's, or
// one the page store hands to its writing threads), so a field costs a store
// rather than a checked push and a page clears nothing.
class Writer {
public:
    explicit Writer(ByteBuffer& buffer) : buffer_(buffer) {}
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    void u8(std::uint8_t v) { *room(1) = v; }
    void u16(std::uint16_t v) {
        std::uint8_t* p = room(2);
        p[0] = static_cast<std::uint8_t>(v);
        p[1] = static_cast<std::uint8_t>(v >> 8);
    }
    void s16(int v) { u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(v))); }
    void u32(std::uint32_t v) {
        u16(static_cast<std::uint16_t>(v));
        u16(static_cast<std::uint16_t>(v >> 16));
    }
    void s16_each(std::span<const std::int16_t> values) {
        std::uint8_t* p = room(values.size() * 2);
        for (const std::int16_t v : values) {
            const auto u = static_cast<std::uint16_t>(v);
            *p++ = static_cast<std::uint8_t>(u);
            *p++ = static_cast<std::uint8_t>(u >> 8);
        }
    }
    void bytes(const void* p, std::size_t n) {
        if (n) std::memcpy(room(n), p, n);
    }
    void put_u16(std::size_t at, std::uint16_t v) {
        buffer_.bytes[at] = static_cast<std::uint8_t>(v);
        buffer_.bytes[at + 1] = static_cast<std::uint8_t>(v >> 8);
    }
    void put_u32(std::size_t at, std::uint32_t v) {
        put_u16(at, static_cast<std::uint16_t>(v));
        put_u16(at + 2, static_cast<std::uint16_t>(v >> 16));
    }
    std::uint8_t byte_at(std::size_t at) const { return buffer_.bytes[at]; }
    const std::uint8_t* data() const { return buffer_.bytes.get(); }

    // A record's size is known only when its parameters are written.
    void begin(Function f) {
        record_at_ = at_;
        u32(0);
        u16(f);
    }
    void end() {
        if ((at_ - record_at_) % 2) u8(0);
        const auto words = static_cast<std::uint32_t>((at_ - record_at_) / 2);
        put_u32(record_at_, words);
        if (words > max_record_) max_record_ = words;
    }
    void record(Function f, std::initializer_list<int> params) {
        begin(f);
        for (int p : params) s16(p);
        end();
    }

    std::size_t size() const { return at_; }
    std::uint32_t max_record() const { return max_record_; }

private:
    std::uint8_t* room(std::size_t n) {
        ByteBuffer& b = buffer_;
        if (b.capacity - at_ < n) {
            const std::size_t capacity = std::max({b.capacity * 2, at_ + n, kInitialBytes});
            auto grown = std::make_unique_for_overwrite<std::uint8_t[]>(capacity);
            if (at_) std::memcpy(grown.get(), b.bytes.get(), at_);
            b.bytes = std::move(grown);
            b.capacity = capacity;
        }
        std::uint8_t* p = b.bytes.get() + at_;
        at_ += n;
        return p;
    }

    static constexpr std::size_t kInitialBytes = 64 * 1024;
    ByteBuffer& buffer_;
    std::size_t at_ = 0;
    std::size_t record_at_ = 0;
    std::uint32_t max_record_ = 0;
};

// Mirror of the player's object table: a new object takes the lowest free slot.
// With every slot in use there is none: the object is not made, and what is
// selected stays.
class Objects {
public:
    std::optional<std::uint16_t> create() {
        std::size_t i = 0;
        while (i < used_.size() && used_[i]) ++i;
        if (i == used_.size()) return std::nullopt;
        used_[i] = true;
        if (i + 1 > high_) high_ = i + 1;
        return static_cast<std::uint16_t>(i);
    }
    bool full() const { return std::ranges::all_of(used_, [](bool u) { return u; }); }
    void release(std::uint16_t i) { used_[i] = false; }
    bool used(std::size_t i) const { return used_[i]; }
    std::size_t high() const { return high_; }
    static constexpr std::size_t kSlots = 8;  // a page never holds more than four at once

private:
    std::array<bool, kSlots> used_{};
    std::size_t high_ = 0;
};

void color_ref(Writer& w, std::uint32_t c) { w.u32(c & 0x00FFFFFF); }

std::optional<std::uint16_t> create_pen(Writer& w, Objects& objects, std::uint16_t style) {
    if (objects.full()) return std::nullopt;
    w.begin(kCreatePenIndirect);
    w.u16(style);
    w.s16(0);  // width 0: the thinnest line the device draws
    w.s16(0);
    color_ref(w, 0);
    w.end();
    return objects.create();
}

std::optional<std::uint16_t> create_font(Writer& w, Objects& objects, const FontSpec& f) {
    if (objects.full()) return std::nullopt;
    w.begin(kCreateFontIndirect);
    w.s16(f.height);
    w.s16(0);  // width: the face's own proportions
    w.s16(0);  // escapement
    w.s16(0);  // orientation
    w.s16(f.weight);
    w.u8(f.italic);
    w.u8(f.underline);
    w.u8(f.strikeout);
    w.u8(f.charset);
    w.u8(0);  // out precision
    w.u8(0);  // clip precision
    w.u8(0);  // quality
    w.u8(f.pitch_family);
    w.bytes(f.face, sizeof f.face);
    w.end();
    return objects.create();
}

void text_out(Writer& w, const Page& page, const TextOp& t, const FontMetrics* metrics) {
    std::string_view s = page.text_of(t);
    if (s.size() > 0x7FFF) s = s.substr(0, 0x7FFF);
    w.begin(kExtTextOut);
    w.s16(t.y);
    w.s16(t.x);
    w.s16(static_cast<int>(s.size()));
    w.u16(t.clipped ? kEtoClipped : 0);
    if (t.clipped) {
        w.s16(t.clip.left);
        w.s16(t.clip.top);
        w.s16(t.clip.right);
        w.s16(t.clip.bottom);
    }
    w.bytes(s.data(), s.size());
    if (s.size() % 2) w.u8(0);
    // Advances always go in, so that readers lay the text out with our widths
    // whatever font they substitute.
    const auto dx = page.dx_of(t);
    if (dx.size() >= s.size()) {
        w.s16_each(dx.first(s.size()));
    } else {
        for (char c : s) w.s16(metrics->advance[static_cast<unsigned char>(c)]);
    }
    w.end();
}

void stretch_dib(Writer& w, const ImageOp& im) {
    const Dib& dib = *im.dib;
    w.begin(kStretchDib);
    w.u32(kSrcCopy);
    w.u16(kDibRgbColors);
    w.s16(dib.height);
    w.s16(dib.width);
    w.s16(0);  // ySrc
    w.s16(0);  // xSrc
    w.s16(im.dest.bottom - im.dest.top);
    w.s16(im.dest.right - im.dest.left);
    w.s16(im.dest.top);
    w.s16(im.dest.left);
    w.bytes(dib.bytes.data(), dib.bytes.size());
    w.end();
}

// The page's metafile in buffer.
std::span<const std::uint8_t> encode(const Page& page, ByteBuffer& buffer) {
    Writer w(buffer);

    // Placeable header: a box of the page in thousandths of an inch.
    w.u32(kPlaceableKey);
    w.u16(0);  // handle
    w.s16(0);
    w.s16(0);
    w.s16(page.width);
    w.s16(page.height);
    w.u16(kUnitsPerInch);
    w.u32(0);  // reserved
    std::uint16_t checksum = 0;
    for (std::size_t i = 0; i < 20; i += 2)
        checksum ^= static_cast<std::uint16_t>(w.byte_at(i) | w.byte_at(i + 1) << 8);
    w.u16(checksum);

    const std::size_t header_at = w.size();
    w.u16(kMemoryMetafile);
    w.u16(kHeaderWords);
    w.u16(kVersion3);
    w.u32(0);  // size, patched below
    w.u16(0);  // number of objects, patched below
    w.u32(0);  // largest record, patched below
    w.u16(0);  // number of members

    w.record(kSetMapMode, {kMapAnisotropic});
    w.record(kSetWindowOrg, {0, 0});
    w.record(kSetWindowExt, {page.height, page.width});
    w.record(kSetBkMode, {kTransparent});
    std::uint32_t text_color = 0;
    w.begin(kSetTextColor);
    color_ref(w, text_color);
    w.end();

    // An invisible page-sized rectangle first: readers that size the picture by
    // what is drawn then see the whole page.
    // A fresh table has room for the pen and the brush.
    Objects objects;
    const std::uint16_t pen = *create_pen(w, objects, kPenNull);
    w.record(kSelectObject, {pen});
    w.begin(kCreateBrushIndirect);
    w.u16(kBrushSolid);
    color_ref(w, kWhite);
    w.u16(0);  // hatch
    w.end();
    const std::uint16_t brush = *objects.create();
    w.record(kSelectObject, {brush});
    w.record(kRectangle, {page.height, page.width, 0, 0});

    bool has_lines = false, has_fills = false;
    for (const DrawOp& op : page.ops) {
        has_lines = has_lines || std::holds_alternative<LineOp>(op);
        has_fills = has_fills || std::holds_alternative<FillOp>(op);
    }
    // Filled rectangles keep the null pen, so that no reader adds an outline,
    // and take a black brush in place of the white one.
    std::optional<std::uint16_t> solid, black;
    bool pen_null = true;
    if (has_lines) {
        solid = create_pen(w, objects, kPenSolid);
        if (solid) {
            w.record(kSelectObject, {*solid});
            pen_null = false;
            if (!has_fills) {
                w.record(kDeleteObject, {pen});
                objects.release(pen);
            }
        }
    }
    if (has_fills && !objects.full()) {
        w.begin(kCreateBrushIndirect);
        w.u16(kBrushSolid);
        color_ref(w, 0);
        w.u16(0);  // hatch
        w.end();
        black = objects.create();
        w.record(kSelectObject, {*black});
        w.record(kDeleteObject, {brush});
        objects.release(brush);
    }

    // Metrics per page font, looked up once per page and only when a text lacks advances.
    thread_local std::vector<const FontMetrics*> metrics;
    metrics.assign(page.fonts.size(), nullptr);
    int font_selected = -1;
    std::uint16_t font_slot = 0;
    bool align_set = false;
    for (const DrawOp& op : page.ops) {
        std::visit(Overloaded{
                       [&](const TextOp& t) {
                           if (t.font >= page.fonts.size()) return;
                           const FontSpec& f = page.fonts[t.font];
                           if (font_selected != t.font) {
                               // Create, select, then delete the old one: a selected object cannot be deleted.
                               if (const auto slot = create_font(w, objects, f)) {
                                   w.record(kSelectObject, {*slot});
                                   if (font_selected >= 0) {
                                       w.record(kDeleteObject, {font_slot});
                                       objects.release(font_slot);
                                   }
                                   font_slot = *slot;
                                   font_selected = t.font;
                               }
                           }
                           if ((f.color & 0x00FFFFFF) != text_color) {
                               text_color = f.color & 0x00FFFFFF;
                               w.begin(kSetTextColor);
                               color_ref(w, text_color);
                               w.end();
                           }
                           if (!align_set) {
                               w.record(kSetTextAlign, {kTaBaseline});
                               align_set = true;
                           }
                           if (t.dx_len < t.text_len && !metrics[t.font]) metrics[t.font] = &metrics_for(f);
                           text_out(w, page, t, metrics[t.font]);
                       },
                       [&](const LineOp& l) {
                           if (pen_null && solid) {
                               w.record(kSelectObject, {*solid});
                               pen_null = false;
                           }
                           w.record(kMoveTo, {l.y1, l.x1});
                           w.record(kLineTo, {l.y2, l.x2});
                       },
                       [&](const ImageOp& im) {
                           if (im.dib) stretch_dib(w, im);
                       },
                       [&](const FillOp& f) {
                           if (!black) return;
                           if (!pen_null) {
                               w.record(kSelectObject, {pen});
                               pen_null = true;
                           }
                           w.record(kRectangle, {f.box.bottom, f.box.right, f.box.top, f.box.left});
                       },
                   },
                   op);
    }

    for (std::size_t i = 0; i < Objects::kSlots; ++i)
        if (objects.used(i)) w.record(kDeleteObject, {static_cast<int>(i)});
    w.begin(kEof);
    w.end();

    w.put_u32(header_at + 6, static_cast<std::uint32_t>((w.size() - header_at) / 2));
    w.put_u16(header_at + 10, static_cast<std::uint16_t>(objects.high()));
    w.put_u32(header_at + 12, w.max_record());
    buffer.size = w.size();
    return {w.data(), w.size()};
}

// The page's metafile in the thread's buffer, valid until the thread encodes another.
std::span<const std::uint8_t> encode(const Page& page) {
    thread_local ByteBuffer buffer;
    return encode(page, buffer);
}

}  // namespace

void write_wmf(const Page& page, ByteBuffer& out) { encode(page, out); }

void write_wmf(const Page& page, std::vector<std::uint8_t>& out) {
    const std::span<const std::uint8_t> bytes = encode(page);
    out.assign(bytes.begin(), bytes.end());
}

Result<void> write_wmf_file(const Page& page, const std::string& path) {
    const std::span<const std::uint8_t> bytes = encode(page);
    const auto failed = [&path](int errnum) {
        const std::string shown = cp1252_to_utf8(path);
        return system_error("No se pudo escribir la página " + shown, shown, errnum);
    };
    // A plain descriptor, as fopen "wb" opens it, without a stream buffer to allocate and fill.
    const int fd = ::open(os_path(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return failed(errno);
    if (const int e = write_all(fd, bytes.data(), bytes.size()); e != 0) {
        ::close(fd);
        return failed(e);
    }
    if (::close(fd) != 0) return failed(errno);
    return {};
}

}  // namespace vta
