// SPDX-License-Identifier: Apache-2.0
#include "platform/package/attached_document.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <climits>
#include <memory>
#include <mutex>

namespace vta {

namespace {

constexpr const char* kNamespaces[][2] = {
    {"ad", "urn:oasis:names:specification:ubl:schema:xsd:AttachedDocument-2"},
    {"inv", "urn:oasis:names:specification:ubl:schema:xsd:Invoice-2"},
    {"ar", "urn:oasis:names:specification:ubl:schema:xsd:ApplicationResponse-2"},
    {"cac", "urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2"},
    {"cbc", "urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2"},
};

struct FreeDoc {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
using Doc = std::unique_ptr<xmlDoc, FreeDoc>;
struct FreeContext {
    void operator()(xmlParserCtxt* c) const { xmlFreeParserCtxt(c); }
};
struct FreeXPath {
    void operator()(xmlXPathContext* c) const { xmlXPathFreeContext(c); }
};
struct FreeXPathObject {
    void operator()(xmlXPathObject* o) const { xmlXPathFreeObject(o); }
};
struct FreeText {
    void operator()(xmlChar* t) const { xmlFree(t); }
};

// Nothing outside the bytes reaches the reader: no entity, document type or
// schema is ever loaded, from a file or the network.
xmlParserInputPtr load_nothing(const char*, const char*, xmlParserCtxtPtr) { return nullptr; }

// A document type is where entities are declared: the first one stops the
// reading before any of its declarations is looked at.
void refuse_document_type(void* user, const xmlChar*, const xmlChar*, const xmlChar*) {
    auto* ctxt = static_cast<xmlParserCtxtPtr>(user);
    *static_cast<bool*>(ctxt->_private) = true;
    xmlStopParser(ctxt);
}

std::string trimmed(const xmlChar* text) {
    std::string_view s = text ? reinterpret_cast<const char*>(text) : "";
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    return std::string(s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1));
}

// what names the document in the messages ("el archivo", "la factura incluida").
Result<Doc> parse(std::string_view bytes, int options, const std::string& what) {
    static std::once_flag ready;
    std::call_once(ready, [] {
        xmlInitParser();
        xmlSetExternalEntityLoader(load_nothing);
    });
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) return Error{what + " es demasiado grande para leerlo.", {}};
    const std::unique_ptr<xmlParserCtxt, FreeContext> ctxt(
        xmlCreateMemoryParserCtxt(bytes.data(), static_cast<int>(bytes.size())));
    if (!ctxt) return Error{"No hay memoria para leer " + what + ".", {}};
    bool document_type = false;
    ctxt->_private = &document_type;
    xmlCtxtUseOptions(ctxt.get(), options | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    ctxt->sax->internalSubset = refuse_document_type;
    const int parsed = xmlParseDocument(ctxt.get());
    Doc doc(ctxt->myDoc);
    ctxt->myDoc = nullptr;
    if (document_type)
        return Error{what +
                         " declara un tipo de documento (DOCTYPE), que no se admite: podría traer entidades "
                         "externas.",
                     {}};
    if (parsed != 0 || !ctxt->wellFormed || !doc) {
        const xmlError* e = xmlCtxtGetLastError(ctxt.get());
        std::string detail = e && e->message ? trimmed(reinterpret_cast<const xmlChar*>(e->message)) : "";
        if (e && e->line > 0) detail = "línea " + std::to_string(e->line) + ": " + detail;
        return Error{what + " no es un XML bien formado" + (detail.empty() ? "" : " (" + detail + ")") + ".", {}};
    }
    return doc;
}

// The text of the one element that path selects; empty when it selects none
// and none is required, an error when it selects none that is, or more than one.
Result<std::string> only(xmlDoc* doc, const char* path, std::string_view shown, const std::string& what,
                         bool required = true) {
    const std::unique_ptr<xmlXPathContext, FreeXPath> x(xmlXPathNewContext(doc));
    if (!x) return Error{"No hay memoria para leer " + what + ".", {}};
    for (const auto& [prefix, uri] : kNamespaces)
        xmlXPathRegisterNs(x.get(), reinterpret_cast<const xmlChar*>(prefix), reinterpret_cast<const xmlChar*>(uri));
    const std::unique_ptr<xmlXPathObject, FreeXPathObject> found(
        xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(path), x.get()));
    const int count = found && found->nodesetval ? found->nodesetval->nodeNr : 0;
    if (count == 0) {
        if (!required) return std::string();
        return Error{what + " no tiene " + std::string(shown) + ".", {}};
    }
    if (count > 1) return Error{what + " tiene " + std::string(shown) + " más de una vez.", {}};
    const std::unique_ptr<xmlChar, FreeText> text(xmlNodeGetContent(found->nodesetval->nodeTab[0]));
    std::string value = trimmed(text.get());
    if (value.empty() && required) return Error{what + " tiene vacío " + std::string(shown) + ".", {}};
    return value;
}

// Keeps a value read into target.
Result<void> take(std::string& target, Result<std::string> read) {
    if (!read) return read.error();
    target = *std::move(read);
    return {};
}

}  // namespace

