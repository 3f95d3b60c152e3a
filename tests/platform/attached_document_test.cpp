// SPDX-License-Identifier: Apache-2.0
// The provider's AttachedDocument read from the fuzz target's seeds: its
// values from the container and from both embedded documents, and every way
// an outside file could reach beyond its bytes refused, at either level.
#include <gtest/gtest.h>

#include <string>

#include "platform/package/attached_document.h"
#include "tests/support/test_env.h"

namespace vta {
namespace {

// Runs whole documents through read_attached_document and checks either the values it returns or
// the message it refuses with. The bytes come from the fuzz corpus in the source tree, so the
// tests depend on those seeds keeping their contents. Some are read as stored; for missing,
// repeated or empty values the valid seed is edited in memory.
std::string seed(const std::string& name) {
    return test::read_file(test::source_dir() / "fuzz" / "corpus" / "attached_document" / name);
}

TEST(AttachedDocument, GivesTheValuesOfTheContainerAndOfBothEmbeddedDocuments) {
    const auto read = read_attached_document(seed("valid"));
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_EQ(read->parent_id, "FV-1001");
    EXPECT_EQ(read->sender_nit, "901555218");
    EXPECT_EQ(read->invoice_id, "FV-1001");
    std::string cufe;
    // Makes 96 characters, "ab" 48 times.
    for (int i = 0; i < 48; ++i) cufe += "ab";
    EXPECT_EQ(read->invoice_uuid, cufe);
    EXPECT_EQ(read->supplier_nit, "901555218");
    EXPECT_EQ(read->response_code, "02");
    // The response names the invoice it answers by the same identifier, though each is read from
    // its own embedded document.
    EXPECT_EQ(read->response_uuid, read->invoice_uuid);
    EXPECT_EQ(read_attached_document(seed("rejected"))->response_code, "04");
}

TEST(AttachedDocument, RefusesWhatCouldReachBeyondItsBytes) {
    // The first four seeds get the same message: the DOCTYPE itself is refused, whatever it
    // declares. The fifth has it in the embedded invoice, and the message then names the invoice
    // instead of the file.
    const struct {
        const char* seed;
        const char* said;
    } cases[] = {
        {"external-entity", "El archivo declara un tipo de documento (DOCTYPE)"},
        {"parameter-entity", "El archivo declara un tipo de documento (DOCTYPE)"},
        {"external-dtd", "El archivo declara un tipo de documento (DOCTYPE)"},
        {"many-laughs", "El archivo declara un tipo de documento (DOCTYPE)"},
        {"entity-in-embedded-invoice", "La factura incluida en el archivo declara un tipo de documento (DOCTYPE)"},
        {"cut-short", "El archivo no es un XML bien formado (línea "},
    };
    for (const auto& c : cases) {
        const auto read = read_attached_document(seed(c.seed));
        ASSERT_FALSE(read) << c.seed;
        // rfind from position 0 can match only at the start, so the message must begin with this
        // text; what follows, such as the line number, is left open.
        EXPECT_EQ(read.error().message.rfind(c.said, 0), 0u) << c.seed << ": " << read.error().message;
    }
    // An XInclude is an element like any other: nothing it names is read.
    const auto included = read_attached_document(seed("xinclude"));
    ASSERT_TRUE(included) << included.error().message;
    EXPECT_EQ(included->parent_id, "FV-1001");
}

TEST(AttachedDocument, NamesTheValueThatIsMissingOrTwice) {
    const std::string valid = seed("valid");
    // Changes the first occurrence only. If the seed no longer holds the text, find gives npos and
    // replace throws, so the case fails instead of running on an unchanged document.
    const auto without = [&](const std::string& from, const std::string& to) {
        std::string s = valid;
        s.replace(s.find(from), from.size(), to);
        return s;
    };
    // A repeated value is refused rather than the first one taken, and one of blanks and line
    // breaks counts as empty. The embedded invoice is escaped text inside the container, so
    // breaking its closing tag leaves the container well formed and only the reading of the
    // invoice fails.
    const struct {
        std::string bytes;
        const char* said;
    } cases[] = {
        {without("<cbc:ParentDocumentID>FV-1001</cbc:ParentDocumentID>", ""),
         "no tiene un AttachedDocument con cbc:ParentDocumentID"},
        {without("<cbc:ParentDocumentID>FV-1001</cbc:ParentDocumentID>",
                 "<cbc:ParentDocumentID>FV-1001</cbc:ParentDocumentID><cbc:ParentDocumentID>FV-1002</"
                 "cbc:ParentDocumentID>"),
         "tiene un AttachedDocument con cbc:ParentDocumentID más de una vez"},
        {without("<cbc:ParentDocumentID>FV-1001<", "<cbc:ParentDocumentID> \n <"), "tiene vacío un AttachedDocument"},
        {without("&lt;/cbc:ID&gt;", "&lt;/cbc:IDX&gt;"), "La factura incluida en el archivo no es un XML bien formado"},
        {without("<cbc:ResponseCode>02</cbc:ResponseCode>", ""),
         "La respuesta de la DIAN incluida en el archivo no tiene"},
    };
    for (const auto& c : cases) {
        const auto read = read_attached_document(c.bytes);
        ASSERT_FALSE(read) << c.said;
        EXPECT_NE(read.error().message.find(c.said), std::string::npos) << read.error().message;
    }
}

}  // namespace
}  // namespace vta
