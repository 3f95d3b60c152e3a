// SPDX-License-Identifier: Apache-2.0
#include "platform/device/qt_page_painter.h"

#include <QColor>
#include <QFont>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QPaintDevice>
#include <QPen>
#include <QRawFont>
#include <QTransform>
#include <QString>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <mutex>
#include <span>
#include <vector>

#include "platform/base/encoding.h"
#include "platform/device/qt_font.h"

namespace vta {

namespace {

// A DIB is a BMP file without its 14-byte file header; Qt's BMP reader then
// decodes every depth and compression a metafile may carry.
QImage to_qimage(const Dib& dib) {
    constexpr std::size_t kFileHeader = 14;
    if (dib.bytes.size() < 40) return {};
    thread_local std::vector<std::uint8_t> bmp;
    bmp.assign(kFileHeader, 0);
    bmp.insert(bmp.end(), dib.bytes.begin(), dib.bytes.end());
    const auto put32 = [](std::uint8_t* p, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(&bmp[2], static_cast<std::uint32_t>(bmp.size()));
    // Pixel data starts after the info header and the palette.
    const std::uint32_t header = dib.bytes[0] | dib.bytes[1] << 8 | dib.bytes[2] << 16 | dib.bytes[3] << 24;
    const unsigned bpp = dib.bytes[14] | dib.bytes[15] << 8;
    const std::uint32_t used = dib.bytes[32] | dib.bytes[33] << 8 | dib.bytes[34] << 16 | dib.bytes[35] << 24;
    const std::uint32_t palette = bpp <= 8 ? (used ? used : 1u << bpp) : 0;
    put32(&bmp[10], static_cast<std::uint32_t>(kFileHeader + header + palette * 4));
    return QImage::fromData(bmp.data(), static_cast<int>(bmp.size()), "BMP");
}

// The few bitmaps of a run (the logo) decoded once. A page read from its file
// brings its own copy of the logo, so a copy with the same bytes is found too;
// the entries hold their bitmaps so that a freed one's address cannot match.
class DecodedImages {
public:
    QImage get(const std::shared_ptr<const Dib>& dib) {
        {
            const std::lock_guard lock(mutex_);
            for (Entry& e : entries_) {
                if (!e.dib) continue;
                if (e.dib == dib) return e.image;
                if (e.dib->bytes == dib->bytes) {
                    e.dib = dib;  // the newest copy, so that the next paint of its page matches by address
                    return e.image;
                }
            }
        }
        // Decoded outside the lock: two threads may both decode a new bitmap, and
        // both results are the same image.
        QImage image = to_qimage(*dib);
        const std::lock_guard lock(mutex_);
        entries_[next_] = Entry{dib, image};
        next_ = (next_ + 1) % entries_.size();
        return image;
    }

private:
    struct Entry {
        std::shared_ptr<const Dib> dib;
        QImage image;
    };
    std::mutex mutex_;
    std::array<Entry, 4> entries_;
    std::size_t next_ = 0;
};

QColor qcolor(std::uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// Each character where the advances put it, drawn alone: the painter finds a
// face that has it when the page's font lacks it.
void draw_characters(std::string_view s, std::span<const std::int16_t> dx, QPointF origin, qreal sx,
                     QPainter& painter) {
    qreal x = origin.x();
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char16_t u = cp1252_unicode(static_cast<unsigned char>(s[i]));
        if (u != u' ') painter.drawText(QPointF(x, origin.y()), QString(QChar(u)));
        x += dx[i] * sx;
    }
}

// A text with advances as one run of glyphs at the positions the advances
// give: one text object in a PDF, not one per character. Blanks draw nothing
// and are left out. False when the font lacks a character.
bool draw_glyph_run(std::string_view s, std::span<const std::int16_t> dx, QPointF origin, qreal sx,
                    const QRawFont& raw, QPainter& painter) {
    thread_local QString text;
    thread_local QList<quint32> glyphs;
    thread_local QList<QPointF> positions;
    text.clear();
    positions.clear();
    // Positions are taken from the origin, where an underline starts.
    qreal x = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char16_t u = cp1252_unicode(static_cast<unsigned char>(s[i]));
        if (u != u' ') {
            text += QChar(u);
            positions.append(QPointF(x, 0));
        }
        x += dx[i] * sx;
    }
    if (text.isEmpty()) return true;
    glyphs = raw.glyphIndexesForString(text);
    if (glyphs.size() != positions.size() || glyphs.contains(0u)) return false;
    QGlyphRun run;
    run.setRawFont(raw);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    const QFont& font = painter.font();
    run.setUnderline(font.underline());
    run.setStrikeOut(font.strikeOut());
    painter.drawGlyphRun(origin, run);
    return true;
}

// Text is drawn at its size on the target rather than scaled by the painter:
// scaled text goes out as outlines, which lose synthetic bold and hinting.
void draw_text(const Page& page, const TextOp& t, const QTransform& to_target, const QRawFont& raw,
               QPainter& painter) {
    const std::string_view s = page.text_of(t);
    const auto dx = page.dx_of(t);
    if (t.clipped) {
        painter.save();
        // Right and bottom edges are outside the rectangle, as in GDI.
        painter.setClipRect(
            to_target.mapRect(QRectF(t.clip.left, t.clip.top, t.clip.right - t.clip.left, t.clip.bottom - t.clip.top)),
            Qt::IntersectClip);
    }
    const QPointF origin = to_target.map(QPointF(t.x, t.y));
    if (dx.size() >= s.size()) {
        if (!draw_glyph_run(s, dx, origin, to_target.m11(), raw, painter))
            draw_characters(s, dx, origin, to_target.m11(), painter);
    } else {
        QString text;
        text.reserve(static_cast<qsizetype>(s.size()));
        for (char c : s) text += QChar(cp1252_unicode(static_cast<unsigned char>(c)));
        painter.drawText(origin, text);
    }
    if (t.clipped) painter.restore();
}

}  // namespace

QImage qt_image(const std::shared_ptr<const Dib>& dib) {
    if (!dib) return {};
    static DecodedImages decoded;
    return decoded.get(dib);
}

void paint_page(const Page& page, QPainter& painter, const QRectF& target) {
    if (page.width <= 0 || page.height <= 0) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const qreal sx = target.width() / page.width, sy = target.height() / page.height;
    const QTransform to_target = QTransform::fromTranslate(target.left(), target.top()).scale(sx, sy);
    const QTransform outer = painter.worldTransform();
    const qreal dpi = painter.device() ? painter.device()->logicalDpiY() : 96;

    QPen pen(Qt::black);
    pen.setCosmetic(true);
    pen.setWidth(1);
    int font_set = -1;
    // The glyphs of each of the page's fonts, as the device draws them.
    std::vector<QRawFont> raw_fonts(page.fonts.size());
    for (const DrawOp& op : page.ops) {
        std::visit(Overloaded{
                       [&](const TextOp& t) {
                           if (t.font >= page.fonts.size()) return;
                           if (font_set != t.font) {
                               const FontSpec& f = page.fonts[t.font];
                               QFont font = qt_font(f);
                               // The em height on the target, in points of the device.
                               font.setPointSizeF(std::max(0.1, std::abs(f.height) * sy * 72.0 / dpi));
                               painter.setFont(font);
                               painter.setPen(qcolor(f.color));
                               font_set = t.font;
                               if (!raw_fonts[t.font].isValid()) raw_fonts[t.font] = QRawFont::fromFont(painter.font());
                           }
                           draw_text(page, t, to_target, raw_fonts[t.font], painter);
                       },
                       [&](const LineOp& l) {
                           painter.setPen(pen);
                           font_set = -1;  // the text colour goes with the pen
                           painter.drawLine(to_target.map(QPointF(l.x1, l.y1)), to_target.map(QPointF(l.x2, l.y2)));
                       },
                       [&](const ImageOp& im) {
                           const QImage image = qt_image(im.dib);
                           if (image.isNull()) return;
                           const Rect& d = im.dest;
                           painter.setWorldTransform(to_target * outer);
                           painter.drawImage(QRectF(d.left, d.top, d.right - d.left, d.bottom - d.top), image);
                           painter.setWorldTransform(outer);
                       },
                       [&](const FillOp& f) {
                           const Rect& b = f.box;
                           painter.fillRect(to_target.mapRect(QRectF(b.left, b.top, b.right - b.left, b.bottom - b.top)),
                                            Qt::black);
                       },
                   },
                   op);
    }
    painter.restore();
}

}  // namespace vta
