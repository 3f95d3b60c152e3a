#include "platform/pdf/pdf_writer.h"

#include <cstdio>
#include <deque>
#include <ctime>
#include <random>
#include <vector>

#include "platform/pdf/deflate.h"
#include "platform/pdf/pdf_content.h"
#include "platform/pdf/pdf_file.h"
#include "platform/pdf/pdf_font.h"
#include "platform/pdf/pdf_image.h"

namespace vta {

namespace {

// Sixteen random bytes in hexadecimal, from a generator each thread seeds once.
std::string random_id() {
    thread_local std::mt19937_64 random{std::random_device{}()};
    std::string id = "<";
    char hex[3];
    for (int i = 0; i < 16; ++i) {
        std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned>(random() & 0xFF));
        id += hex;
    }
    return id + ">";
}

}  // namespace

struct PdfWriter::State final : PdfImages {
    State(WholeFile& file, PdfInfo i) : pdf(file), info(std::move(i)) {}

    int image(const std::shared_ptr<const Dib>& dib) override {
        for (std::size_t k = 0; k < images.size(); ++k)
            if (images[k].dib == dib || images[k].dib->bytes == dib->bytes) {
                images[k].dib = dib;  // the newest copy, so that its next page matches by address
                return static_cast<int>(k);
            }
        const auto stream = image_stream(dib);
        if (!stream) return -1;
        const std::uint32_t n = pdf.reserve();
        std::string entries = "/Type/XObject/Subtype/Image/Width ";
        put_int(entries, stream->width);
        entries += "/Height ";
        put_int(entries, stream->height);
        entries += "/ColorSpace/DeviceRGB/BitsPerComponent 8/DecodeParms<</Predictor 15/Colors 3/Columns ";
        put_int(entries, stream->width);
        entries += ">>";
        pdf.stream(n, entries, stream->pixels, true);
        images.push_back({dib, n});
        return static_cast<int>(images.size() - 1);
    }

    PdfFile pdf;
    PdfInfo info;
    PdfFonts fonts;
    struct Image {
        std::shared_ptr<const Dib> dib;
        std::uint32_t object;
    };
    std::vector<Image> images;
    const std::uint32_t catalog = pdf.reserve(), pages = pdf.reserve(), resources = pdf.reserve();
    std::deque<std::uint32_t> kids;  // grows without copying itself
    // The page being drawn, the last one drawn (held until another comes,
    // so that a document of one page is compressed here and needs no
    // thread), and the two before, being compressed by turns on two threads:
    // compressing takes longer than drawing.
    std::string drawing, held;
    bool holding = false;
    Rect held_size;
    struct Compressing {
        BackgroundFlate flate;
        Rect size;
    } compressing[2];
    std::size_t started = 0;  // pages given to compress; the next goes to compressing[started % 2]

    // Hands the held page to the next thread, first writing the page that thread had.
    void compress_held();
    // Writes the pages being compressed, in their order.
    void write_compressed();
    void write_page(std::string_view compressed, const Rect& size);
};

PdfWriter::PdfWriter(WholeFile& file, PdfInfo info) : s_(std::make_unique<State>(file, std::move(info))) {}

PdfWriter::~PdfWriter() = default;

bool PdfWriter::failed() const { return s_->pdf.failed(); }

// A page's contents are compressed on other threads while the next pages are
// read and drawn; the objects go into the file in the same order either way.
void PdfWriter::add(const Page& page) {
    State& s = *s_;
    s.drawing.clear();
    page_content(page, s.fonts, s, s.pdf, s.drawing);
    if (s.holding) s.compress_held();
    std::swap(s.held, s.drawing);
    s.holding = true;
    s.held_size = Rect{0, 0, page.width, page.height};
}

void PdfWriter::State::compress_held() {
    Compressing& c = compressing[started % 2];
    if (c.flate.pending()) write_page(c.flate.collect(), c.size);
    c.size = held_size;
    c.flate.start(held);
    ++started;
}

