// SPDX-License-Identifier: Apache-2.0
#include "platform/pdf/pdf_info.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/base/encoding.h"

namespace vta {

namespace {

// The control characters that XML cannot hold in any form; both the
// document information and the metadata show a blank for them, so they agree.
bool unshowable(char32_t u) { return u < 0x20 && u != '\t' && u != '\n' && u != '\r'; }

std::string xml_escaped(std::string_view s) {
    std::string out;
    for (const char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            // A bare carriage return would be read back as a line end.
            case '\r': out += "&#13;"; break;
            default: out += unshowable(static_cast<unsigned char>(c)) ? ' ' : c;
        }
    }
    return out;
}

}  // namespace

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
        "</rdf:li></rdf:Alt></dc:description>\n" +
        (info.language.empty() ? std::string()
                               : "<dc:language><rdf:Bag><rdf:li>" + xml_escaped(info.language) +
                                     "</rdf:li></rdf:Bag></dc:language>\n") +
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

std::string pdf_text(std::string_view utf8) {
    std::string out = "<FEFF";
    char unit[5];
    for (const char16_t u : utf8_to_utf16(utf8)) {
        std::snprintf(unit, sizeof unit, "%04X", unshowable(u) ? 0x20u : static_cast<unsigned>(u));
        out += unit;
    }
    return out + ">";
}

std::string pdf_date(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char date[32];
    std::strftime(date, sizeof date, "D:%Y%m%d%H%M%S", &local);
    const long offset = local.tm_gmtoff / 60;
    if (offset == 0) return std::string(date) + "Z";
    char zone[48];
    std::snprintf(zone, sizeof zone, "%c%02ld'%02ld'", offset < 0 ? '-' : '+', std::abs(offset) / 60, std::abs(offset) % 60);
    return date + std::string(zone);
}

}  // namespace vta
