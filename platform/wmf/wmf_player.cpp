// SPDX-License-Identifier: Apache-2.0
#include "platform/wmf/wmf_player.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <variant>
#include <vector>

#include "platform/base/encoding.h"
#include "platform/page/font_metrics.h"
#include "platform/wmf/wmf_writer.h"

namespace vta {

namespace {

using namespace wmf;

// Plays a Windows metafile, from memory or from a file, into a Page. Player::run checks the
// headers, then walks the records and hands them to record(), which updates the drawing state or
// adds text, lines, boxes and images in page coordinates. Objects made by records sit in a table
// that later records address by index, so creation and deletion are followed even for kinds that
// are not drawn. A step that fails sets the message through fail() and returns false, which ends
// the walk; read_wmf then empties the page.
std::uint16_t u16_at(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
// The high half is widened to unsigned before the shift, so a set top bit never lands in a signed
// int.
std::uint32_t u32_at(const std::uint8_t* p) { return u16_at(p) | static_cast<std::uint32_t>(u16_at(p + 2)) << 16; }

// Saturates instead of wrapping: 40000 becomes 32767, where a plain cast would give -25536.
std::int16_t clamp16(long v) { return static_cast<std::int16_t>(std::clamp<long>(v, -32768, 32767)); }

struct Pen {
    std::uint16_t style = kPenSolid;
};
struct Brush {
    std::uint16_t style = kBrushSolid;
    std::uint32_t color = kWhite;
};
// Fills a table slot for a kind the page does not use. It differs from std::monostate, which marks
// a slot as free.
struct OtherObject {};
using Object = std::variant<std::monostate, FontSpec, Pen, Brush, OtherObject>;

// One instance plays one metafile: run() starts from the default drawing state below and leaves it
// changed.
class Player {
public:
    Player(std::span<const std::uint8_t> bytes, Page& page, std::string& error)
        : data_(bytes), page_(page), error_(error) {}

    bool run() {
        std::size_t pos = 0;
        if (data_.size() >= 4 && u32_at(data_.data()) == kPlaceableKey) {
            if (data_.size() < kPlaceableBytes) return fail(0, "la cabecera ubicable está incompleta");
            const auto* p = data_.data();
            const auto left = static_cast<std::int16_t>(u16_at(p + 6)), top = static_cast<std::int16_t>(u16_at(p + 8));
            const auto right = static_cast<std::int16_t>(u16_at(p + 10));
            const auto bottom = static_cast<std::int16_t>(u16_at(p + 12));
            // This size holds only until a kSetWindowExt record replaces it.
            page_.width = clamp16(long{right} - left);
            page_.height = clamp16(long{bottom} - top);
            pos = kPlaceableBytes;
        }
        // The subtraction cannot wrap: pos is 0, or kPlaceableBytes after the check above.
        if (data_.size() - pos < kHeaderBytes)
            return fail(pos, "el archivo no es un metarchivo de Windows (cabecera incompleta)");
        const auto* h = data_.data() + pos;
        const std::uint16_t type = u16_at(h), header_words = u16_at(h + 2), version = u16_at(h + 4);
        if ((type != 1 && type != 2) || header_words != kHeaderWords || (version != 0x0100 && version != kVersion3))
            return fail(pos, "el archivo no es un metarchivo de Windows (clave de cabecera desconocida)");
        const std::uint32_t size_words = u32_at(h + 6);
        // Sizes count 16-bit words, so they are doubled in 64 bits, where a large declared value
        // cannot wrap and pass the test. Bytes after the declared end are tolerated.
        if (size_words * std::uint64_t{2} > data_.size() - pos)
            return fail(pos, "el tamaño declarado en la cabecera excede el archivo (archivo truncado)");
        // The header fixes the number of slots; the table does not grow later.
        objects_.assign(u16_at(h + 10), Object{});
        const std::size_t end = pos + size_words * std::size_t{2};
        pos += kHeaderBytes;

        while (true) {
            // Six bytes are the smallest record: a 32-bit size and a 16-bit function.
            if (data_.size() - pos < 6) return fail(pos, "falta el registro de fin del metarchivo (EOF)");
            const std::uint32_t words = u32_at(data_.data() + pos);
            // A size of 0 would keep pos in place for ever, and 1 or 2 would wrap the parameter
            // length computed below.
            if (words < 3) return fail(pos, "registro con tamaño menor que 3 palabras");
            if (words * std::uint64_t{2} > data_.size() - pos) return fail(pos, "el registro excede el archivo");
            at_ = pos;
            const std::uint16_t function = u16_at(data_.data() + pos + 4);
            // An end record before the declared end would drop the rest of the page unseen.
            if (function == kEof)
                return pos + words * std::size_t{2} == end ||
                       fail(pos, "el registro de fin del metarchivo (EOF) no está donde la cabecera indica");
            // A record of 7 words takes 14 bytes, which leaves 8 bytes, or 4 parameter words.
            params_ = data_.subspan(pos + 6, words * std::size_t{2} - 6);
            if (!record(function)) return false;
            pos += words * std::size_t{2};
        }
    }

private:
    // Returns false in every case, so that callers can report and leave in one statement.
    bool fail(std::size_t at, const char* what) {
        error_ = "Metarchivo inválido en el byte " + std::to_string(at) + ": " + what + ".";
        return false;
    }
    bool fail(const char* what) { return fail(at_, what); }

    // Parameter words of the current record; need() guards every read.
    bool need(std::size_t words) { return params_.size() >= words * 2; }
    std::uint16_t w(std::size_t i) const { return u16_at(params_.data() + 2 * i); }
    std::int16_t s(std::size_t i) const { return static_cast<std::int16_t>(w(i)); }
    std::uint32_t dw(std::size_t i) const { return u32_at(params_.data() + 2 * i); }
    bool short_record() { return fail("registro más corto que sus parámetros"); }

    // Records give logical coordinates; subtracting the window origin in force makes them relative
    // to the page. With org_x_ at 100, x = 250 becomes 150.
    std::int16_t px(long x) const { return clamp16(x - org_x_); }
    std::int16_t py(long y) const { return clamp16(y - org_y_); }

    // Parameters are stored last argument first, so y comes before x and bottom before left. False
    // means a malformed record; one that is merely not drawn returns true.
    bool record(std::uint16_t function) {
        switch (function) {
        case kSetWindowOrg:
            if (!need(2)) return short_record();
            org_y_ = s(0);
            org_x_ = s(1);
            return true;
        case kSetWindowExt:
            if (!need(2)) return short_record();
            page_.height = s(0);
            page_.width = s(1);
            return true;
        case kSetTextColor:
            if (!need(2)) return short_record();
            text_color_ = dw(0) & 0x00FFFFFF;
            return true;
        case kSetTextAlign:
            if (!need(1)) return short_record();
            align_ = w(0);
            return true;
        case kCreatePenIndirect:
            if (!need(1)) return short_record();
            return create(Pen{w(0)});
        case kCreateFontIndirect: return create_font();
        case kCreateBrushIndirect:
            if (!need(3)) return short_record();
            // dw(1) covers words 1 and 2, hence need(3).
            return create(Brush{w(0), dw(1) & 0x00FFFFFF});
        case kCreatePalette:
        case kCreatePatternBrush:
        case kDibCreatePatternBrush:
        // Still takes a slot: without it, objects created afterwards would get lower indexes than
        // the file uses for them.
        case kCreateRegion: return create(OtherObject{});
        case kSelectObject: return select();
        case kDeleteObject:
            if (!need(1)) return short_record();
            if (w(0) >= objects_.size() || std::holds_alternative<std::monostate>(objects_[w(0)]))
                return fail("índice de objeto fuera de la tabla de objetos");
            // Only the slot is freed. What was selected from it stays in force, because select()
            // keeps copies.
            objects_[w(0)] = std::monostate{};
            return true;
        case kMoveTo:
            if (!need(2)) return short_record();
            // Stored already converted, so a later change of the origin does not move the current
            // position.
            cur_y_ = py(s(0));
            cur_x_ = px(s(1));
            return true;
        case kLineTo: {
            if (!need(2)) return short_record();
            const std::int16_t y = py(s(0)), x = px(s(1));
            if (pen_style_ != kPenNull) page_.line(cur_x_, cur_y_, x, y);
            // The position moves even when the null pen draws nothing, since the next line starts
            // from here.
            cur_x_ = x;
            cur_y_ = y;
            return true;
        }
        case kRectangle: {
            if (!need(4)) return short_record();
            // Only black without an outline is drawn: a QR code's modules.
            // The page's white background is the paper itself.
            if (pen_style_ != kPenNull || brush_.style != kBrushSolid || brush_.color != 0) return true;
            // The words run bottom, right, top, left. The corners may come in either order, so the
            // swaps below put them right.
            Rect box{px(s(3)), py(s(2)), px(s(1)), py(s(0))};
            if (box.left > box.right) std::swap(box.left, box.right);
            if (box.top > box.bottom) std::swap(box.top, box.bottom);
            page_.fill(box);
            return true;
        }
        case kExtTextOut: return text_out();
        // The two counts are the parameter words before the bitmap; this record has one word more,
        // between the raster operation and the extents.
        case kStretchDib: return bitmap(11);
        case kDibStretchBlt: return bitmap(10);
        default: return true;
        }
    }

    bool create(Object o) {
        // Creation records carry no index: the object goes to the lowest free slot, and the file
        // counts on that. With slots 0 to 2 in use and 1 deleted, the next object becomes 1 again.
        auto free = std::find_if(objects_.begin(), objects_.end(),
                                 [](const Object& x) { return std::holds_alternative<std::monostate>(x); });
        if (free == objects_.end()) return fail("la tabla de objetos está llena (índice de objeto fuera de rango)");
        *free = std::move(o);
        return true;
    }

    bool create_font() {
        constexpr std::size_t kFixed = 18;  // bytes before the face name
        if (params_.size() < kFixed) return short_record();
        const auto* p = params_.data();
        FontSpec f;
        f.height = static_cast<std::int16_t>(u16_at(p));
        f.weight = static_cast<std::int16_t>(u16_at(p + 8));
        f.italic = p[10];
        f.underline = p[11];
        f.strikeout = p[12];
        f.charset = p[13];
        f.pitch_family = p[17];
        // The name may fill the record without a terminator, so the copy stops at a zero byte, at
        // the record's end or one byte short of face, whichever comes first.
        const std::size_t n = std::min(params_.size() - kFixed, sizeof f.face - 1);
        for (std::size_t i = 0; i < n && p[kFixed + i] != 0; ++i) f.face[i] = static_cast<char>(p[kFixed + i]);
        return create(f);
    }

    bool select() {
        if (!need(1)) return short_record();
        const std::uint16_t i = w(0);
        if (i >= objects_.size() || std::holds_alternative<std::monostate>(objects_[i]))
            return fail("índice de objeto fuera de la tabla de objetos");
        // The object is copied, not referenced, so its slot can be deleted and reused. An
        // OtherObject matches no branch and leaves the state alone.
        if (const auto* f = std::get_if<FontSpec>(&objects_[i])) {
            font_ = *f;
            has_font_ = true;
        } else if (const auto* pen = std::get_if<Pen>(&objects_[i])) {
            pen_style_ = pen->style;
        } else if (const auto* brush = std::get_if<Brush>(&objects_[i])) {
            brush_ = *brush;
        }
        return true;
    }

    bool text_out() {
        if (!need(4)) return short_record();
        long y = s(0), x = s(1);
        const std::int16_t count = s(2);
        const std::uint16_t opts = w(3);
        if (count < 0) return fail("cuenta de caracteres negativa");
        std::size_t at = 8;
        Rect clip;
        // Either flag means the rectangle is present and has to be stepped over, though only
        // kEtoClipped makes it a clip.
        if (opts & (kEtoClipped | kEtoOpaque)) {
            if (!need(8)) return fail("el rectángulo del texto excede el registro");
            clip = Rect{px(s(4)), py(s(5)), px(s(6)), py(s(7))};
            at = 16;
        }
        const auto n = static_cast<std::size_t>(count);
        if (params_.size() - at < n) return fail("la cuenta de caracteres excede el registro");
        const std::string_view text(reinterpret_cast<const char*>(params_.data() + at), n);
        // The string is padded to a whole word: 5 characters take 6 bytes.
        at += n + n % 2;

        // Advances follow the string when the record has room for them; with
        // ETO_PDY they come in x, y pairs.
        const std::size_t step = (opts & kEtoPdy) ? 2 : 1;
        advances_.clear();
        // All the advances are taken or none. With 3 characters and no rectangle, at is 12, so 18
        // parameter bytes are needed, or 24 with pairs. The first comparison matters because a
        // missing padding byte can leave at one past the end, where the subtraction would wrap.
        if (n > 0 && at <= params_.size() && (params_.size() - at) / 2 >= n * step)
            for (std::size_t i = 0; i < n; ++i) advances_.push_back(static_cast<std::int16_t>(u16_at(params_.data() + at + 2 * i * step)));

        FontSpec f = has_font_ ? font_ : FontSpec{};
        // Colour is part of the page's font, so it has to be set before the lookup.
        f.color = text_color_;
        const std::uint16_t font = page_.font(f);

        // Pages hold left-aligned text on its baseline; other alignments are
        // converted with the advances, or with our metrics of the font.
        const bool baseline = (align_ & kTaBaseline) == kTaBaseline;
        const std::uint16_t horizontal = align_ & kTaCenter;
        if (!baseline || horizontal != 0) {
            const FontMetrics& m = metrics_for(f);
            // y grows downwards. With y = 100, an ascent of 30 puts the baseline of top-aligned
            // text at 130, and a descent of 8 puts that of bottom-aligned text at 92.
            if (!baseline) y += (align_ & kTaBottom) ? -m.descent : m.ascent;
            long width = 0;
            if (!advances_.empty())
                for (std::int16_t a : advances_) width += a;
            else
                width = m.width(text);
            // Advances of 10, 12 and 9 make a width of 31: from x = 100, centred text starts at 85
            // and right-aligned text at 69.
            if (horizontal == kTaCenter) x -= width / 2;
            else if (horizontal == kTaRight) x -= width;
        }
        page_.text(px(x), py(y), font, text, advances_, (opts & kEtoClipped) ? &clip : nullptr);
        return true;
    }

    // Both bitmap records end in source and destination extents, then the DIB.
    bool bitmap(std::size_t fixed_words) {
        if (!need(fixed_words)) return short_record();
        // For 11 fixed words e is 3, so the destination height, width, y and x are words 7 to 10.
        // The source rectangle is not used: the whole bitmap goes into the destination.
        const std::size_t e = fixed_words - 8;  // index of the source height
        const long dest_h = s(e + 4), dest_w = s(e + 5), y = s(e + 6), x = s(e + 7);
        const auto dib_bytes = params_.subspan(fixed_words * 2);
        if (dib_bytes.size() < kDibHeaderBytes) return fail("el mapa de bits está incompleto");
        const auto* d = dib_bytes.data();
        const auto header = u32_at(d);
        const auto width = static_cast<std::int32_t>(u32_at(d + 4));
        const auto height = static_cast<std::int32_t>(u32_at(d + 8));
        const std::uint16_t bpp = u16_at(d + 14);
        const std::uint32_t compression = u32_at(d + 16), colors_used = u32_at(d + 32);
        // INT32_MIN is refused because the negation further down could not represent its opposite.
        if (header < kDibHeaderBytes || header > dib_bytes.size() || width <= 0 || height == 0 ||
            height == INT32_MIN)
            return fail("la cabecera del mapa de bits no es válida");
        // For compressed data the length cannot be worked out from the dimensions, so everything
        // left in the record is kept.
        std::uint64_t size = dib_bytes.size();
        constexpr std::uint32_t kBiRgb = 0;
        if (compression == kBiRgb) {
            if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
                return fail("profundidad de color del mapa de bits no válida");
            const std::uint64_t palette = bpp <= 8 ? (colors_used ? colors_used : 1u << bpp) : 0;
            // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, and (120 + 31) / 32 *
            // 4 gives 16 bytes.
            const std::uint64_t stride = (std::uint64_t(width) * bpp + 31) / 32 * 4;
            size = header + palette * 4 + stride * static_cast<std::uint64_t>(std::abs(std::int64_t{height}));
            if (size > dib_bytes.size()) return fail("el mapa de bits excede el registro");
        }
        auto dib = std::make_shared<Dib>();
        dib->width = width;
        // A negative height marks rows stored from the top down; only its magnitude is kept here,
        // and the sign remains in the copied header.
        dib->height = height < 0 ? -height : height;
        // Copied, because the input may be the buffer read_wmf_file reuses for the next page.
        dib->bytes.assign(d, d + size);
        Rect dest{px(x), py(y), px(x + dest_w), py(y + dest_h)};
        // Negative extents are allowed: x = 100 with a width of -40 gives 100 to 60, turned into
        // 60 to 100.
        if (dest.left > dest.right) std::swap(dest.left, dest.right);
        if (dest.top > dest.bottom) std::swap(dest.top, dest.bottom);
        page_.image(dest, std::move(dib));
        return true;
    }

    std::span<const std::uint8_t> data_;
    Page& page_;
    std::string& error_;
    // Start of the current record, the offset that fail(what) reports.
    std::size_t at_ = 0;
    // A view into data_ of the current record's parameters, replaced for each record.
    std::span<const std::uint8_t> params_;
    std::vector<Object> objects_;
    // Cleared for each string but kept as a member, so its storage is reused.
    std::vector<std::int16_t> advances_;
    FontSpec font_;
    bool has_font_ = false;
    std::uint16_t pen_style_ = kPenSolid;
    Brush brush_;
    std::uint32_t text_color_ = 0;
    std::uint16_t align_ = 0;  // TA_TOP | TA_LEFT, the default
    std::int16_t org_x_ = 0, org_y_ = 0, cur_x_ = 0, cur_y_ = 0;
};

}  // namespace

Result<void> read_wmf(std::span<const std::uint8_t> bytes, Page& out) {
    out.clear();
    // The size that stands when the file has neither a placeable header nor a window extent.
    out.width = kLetterWidth;
    out.height = kLetterHeight;
    std::string error;
    if (Player(bytes, out, error).run()) return {};
    // Records before the bad one have already drawn into out.
    out.clear();
    return Error{std::move(error), {}};
}

Result<void> read_wmf_file(const std::string& path, Page& out) {
    const std::string shown = cp1252_to_utf8(path);
    const int fd = ::open(os_path(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        out.clear();
        return Error{"No se puede abrir el metarchivo " + shown + ".", shown};
    }
    // The bytes of one page after another, in storage kept from page to page:
    // the file's size in one read, one more to find its end (a file that grew
    // meanwhile is read whole all the same).
    thread_local std::vector<std::uint8_t> bytes;
    struct stat status {};
    bool failed = ::fstat(fd, &status) != 0;
    // The extra byte lets the read that finds the end happen without growing, and keeps the buffer
    // from being empty for a file of size 0.
    if (!failed) bytes.resize(static_cast<std::size_t>(status.st_size) + 1);
    std::size_t size = 0;
    while (!failed) {
        // A full buffer would make read ask for 0 bytes, and the 0 returned would pass for the end
        // of the file.
        if (size == bytes.size()) bytes.resize(2 * bytes.size());
        const ssize_t n = ::read(fd, bytes.data() + size, bytes.size() - size);
        if (n == 0) break;
        if (n > 0) size += static_cast<std::size_t>(n);
        else failed = errno != EINTR;
    }
    ::close(fd);
    if (failed) {
        out.clear();
        return Error{"No se puede leer el metarchivo " + shown + ".", shown};
    }
    // Only the bytes read are passed on, since the buffer is larger. The error is rebuilt to carry
    // the file as its subject, which read_wmf leaves empty.
    if (auto read = read_wmf({bytes.data(), size}, out); !read) return Error{read.error().message, shown};
    return {};
}

}  // namespace vta
