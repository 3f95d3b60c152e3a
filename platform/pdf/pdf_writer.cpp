// SPDX-License-Identifier: Apache-2.0
#include "platform/pdf/pdf_writer.h"

#include <cstdio>
#include <ctime>
#include <deque>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/encoding.h"
#include "platform/pdf/deflate.h"
#include "platform/pdf/pdf_dict.h"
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
    State(WholeFile& file, PdfInfo i) : pdf(file), info(std::move(i)), shown(cp1252_to_utf8(file.name())) {}

    Result<int> image(const std::shared_ptr<const Dib>& dib) override {
        for (std::size_t k = 0; k < images.size(); ++k)
            if (images[k].dib == dib || images[k].dib->bytes == dib->bytes) {
                images[k].dib = dib;  // the newest copy, so that its next page matches by address
                return static_cast<int>(k);
            }
        const auto stream = image_stream(dib);
        if (!stream) return Error{"una imagen cuyo mapa de bits no se puede leer", {}};
        const std::uint32_t n = pdf.reserve();
        std::string entries, predictor;
        put_dict(predictor, [&](PdfEntries& d) {
            d.number("Predictor", 15).number("Colors", 3).number("Columns", stream->width);
        });
        PdfEntries(entries)
            .name("Type", "XObject")
            .name("Subtype", "Image")
            .number("Width", stream->width)
            .number("Height", stream->height)
            .name("ColorSpace", "DeviceRGB")
            .number("BitsPerComponent", 8)
            .value("DecodeParms", predictor);
        pdf.stream(n, entries, stream->pixels, true);
        images.push_back({dib, n});
        return static_cast<int>(images.size() - 1);
    }

    PdfFile pdf;
    PdfInfo info;
    const std::string shown;  // the file, for a person (UTF-8)
    PdfFonts fonts;
    int pages_added = 0;
    // The first page that holds what the PDF cannot show: the file is not written whole.
    std::optional<Error> unplaced;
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

bool PdfWriter::failed() const { return s_->pdf.failed() || s_->unplaced; }

bool PdfWriter::write_failed() const { return s_->pdf.failed(); }

void PdfWriter::set_info(PdfInfo info) { s_->info = std::move(info); }

// A page's contents are compressed on other threads while the next pages are
// read and drawn; the objects go into the file in the same order either way.
void PdfWriter::add(const Page& page) {
    State& s = *s_;
    s.drawing.clear();
    ++s.pages_added;
    if (auto placed = page_content(page, s.fonts, s, s.pdf, s.drawing); !placed && !s.unplaced)
        s.unplaced = Error{"No se pudo escribir el PDF " + s.shown + ": la página " + std::to_string(s.pages_added) +
                               " lleva " + placed.error().message + ".",
                           s.shown};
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
    std::string box = "[0 0 ";
    put_real(box, size.right * 0.072);
    box += ' ';
    put_real(box, size.bottom * 0.072);
    box += ']';
    put_dict(pdf.begin(object), [&](PdfEntries& d) {
        d.name("Type", "Page").ref("Parent", pages).value("MediaBox", box);
        d.ref("Resources", resources).ref("Contents", contents);
    });
    pdf.end();
    kids.push_back(object);
}

Result<void> PdfWriter::finish() {
    State& s = *s_;
    if (s.unplaced) return *s.unplaced;
    PdfFile& pdf = s.pdf;
    s.write_compressed();
    if (s.holding) {
        std::string compressed;
        flate(s.held, compressed);
        s.write_page(compressed, s.held_size);
        s.holding = false;
    }
    s.fonts.write(pdf);

    // The resources every page shares: /F<k> and /I<k> as the contents name them.
    std::string fonts, images;
    put_dict(fonts, [&](PdfEntries& d) {
        for (std::size_t k = 0; k < s.fonts.fonts().size(); ++k)
            d.ref("F" + std::to_string(k), s.fonts.fonts()[k].object);
    });
    put_dict(images, [&](PdfEntries& d) {
        for (std::size_t k = 0; k < s.images.size(); ++k) d.ref("I" + std::to_string(k), s.images[k].object);
    });
    put_dict(pdf.begin(s.resources), [&](PdfEntries& d) {
        d.value("ProcSet", "[/PDF/Text/ImageC]").value("Font", fonts).value("XObject", images);
    });
    pdf.end();

    put_dict(pdf.begin(s.pages), [&](PdfEntries& d) {
        d.name("Type", "Pages").number("Count", static_cast<long long>(s.kids.size())).refs("Kids", s.kids);
    });
    pdf.end();

    const std::string created = pdf_date(std::time(nullptr)), producer = "vta51";
    const std::uint32_t info = pdf.reserve(), metadata = pdf.reserve();
    put_dict(pdf.begin(info), [&](PdfEntries& d) {
        d.value("Title", pdf_text(s.info.title))
            .value("Author", pdf_text(s.info.author))
            .value("Subject", pdf_text(s.info.subject))
            .value("Creator", pdf_text(s.info.creator))
            .value("Producer", pdf_text(producer))
            .value("CreationDate", "(" + created + ")");
    });
    pdf.end();
    // The metadata stays uncompressed, as PDF/A-1 asks.
    pdf.stream(metadata, "/Type/Metadata/Subtype/XML", xmp_packet(s.info, producer, xmp_date(created)), false);

    std::uint32_t intent = 0;
    if (s.info.pdf_a) {
        const std::uint32_t profile = pdf.reserve();
        intent = pdf.reserve();
        pdf.stream(profile, "/N 3", srgb_profile(), true);
        put_dict(pdf.begin(intent), [&](PdfEntries& d) {
            d.name("Type", "OutputIntent")
                .name("S", "GTS_PDFA1")
                .value("OutputConditionIdentifier", "(sRGB IEC61966-2.1)")
                .value("Info", "(sRGB IEC61966-2.1)")
                .ref("DestOutputProfile", profile);
        });
        pdf.end();
    }
    put_dict(pdf.begin(s.catalog), [&](PdfEntries& d) {
        d.name("Type", "Catalog").ref("Pages", s.pages).ref("Metadata", metadata);
        if (!s.info.language.empty()) {
            std::string language;
            put_string(language, s.info.language);
            d.value("Lang", language);
        }
        // A reader's window shows the title rather than the file's name.
        d.value("ViewerPreferences", "<</DisplayDocTitle true>>");
        if (intent) {
            std::string intents = "[";
            put_int(intents, intent);
            intents += " 0 R]";
            d.value("OutputIntents", intents);
        }
    });
    pdf.end();
    return pdf.finish(s.catalog, info, random_id());
}

}  // namespace vta
