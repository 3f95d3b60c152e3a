#include "platform/pdf_info.h"

// The library's smart pointers are the standard ones.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

#include <exception>
#include <memory>

namespace vta {

namespace {

std::string xml_escaped(std::string_view s) {
    std::string out;
    for (const char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

// D:YYYYMMDDHHmmSS followed by Z or +HH'mm' becomes YYYY-MM-DDTHH:mm:SS+HH:mm.
std::string xmp_date(std::string_view pdf_date) {
    if (pdf_date.substr(0, 2) == "D:") pdf_date.remove_prefix(2);
    if (pdf_date.size() < 14) return {};
    const auto part = [&](std::size_t at, std::size_t n) { return std::string(pdf_date.substr(at, n)); };
    std::string date = part(0, 4) + "-" + part(4, 2) + "-" + part(6, 2) + "T" + part(8, 2) + ":" + part(10, 2) +
                       ":" + part(12, 2);
    const std::string_view zone = pdf_date.substr(14);
    if (zone.empty() || zone[0] == 'Z') return date + "Z";
    if (zone.size() >= 6 && (zone[0] == '+' || zone[0] == '-'))
        return date + std::string(zone.substr(0, 3)) + ":" + std::string(zone.substr(4, 2));
    return date;
}

std::string xmp_packet(const PdfInfo& info, const std::string& producer, const std::string& created) {
    std::string x =
        "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
        "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
        "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n"
        "<dc:format>application/pdf</dc:format>\n"
        "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">" + xml_escaped(info.title) +
        "</rdf:li></rdf:Alt></dc:title>\n"
        "<dc:creator><rdf:Seq><rdf:li>" + xml_escaped(info.author) + "</rdf:li></rdf:Seq></dc:creator>\n"
        "<dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">" + xml_escaped(info.subject) +
        "</rdf:li></rdf:Alt></dc:description>\n"
        "</rdf:Description>\n"
        "<rdf:Description rdf:about=\"\" xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\">\n"
        "<pdf:Producer>" + xml_escaped(producer) + "</pdf:Producer>\n"
        "</rdf:Description>\n"
        "<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">\n"
        "<xmp:CreatorTool>" + xml_escaped(info.creator) + "</xmp:CreatorTool>\n";
    if (!created.empty()) x += "<xmp:CreateDate>" + created + "</xmp:CreateDate>\n";
    x += "</rdf:Description>\n";
    if (info.pdf_a)
        x += "<rdf:Description rdf:about=\"\" xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\">\n"
             "<pdfaid:part>1</pdfaid:part>\n<pdfaid:conformance>B</pdfaid:conformance>\n"
             "</rdf:Description>\n";
    x += "</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"w\"?>";
    return x;
}

}  // namespace

Result<std::string> pdf_with_info(std::string_view bytes, const PdfInfo& info, const std::string& shown) {
    try {
        QPDF pdf;
        pdf.processMemoryFile("factura.pdf", bytes.data(), bytes.size());
        QPDFObjectHandle trailer = pdf.getTrailer();
        QPDFObjectHandle dictionary = trailer.getKey("/Info");
        if (!dictionary.isDictionary()) {
            dictionary = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
            trailer.replaceKey("/Info", dictionary);
        }
        const auto text_of = [&](const char* key) {
            QPDFObjectHandle value = dictionary.getKey(key);
            return value.isString() ? value.getUTF8Value() : std::string();
        };
        const std::string producer = text_of("/Producer");
        const std::string created = xmp_date(text_of("/CreationDate"));
        dictionary.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(info.title));
        dictionary.replaceKey("/Author", QPDFObjectHandle::newUnicodeString(info.author));
        dictionary.replaceKey("/Subject", QPDFObjectHandle::newUnicodeString(info.subject));
        dictionary.replaceKey("/Creator", QPDFObjectHandle::newUnicodeString(info.creator));

        // The metadata stream stays unfiltered, as PDF/A-1 asks.
        QPDFObjectHandle metadata = pdf.newStream(xmp_packet(info, producer, created));
        metadata.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/Metadata"));
        metadata.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/XML"));
        pdf.getRoot().replaceKey("/Metadata", metadata);

        QPDFWriter writer(pdf);
        writer.setOutputMemory();
        writer.setStreamDataMode(qpdf_s_preserve);
        writer.write();
        const std::shared_ptr<Buffer> out = writer.getBufferSharedPointer();
        return std::string(reinterpret_cast<const char*>(out->getBuffer()), out->getSize());
    } catch (const std::exception& e) {
        return error_with_detail("No se pudo completar el archivo de impresión " + shown, shown, e.what());
    }
}

}  // namespace vta
