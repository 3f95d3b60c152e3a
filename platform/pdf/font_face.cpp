// SPDX-License-Identifier: Apache-2.0
#include "platform/pdf/font_face.h"

#include <fontconfig/fontconfig.h>
#include <hb-ot.h>
#include <hb.h>

#include <cmath>
#include <algorithm>
#include <cctype>
#include <cstring>
#include <strings.h>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>

#include "platform/base/encoding.h"
#include "platform/page/font_metrics.h"
#include "platform/pdf/kept_matches.h"

namespace vta {

namespace {

constexpr hb_tag_t kHead = HB_TAG('h', 'e', 'a', 'd'), kPost = HB_TAG('p', 'o', 's', 't'),
                   kCff = HB_TAG('C', 'F', 'F', ' '), kGlyf = HB_TAG('g', 'l', 'y', 'f'),
                   kOs2 = HB_TAG('O', 'S', '/', '2');

// Byte offsets of the fields read from those tables, as OpenType lays them out.
constexpr std::size_t kHeadXMin = 36;        // head: xMin, yMin, xMax, yMax, two bytes each
constexpr std::size_t kPostItalicAngle = 4;  // post: a 16.16 fixed-point number
constexpr std::size_t kPostIsFixedPitch = 12;
constexpr std::size_t kOs2WeightClass = 4;

// A font table's bytes, empty when the face has none.
std::string table_of(hb_face_t* face, hb_tag_t tag) {
    hb_blob_t* blob = hb_face_reference_table(face, tag);
    unsigned length = 0;
    const char* data = hb_blob_get_data(blob, &length);
    std::string bytes(data ? data : "", data ? length : 0);
    hb_blob_destroy(blob);
    return bytes;
}

bool has_table(hb_face_t* face, hb_tag_t tag) {
    hb_blob_t* blob = hb_face_reference_table(face, tag);
    const bool has = hb_blob_get_length(blob) > 0;
    hb_blob_destroy(blob);
    return has;
}

int big_endian(const std::string& t, std::size_t at, int bytes, bool is_signed) {
    if (t.size() < at + bytes) return 0;
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = v << 8 | static_cast<unsigned char>(t[at + i]);
    if (is_signed && bytes == 2) return static_cast<std::int16_t>(v);
    return static_cast<int>(v);
}

// A name PDF takes as it is: letters, digits, '-' and '_'.
std::string pdf_name_part(std::string_view s) {
    std::string out;
    for (const char c : s)
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') out += c;
    return out.empty() ? "Font" : out;
}

}  // namespace

std::unique_ptr<FontFace> FontFace::load(const std::string& file, unsigned index) {
    hb_blob_t* blob = hb_blob_create_from_file_or_fail(file.c_str());
    if (!blob) return nullptr;
    hb_face_t* face = hb_face_create(blob, index);
    hb_blob_destroy(blob);
    const bool cff = has_table(face, kCff);
    // A PDF embeds outlines, TrueType or CFF: a face of bitmaps only (colour
    // emoji) or of variable CFF2 outlines would show nothing in a reader.
    if (hb_face_get_glyph_count(face) == 0 || !(cff || has_table(face, kGlyf))) {
        hb_face_destroy(face);
        return nullptr;
    }
    std::unique_ptr<FontFace> f(new FontFace);
    f->file_ = file;
    f->face_ = face;
    f->font_ = hb_font_create(face);
    f->upem_ = hb_face_get_upem(face);
    f->glyph_count_ = hb_face_get_glyph_count(face);
    f->cff_ = cff;
    hb_font_set_scale(f->font_, static_cast<int>(f->upem_), static_cast<int>(f->upem_));
    // Runs on several threads read one face at once.
    hb_face_make_immutable(face);
    hb_font_make_immutable(f->font_);

    const auto em = [&](double units) { return static_cast<int>(std::lround(units * 1000.0 / f->upem_)); };
    const auto position = [&](hb_ot_metrics_tag_t tag) {
        hb_position_t v = 0;
        hb_ot_metrics_get_position(f->font_, tag, &v);
        return em(v);
    };
    Metrics& m = f->metrics_;
    m.ascent = position(HB_OT_METRICS_TAG_HORIZONTAL_ASCENDER);
    m.descent = position(HB_OT_METRICS_TAG_HORIZONTAL_DESCENDER);
    m.cap_height = position(HB_OT_METRICS_TAG_CAP_HEIGHT);
    m.underline_offset = position(HB_OT_METRICS_TAG_UNDERLINE_OFFSET);
    m.underline_size = position(HB_OT_METRICS_TAG_UNDERLINE_SIZE);
    const std::string head = table_of(face, kHead), post = table_of(face, kPost);
    for (std::size_t i = 0; i < 4; ++i) m.bbox[i] = em(big_endian(head, kHeadXMin + 2 * i, 2, true));
    m.italic_angle = static_cast<std::int32_t>(big_endian(post, kPostItalicAngle, 4, false)) / 65536.0;
    m.fixed_pitch = big_endian(post, kPostIsFixedPitch, 4, false) != 0;
    if (m.cap_height == 0) m.cap_height = m.ascent;
    if (const int w = big_endian(table_of(face, kOs2), kOs2WeightClass, 2, false); w > 0) m.weight_class = w;

    char name[128];
    unsigned length = sizeof name;
    length = hb_ot_name_get_utf8(face, HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID, &length, name);
    f->postscript_name_ = pdf_name_part(std::string_view(name, std::min<std::size_t>(length, sizeof name - 1)));

    for (int b = 0; b < 256; ++b) {
        const char16_t u = cp1252_unicode(static_cast<unsigned char>(b));
        if (b < 0x20 || b == 0x7F || u == u'\uFFFD') continue;
        f->byte_glyph_[b] = f->glyph(u);
        f->byte_width_[b] = static_cast<std::int16_t>(f->width(f->byte_glyph_[b]));
    }
    return f;
}

std::string FontFace::table(std::string_view tag) const {
    return tag.size() == 4 ? table_of(face_, hb_tag_from_string(tag.data(), 4)) : std::string();
}

FontFace::~FontFace() {
    hb_font_destroy(font_);
    hb_face_destroy(face_);
}

std::uint32_t FontFace::glyph(char32_t u) const {
    hb_codepoint_t g = 0;
    return hb_font_get_nominal_glyph(font_, u, &g) ? g : 0;
}

int FontFace::width(std::uint32_t glyph) const {
    return static_cast<int>(std::lround(hb_font_get_glyph_h_advance(font_, glyph) * 1000.0 / upem_));
}

namespace {

std::mutex faces_mutex;

// Every face loaded, by file and index, for the life of the process.
const FontFace* loaded(const std::string& file, unsigned index) {
    static std::map<std::pair<std::string, unsigned>, std::unique_ptr<FontFace>> faces;
    auto it = faces.find({file, index});
    if (it == faces.end()) it = faces.emplace(std::pair{file, index}, FontFace::load(file, index)).first;
    return it->second.get();
}

struct Pattern {
    FcPattern* p = FcPatternCreate();
    ~Pattern() { FcPatternDestroy(p); }
};

// The pattern fontconfig matches for the font, as Qt asks for it; without
// the name, the pattern of the system's default face.
void ask_for(const FontSpec& font, Pattern& pattern, bool by_name = true) {
    // Font names are UTF-8 to fontconfig; the page holds them in Windows-1252.
    const std::string face = cp1252_to_utf8(font.face_name());
    if (by_name && strcasecmp(face.c_str(), kGaramondFace) == 0)
        FcPatternAddString(pattern.p, FC_FAMILY, reinterpret_cast<const FcChar8*>(kGaramondLining));
    if (by_name) FcPatternAddString(pattern.p, FC_FAMILY, reinterpret_cast<const FcChar8*>(face.c_str()));
    const int weight = font.weight > 0 ? std::clamp<int>(font.weight, 1, 1000) : 400;
    FcPatternAddInteger(pattern.p, FC_WEIGHT, FcWeightFromOpenType(weight));
    FcPatternAddInteger(pattern.p, FC_SLANT, font.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern.p, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern.p, FcMatchPattern);
    FcDefaultSubstitute(pattern.p);
}

// The file and face index of a match; no file when it names none.
KeptMatch file_of(FcPattern* match) {
    KeptMatch m;
    FcChar8* file = nullptr;
    int index = 0;
    if (FcPatternGetString(match, FC_FILE, 0, &file) != FcResultMatch) return m;
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    m.file = reinterpret_cast<const char*>(file);
    m.index = static_cast<unsigned>(index) & 0xFFFF;
    return m;
}

const FontFace* face_of(const KeptMatch& m) { return m.file.empty() ? nullptr : loaded(m.file, m.index); }

const FontFace* face_of(FcPattern* match) { return face_of(file_of(match)); }

// What is asked of fontconfig, as the kept matches know it.
std::string asked(const char* what, const FontSpec& font) {
    return std::string(what) + '\t' + std::string(font.face_name()) + '\t' + std::to_string(font.weight) + '\t' +
           (font.italic ? '1' : '0');
}

// The font as the face of match draws it; no face when its file is not one HarfBuzz reads.
ResolvedFont resolved_as(const FontSpec& font, FcPattern* match) {
    ResolvedFont r;
    r.face = face_of(match);
    FcBool embolden = FcFalse;
    FcPatternGetBool(match, FC_EMBOLDEN, 0, &embolden);
    int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(match, FC_SLANT, 0, &slant);
    r.synthetic_bold = embolden || (font.weight >= 600 && weight < FC_WEIGHT_DEMIBOLD);
    r.synthetic_italic = font.italic && slant == FC_SLANT_ROMAN;
    return r;
}

}  // namespace

ResolvedFont resolve_font(const FontSpec& font) {
    using Key = std::tuple<std::string, std::int16_t, bool>;
    static std::map<Key, ResolvedFont> resolved;
    const Key key{std::string(font.face_name()), font.weight, font.italic != 0};
    const std::lock_guard lock(faces_mutex);
    if (auto it = resolved.find(key); it != resolved.end()) return it->second;
    ResolvedFont r;
    const std::string question = asked("font", font);
    if (const std::optional<KeptMatch> kept = kept_match(question)) {
        r.face = face_of(*kept);
        r.synthetic_bold = kept->synthetic_bold;
        r.synthetic_italic = kept->synthetic_italic;
        resolved.emplace(key, r);
        return r;
    }
    KeptMatch found;
    // A face the PDF cannot embed (a Type 1 font, which only the preview
    // draws) gives way to the system's default face, as a name that is not
    // installed does, rather than leave the text out.
    for (const bool by_name : {true, false}) {
        Pattern pattern;
        ask_for(font, pattern, by_name);
        FcResult result = FcResultNoMatch;
        if (FcPattern* match = FcFontMatch(nullptr, pattern.p, &result)) {
            r = resolved_as(font, match);
            if (r.face) found = file_of(match);
            FcPatternDestroy(match);
        }
        if (r.face) break;
    }
    found.synthetic_bold = r.synthetic_bold;
    found.synthetic_italic = r.synthetic_italic;
    keep_match(question, found);
    resolved.emplace(key, r);
    return r;
}

const FontFace* face_with(const FontSpec& font, char32_t u) {
    // The weight and slant choose among the faces as much as the name does.
    using Key = std::tuple<std::string, std::int16_t, bool, char32_t>;
    static std::map<Key, const FontFace*> found;
    const Key key{std::string(font.face_name()), font.weight, font.italic != 0, u};
    const std::lock_guard lock(faces_mutex);
    if (auto it = found.find(key); it != found.end()) return it->second;
    const std::string question = asked("character", font) + '\t' + std::to_string(static_cast<std::uint32_t>(u));
    if (const std::optional<KeptMatch> kept = kept_match(question)) {
        const FontFace* face = face_of(*kept);
        found.emplace(key, face);
        return face;
    }
    Pattern pattern;
    ask_for(font, pattern);
    FcResult result = FcResultNoMatch;
    const FontFace* face = nullptr;
    KeptMatch with;
    if (FcFontSet* sorted = FcFontSort(nullptr, pattern.p, FcTrue, nullptr, &result)) {
        for (int i = 0; !face && i < sorted->nfont; ++i) {
            FcCharSet* chars = nullptr;
            if (FcPatternGetCharSet(sorted->fonts[i], FC_CHARSET, 0, &chars) != FcResultMatch ||
                !FcCharSetHasChar(chars, u))
                continue;
            const KeptMatch candidate_file = file_of(sorted->fonts[i]);
            const FontFace* candidate = face_of(candidate_file);
            if (candidate && candidate->glyph(u) != 0) {
                face = candidate;
                with = candidate_file;
            }
        }
        FcFontSetDestroy(sorted);
    }
    keep_match(question, with);
    found.emplace(key, face);
    return face;
}

}  // namespace vta