Result<AttachedDocument> read_attached_document(std::string_view bytes) {
    const std::string container = "El archivo";
    auto doc = parse(bytes, 0, container);
    if (!doc) return doc.error();
    AttachedDocument a;
    std::string invoice_text, response_text;
    if (auto r = take(a.parent_id, only(doc.value().get(), "/ad:AttachedDocument/cbc:ParentDocumentID",
                                        "un AttachedDocument con cbc:ParentDocumentID", container));
        !r)
        return r.error();
    if (auto r = take(a.sender_nit,
                      only(doc.value().get(), "/ad:AttachedDocument/cac:SenderParty/cac:PartyTaxScheme/cbc:CompanyID",
                           "el NIT del emisor (cac:SenderParty/cac:PartyTaxScheme/cbc:CompanyID)", container));
        !r)
        return r.error();
    if (auto r =
            take(invoice_text,
                 only(doc.value().get(), "/ad:AttachedDocument/cac:Attachment/cac:ExternalReference/cbc:Description",
                      "la factura (cac:Attachment/cac:ExternalReference/cbc:Description)", container));
        !r)
        return r.error();
    if (auto r = take(response_text,
                      only(doc.value().get(),
                           "/ad:AttachedDocument/cac:ParentDocumentLineReference/cac:DocumentReference/cac:Attachment/"
                           "cac:ExternalReference/cbc:Description",
                           "la respuesta de la DIAN (cac:ParentDocumentLineReference/…/cbc:Description)", container));
        !r)
        return r.error();

    // The embedded texts are already UTF-8: the declaration they keep names
    // the encoding of the file they once were.
    const std::string invoice = "La factura incluida en el archivo";
    auto inner = parse(invoice_text, XML_PARSE_IGNORE_ENC, invoice);
    if (!inner) return inner.error();
    if (auto r = take(a.invoice_id, only(inner.value().get(), "/inv:Invoice/cbc:ID", "un Invoice con cbc:ID", invoice));
        !r)
        return r.error();
    if (auto r =
            take(a.invoice_uuid, only(inner.value().get(), "/inv:Invoice/cbc:UUID", "el CUFE (cbc:UUID)", invoice));
        !r)
        return r.error();
    if (auto r = take(a.supplier_nit,
                      only(inner.value().get(),
                           "/inv:Invoice/cac:AccountingSupplierParty/cac:Party/cac:PartyTaxScheme/cbc:CompanyID",
                           "el NIT del emisor (cac:AccountingSupplierParty/…/cbc:CompanyID)", invoice));
        !r)
        return r.error();

    const std::string response = "La respuesta de la DIAN incluida en el archivo";
    auto answer = parse(response_text, XML_PARSE_IGNORE_ENC, response);
    if (!answer) return answer.error();
    if (auto r = take(
            a.response_code,
            only(answer.value().get(), "/ar:ApplicationResponse/cac:DocumentResponse/cac:Response/cbc:ResponseCode",
                 "un ApplicationResponse con cac:DocumentResponse/cac:Response/cbc:ResponseCode", response));
        !r)
        return r.error();
    if (auto r =
            take(a.response_uuid, only(answer.value().get(),
                                       "/ar:ApplicationResponse/cac:DocumentResponse/cac:DocumentReference/cbc:UUID",
                                       "el CUFE del documento (cac:DocumentReference/cbc:UUID)", response, false));
        !r)
        return r.error();
    return a;
}

}  // namespace vta