void PdfWriter::State::write_compressed() {
    for (std::size_t k = started; k < started + 2; ++k)
        if (Compressing& c = compressing[k % 2]; c.flate.pending()) write_page(c.flate.collect(), c.size);
}

void PdfWriter::State::write_page(std::string_view compressed, const Rect& size) {
    const std::uint32_t contents = pdf.reserve(), object = pdf.reserve();
    pdf.stream(contents, "", compressed, true);
    std::string& o = pdf.begin(object);
    o += "<</Type/Page/Parent ";
    put_int(o, pages);
    o += " 0 R/MediaBox[0 0 ";
    put_real(o, size.right * 0.072);
    o += ' ';
    put_real(o, size.bottom * 0.072);
    o += "]/Resources ";
    put_int(o, resources);
    o += " 0 R/Contents ";
    put_int(o, contents);
    o += " 0 R>>";
    pdf.end();
    kids.push_back(object);
}

Result<void> PdfWriter::finish() {
    State& s = *s_;
    PdfFile& pdf = s.pdf;
    s.write_compressed();
    if (s.holding) {
        std::string compressed;
        flate(s.held, compressed);
        s.write_page(compressed, s.held_size);
        s.holding = false;
    }
    s.fonts.write(pdf);

    std::string& r = pdf.begin(s.resources);
    r += "<</ProcSet[/PDF/Text/ImageC]/Font<<";
    for (std::size_t k = 0; k < s.fonts.fonts().size(); ++k) {
        r += "/F";
        put_int(r, static_cast<long long>(k));
        r += ' ';
        put_int(r, s.fonts.fonts()[k].object);
        r += " 0 R";
    }
    r += ">>/XObject<<";
    for (std::size_t k = 0; k < s.images.size(); ++k) {
        r += "/I";
        put_int(r, static_cast<long long>(k));
        r += ' ';
        put_int(r, s.images[k].object);
        r += " 0 R";
    }
    r += ">>>>";
    pdf.end();

    std::string& p = pdf.begin(s.pages);
    p += "<</Type/Pages/Count ";
    put_int(p, static_cast<long long>(s.kids.size()));
    p += "/Kids[";
    for (const std::uint32_t k : s.kids) {
        put_int(p, k);
        p += " 0 R ";
    }
    p += "]>>";
    pdf.end();

    const std::string created = pdf_date(std::time(nullptr)), producer = "vta51";
    const std::uint32_t info = pdf.reserve(), metadata = pdf.reserve();
    std::string& i = pdf.begin(info);
    i += "<</Title" + pdf_text(s.info.title) + "/Author" + pdf_text(s.info.author) + "/Subject" +
         pdf_text(s.info.subject) + "/Creator" + pdf_text(s.info.creator) + "/Producer" + pdf_text(producer) +
         "/CreationDate(" + created + ")>>";
    pdf.end();
    // The metadata stays uncompressed, as PDF/A-1 asks.
    pdf.stream(metadata, "/Type/Metadata/Subtype/XML", xmp_packet(s.info, producer, xmp_date(created)), false);

    std::uint32_t intent = 0;
    if (s.info.pdf_a) {
        const std::uint32_t profile = pdf.reserve();
        intent = pdf.reserve();
        pdf.stream(profile, "/N 3", srgb_profile(), true);
        std::string& o = pdf.begin(intent);
        o += "<</Type/OutputIntent/S/GTS_PDFA1/OutputConditionIdentifier(sRGB IEC61966-2.1)"
             "/Info(sRGB IEC61966-2.1)/DestOutputProfile ";
        put_int(o, profile);
        o += " 0 R>>";
        pdf.end();
    }
    std::string& c = pdf.begin(s.catalog);
    c += "<</Type/Catalog/Pages ";
    put_int(c, s.pages);
    c += " 0 R/Metadata ";
    put_int(c, metadata);
    c += " 0 R";
    if (intent) {
        c += "/OutputIntents[";
        put_int(c, intent);
        c += " 0 R]";
    }
    c += ">>";
    pdf.end();
    return pdf.finish(s.catalog, info, random_id());
}

}  // namespace vta
