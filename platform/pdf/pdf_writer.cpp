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
#include "platform/pdf/drawn_texts.h"
#include "platform/pdf/pdf_dict.h"
#include "platform/pdf/pdf_content.h"
#include "platform/pdf/pdf_file.h"
#include "platform/pdf/pdf_font.h"
#include "platform/pdf/pdf_image.h"

namespace vta {

namespace {

// Pages given to a compressing thread at once: a page alone was too small a
// piece for the waking of a thread it cost.
constexpr std::size_t kBatch = 8;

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
        catch_up();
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
    // Pages are drawn, held until a batch of them is full and another page
    // comes (so that a short document is compressed here and needs no
    // thread), compressed by turns on two threads (compressing takes longer
    // than drawing), and written in their order. A page's objects take their
    // numbers three pages after it was drawn, and are in the file before a
    // bitmap a later page brings, as when every page went to compress alone.
    std::string drawing;
    DrawnTexts drawn;
    std::vector<std::string> held;  // the first holding are pages; the rest is storage to reuse
    std::size_t holding = 0;
    BackgroundFlate compressing[2];
    std::size_t started = 0;  // batches given to compress; the next goes to compressing[started % 2]
    std::deque<std::string> compressed;  // the first pages not written, in order
    std::vector<std::string> spare;      // the storage of pages written, for the compressors to reuse
    struct Unwritten {
        Rect size;
        std::uint32_t contents = 0, object = 0;
    };
    std::deque<Unwritten> unwritten;  // every page drawn and not written, in order
    std::size_t numbered = 0;         // the first pages of unwritten that have their numbers

    // Numbers the pages drawn more than behind pages before the last.
    void number(std::size_t behind);
    // Hands the held pages to the next thread, first taking the pages that thread had.
    void compress_held();
    void take(BackgroundFlate& flate);
    // Compresses every page drawn, the held ones here.
    void compress_all();
    // Writes the pages that have their numbers and are compressed, in their order.
    void write_ready();
    // Writes every page that has its numbers, as the file must hold them before what comes next.
    void catch_up();
    void write_page(std::string_view compressed, const Unwritten& page);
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
    if (auto placed = page_content(page, s.fonts, s, s.pdf, s.drawn, s.drawing); !placed && !s.unplaced)
        s.unplaced = Error{"No se pudo escribir el PDF " + s.shown + ": la página " + std::to_string(s.pages_added) +
                               " lleva " + placed.error().message + ".",
                           s.shown};
    s.unwritten.push_back({Rect{0, 0, page.width, page.height}});
    s.number(3);
    if (s.holding == kBatch) s.compress_held();
    if (s.holding == s.held.size()) s.held.emplace_back();
    std::swap(s.held[s.holding], s.drawing);
    ++s.holding;
    s.write_ready();
}

void PdfWriter::State::number(std::size_t behind) {
    for (; numbered + behind < unwritten.size(); ++numbered) {
        Unwritten& u = unwritten[numbered];
        u.contents = pdf.reserve();
        u.object = pdf.reserve();
    }
}

void PdfWriter::State::compress_held() {
    BackgroundFlate& flate = compressing[started % 2];
    take(flate);
    held.resize(holding);
    flate.start(held);
    holding = 0;
    ++started;
}

void PdfWriter::State::take(BackgroundFlate& flate) {
    if (!flate.pending()) return;
    for (std::string& page : flate.collect()) {
        compressed.emplace_back().swap(page);
        if (!spare.empty()) {
            page.swap(spare.back());
            spare.pop_back();
        }
    }
}

void PdfWriter::State::compress_all() {
    for (std::size_t k = started; k < started + 2; ++k) take(compressing[k % 2]);
    for (std::size_t k = 0; k < holding; ++k) flate(held[k], compressed.emplace_back());
    holding = 0;
}

void PdfWriter::State::write_ready() {
    for (; numbered > 0 && !compressed.empty(); --numbered) {
        write_page(compressed.front(), unwritten.front());
        spare.push_back(std::move(compressed.front()));
        compressed.pop_front();
        unwritten.pop_front();
    }
}

void PdfWriter::State::catch_up() {
    if (compressed.size() < numbered) compress_all();
    write_ready();
}

void PdfWriter::State::write_page(std::string_view bytes, const Unwritten& page) {
    pdf.stream(page.contents, "", bytes, true);
    std::string box = "[0 0 ";
    put_real(box, page.size.right * 0.072);
    box += ' ';
    put_real(box, page.size.bottom * 0.072);
    box += ']';
    put_dict(pdf.begin(page.object), [&](PdfEntries& d) {
        d.name("Type", "Page").ref("Parent", pages).value("MediaBox", box);
        d.ref("Resources", resources).ref("Contents", page.contents);
    });
    pdf.end();
    kids.push_back(page.object);
}

Result<void> PdfWriter::finish() {
    State& s = *s_;
    if (s.unplaced) return *s.unplaced;
    PdfFile& pdf = s.pdf;
    s.compress_all();
    s.number(0);
    s.write_ready();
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
        d.name("Type", "Pages")
            .number("Count", static_cast<long long>(s.kids.size()))
            .refs("Kids", s.kids, [&] { s.pdf.spill(); });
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
