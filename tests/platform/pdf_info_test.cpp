#include "platform/pdf_info.h"

#include <gtest/gtest.h>

#include <string>

namespace vta {
namespace {

const std::string kShown = "facturas.pdf";
const std::string kId = "[ <0e1aff4d> <0e1aff4d> ]";

// The end of a PDF as the PDF engine writes it.
std::string engine_tail(const std::string& dictionary) {
    return "0000000099 00000 n \ntrailer\n<<\n" + dictionary + ">>\nstartxref\n46901\n%%EOF\n";
}

TEST(PdfTrailer, ReadsWhatTheEngineWrites) {
    auto t = pdf_trailer(engine_tail("/Size 38\n/Info 1 0 R\n/Root 6 0 R\n/ID " + kId + "\n"), kShown);
    ASSERT_TRUE(t) << t.error().message;
    EXPECT_EQ(t->size, 38u);
    EXPECT_EQ(t->info, 1u);
    EXPECT_EQ(t->root, 6u);
    EXPECT_EQ(t->id, kId);
    EXPECT_EQ(t->startxref, 46901u);

    // Without PDF/A the engine gives no identifier.
    t = pdf_trailer(engine_tail("/Size 38\n/Info 1 0 R\n/Root 6 0 R\n"), kShown);
    ASSERT_TRUE(t) << t.error().message;
    EXPECT_EQ(t->id, "");
}

TEST(PdfTrailer, RefusesATailNotAsTheEngineWritesIt) {
    const std::string good = "/Size 38\n/Info 1 0 R\n/Root 6 0 R\n/ID " + kId + "\n";
    const std::string whole = engine_tail(good);
    const struct {
        const char* why;
        std::string tail;
    } cases[] = {
        {"empty", ""},
        {"no trailer", "startxref\n46901\n%%EOF\n"},
        {"cut inside the trailer", whole.substr(0, whole.find("/Root"))},
        {"cut before %%EOF", whole.substr(0, whole.find("%%EOF"))},
        {"cut inside startxref", whole.substr(0, whole.find("46901") + 2)},
        {"bytes after %%EOF", whole + "basura"},
        {"trailer not a dictionary", "trailer\n/Size 38\nstartxref\n46901\n%%EOF\n"},
        {"no /Root", engine_tail("/Size 38\n/Info 1 0 R\n")},
        {"no /Info", engine_tail("/Size 38\n/Root 6 0 R\n")},
        {"no /Size", engine_tail("/Info 1 0 R\n/Root 6 0 R\n")},
        {"root of another generation", engine_tail("/Size 38\n/Info 1 0 R\n/Root 6 1 R\n")},
        {"root not a reference", engine_tail("/Size 38\n/Info 1 0 R\n/Root 6\n")},
        {"root beyond /Size", engine_tail("/Size 6\n/Info 1 0 R\n/Root 6 0 R\n")},
        {"a longer name than /Root", engine_tail("/Size 38\n/Info 1 0 R\n/RootX 6 0 R\n")},
        {"/ID not a list", engine_tail("/Size 38\n/Info 1 0 R\n/Root 6 0 R\n/ID <0e1aff4d>\n")},
        {"/ID of one string", engine_tail("/Size 38\n/Info 1 0 R\n/Root 6 0 R\n/ID [ <0e1aff4d> ]\n")},
        {"/ID holding more than strings", engine_tail("/Size 38\n/Info 1 0 R\n/Root 6 0 R\n/ID [ <0e> xref <0e> ]\n")},
        {"startxref not a number", "trailer\n<<\n" + good + ">>\nstartxref\nx\n%%EOF\n"},
    };
    for (const auto& c : cases) {
        const auto t = pdf_trailer(c.tail, kShown);
        ASSERT_FALSE(t) << c.why;
        EXPECT_NE(t.error().message.find("No se pudo completar el archivo de impresión " + kShown), std::string::npos)
            << c.why << ": " << t.error().message;
    }
}

// A small PDF's head and tail (here the whole file) and the update after it.
const std::string kHead =
    "%PDF-1.4\n1 0 obj\n<<\n/Title (\\376\\377\\000T)\n/Producer (\\376\\377\\000Q\\000t)\n"
    "/CreationDate (D:20260102030405Z)\n>>\nendobj\n"
    "2 0 obj\n<<\n/Type /Catalog\n/Pages 3 0 R\n/Metadata 4 0 R\n>>\nendobj\n";

TEST(PdfInfoUpdate, AddsTheInformationAndPointsTheCatalogToNewMetadata) {
    const PdfInfo info{"FACTURA DE VENTA", "Ña (1)", "Factura de venta FV-1", "vta51", true};
    const std::string tail = engine_tail("/Size 5\n/Info 1 0 R\n/Root 2 0 R\n/ID " + kId + "\n");
    const std::string pdf = kHead + tail;
    const auto update = pdf_info_update(pdf, tail, pdf.size(), info, kShown);
    ASSERT_TRUE(update) << update.error().message;
    const std::string& u = *update;
    // New objects 5 (information) and 6 (metadata), catalog 2 again, at the offsets the section gives.
    const auto at = [&](const std::string& s) { return std::to_string(pdf.size() + u.find(s)); };
    const auto padded = [](std::string n) { return std::string(10 - n.size(), '0') + n + " 00000 n \n"; };
    EXPECT_NE(u.find("xref\n2 1\n" + padded(at("2 0 obj")) + "5 2\n" + padded(at("5 0 obj")) + padded(at("6 0 obj"))),
              std::string::npos)
        << u;
    EXPECT_NE(u.find("/Size 7\n/Root 2 0 R\n/Info 5 0 R\n/Prev 46901\n/ID " + kId), std::string::npos) << u;
    EXPECT_TRUE(u.ends_with("startxref\n" + at("xref\n") + "\n%%EOF\n")) << u;
    EXPECT_NE(u.find("2 0 obj\n<<\n/Type /Catalog\n/Pages 3 0 R\n/Metadata 6 0 R\n>>"), std::string::npos) << u;
    // The engine's producer and date are kept; the texts go as UTF-16, in the XMP escaped.
    EXPECT_NE(u.find("/Author <FEFF00D100610020002800310029>"), std::string::npos) << u;
    EXPECT_NE(u.find("/Producer <FEFF00510074>"), std::string::npos) << u;
    EXPECT_NE(u.find("<pdf:Producer>Qt</pdf:Producer>"), std::string::npos) << u;
    EXPECT_NE(u.find("<xmp:CreateDate>2026-01-02T03:04:05Z</xmp:CreateDate>"), std::string::npos) << u;
    EXPECT_NE(u.find("<pdfaid:part>1</pdfaid:part>"), std::string::npos) << u;
    const std::size_t stream = u.find("stream\n") + 7, length = u.find("\nendstream") - stream;
    EXPECT_NE(u.find("/Length " + std::to_string(length) + "\n"), std::string::npos) << u;
}

TEST(PdfInfoUpdate, RefusesAPdfWhoseObjectsItCannotFind) {
    const PdfInfo info{"T", "A", "S", "vta51", true};
    const struct {
        const char* why;
        std::string head, trailer;
    } cases[] = {
        {"catalog not in the head", kHead, "/Size 9\n/Info 1 0 R\n/Root 7 0 R\n/ID " + kId + "\n"},
        {"information not in the head", kHead, "/Size 9\n/Info 8 0 R\n/Root 2 0 R\n/ID " + kId + "\n"},
        {"root not a catalog", kHead, "/Size 9\n/Info 2 0 R\n/Root 1 0 R\n/ID " + kId + "\n"},
        {"PDF/A without an identifier", kHead, "/Size 9\n/Info 1 0 R\n/Root 2 0 R\n"},
        {"catalog cut off", kHead.substr(0, kHead.size() - 20), "/Size 9\n/Info 1 0 R\n/Root 2 0 R\n/ID " + kId + "\n"},
    };
    for (const auto& c : cases) {
        const std::string tail = engine_tail(c.trailer);
        const auto update = pdf_info_update(c.head, tail, c.head.size() + tail.size(), info, kShown);
        ASSERT_FALSE(update) << c.why;
        EXPECT_NE(update.error().message.find(kShown), std::string::npos) << c.why;
    }
}

}  // namespace
}  // namespace vta
