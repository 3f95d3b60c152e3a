#include "platform/pdf_info.h"

#include <QString>

#include <charconv>
#include <cstdio>
#include <optional>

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

// The PDF engine's own objects, read back as far as this update needs:
// whitespace, numbers, names, strings and dictionaries.
bool is_space(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0'; }
bool is_delimiter(char c) { return std::string_view("()<>[]{}/%").find(c) != std::string_view::npos; }
bool ends_token(std::string_view s, std::size_t at) { return at >= s.size() || is_space(s[at]) || is_delimiter(s[at]); }

void skip_space(std::string_view s, std::size_t& at) {
    while (at < s.size() && is_space(s[at])) ++at;
}

std::optional<std::uint64_t> number_at(std::string_view s, std::size_t& at) {
    skip_space(s, at);
    std::uint64_t n = 0;
    const auto [end, ec] = std::from_chars(s.data() + at, s.data() + s.size(), n);
    const auto after = static_cast<std::size_t>(end - s.data());
    if (ec != std::errc() || !ends_token(s, after)) return std::nullopt;
    at = after;
    return n;
}

bool keyword_at(std::string_view s, std::size_t& at, std::string_view word) {
    skip_space(s, at);
    if (s.substr(at, word.size()) != word || !ends_token(s, at + word.size())) return false;
    at += word.size();
    return true;
}

// A literal string from its "(" on, with its bytes unescaped; at ends past it.
std::optional<std::string> literal_at(std::string_view s, std::size_t& at) {
    std::string bytes;
    int depth = 0;
    for (std::size_t i = at; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '\\') {
            if (++i == s.size()) return std::nullopt;
            const char e = s[i];
            if (e >= '0' && e <= '7') {
                int code = 0;
                for (int k = 0; k < 3 && i < s.size() && s[i] >= '0' && s[i] <= '7'; ++k, ++i)
                    code = code * 8 + (s[i] - '0');
                --i;
                bytes += static_cast<char>(code);
            } else if (e == '\r' || e == '\n') {
                if (e == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
            } else {
                const std::string_view from = "nrtbf", to = "\n\r\t\b\f";
                const std::size_t k = from.find(e);
                bytes += k == std::string_view::npos ? e : to[k];
            }
        } else if (c == '(' && depth++ > 0) {
            bytes += c;
        } else if (c == ')' && --depth == 0) {
            at = i + 1;
            return bytes;
        } else if (c != '(') {
            bytes += c;
        }
    }
    return std::nullopt;
}

// A string object's bytes; at ends past it.
std::optional<std::string> string_at(std::string_view s, std::size_t& at) {
    skip_space(s, at);
    if (at < s.size() && s[at] == '(') return literal_at(s, at);
    if (at >= s.size() || s[at] != '<' || s.substr(at, 2) == "<<") return std::nullopt;
    const std::size_t end = s.find('>', at);
    if (end == std::string_view::npos) return std::nullopt;
    std::string digits;
    for (const char c : s.substr(at + 1, end - at - 1))
        if (!is_space(c)) digits += c;
    if (digits.size() % 2) digits += '0';
    std::string bytes;
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        unsigned byte = 0;
        const auto [p, ec] = std::from_chars(digits.data() + i, digits.data() + i + 2, byte, 16);
        if (ec != std::errc() || p != digits.data() + i + 2) return std::nullopt;
        bytes += static_cast<char>(byte);
    }
    at = end + 1;
    return bytes;
}

// Where the dictionary opening at s[at] ("<<") ends, past its ">>".
std::optional<std::size_t> dictionary_end(std::string_view s, std::size_t at) {
    int depth = 0;
    while (at < s.size()) {
        if (s.substr(at, 2) == "<<") {
            ++depth;
            at += 2;
        } else if (s.substr(at, 2) == ">>") {
            at += 2;
            if (--depth == 0) return at;
        } else if (s[at] == '(' || s[at] == '<') {
            if (!string_at(s, at)) return std::nullopt;
        } else {
            ++at;
        }
    }
    return std::nullopt;
}

// Where the value of key starts in dictionary, just past the key.
std::optional<std::size_t> value_at(std::string_view dictionary, std::string_view key) {
    for (std::size_t at = 0; (at = dictionary.find(key, at)) != std::string_view::npos; ++at)
        if (ends_token(dictionary, at + key.size())) return at + key.size();
    return std::nullopt;
}

std::optional<std::uint64_t> number_of(std::string_view dictionary, std::string_view key) {
    auto at = value_at(dictionary, key);
    return at ? number_at(dictionary, *at) : std::nullopt;
}

// The object number of a reference "N 0 R"; at ends past it.
std::optional<std::uint64_t> reference_at(std::string_view s, std::size_t& at) {
    const auto n = number_at(s, at);
    if (!n || number_at(s, at) != 0u || !keyword_at(s, at, "R")) return std::nullopt;
    return n;
}

std::optional<std::uint64_t> reference_of(std::string_view dictionary, std::string_view key) {
    auto at = value_at(dictionary, key);
    return at ? reference_at(dictionary, *at) : std::nullopt;
}

// The dictionary of object n (generation 0), the first in head that is one.
std::optional<std::string_view> object_dictionary(std::string_view head, std::uint64_t n) {
    const std::string opening = std::to_string(n) + " 0 obj";
    for (std::size_t at = 0; (at = head.find(opening, at)) != std::string_view::npos; ++at) {
        if (at > 0 && !is_space(head[at - 1])) continue;
        std::size_t open = at + opening.size();
        if (!ends_token(head, open)) continue;
        skip_space(head, open);
        if (head.substr(open, 2) != "<<") continue;
        const auto end = dictionary_end(head, open);
        if (!end) return std::nullopt;
        return head.substr(open, *end - open);
    }
    return std::nullopt;
}

// A text string as the document information holds it: UTF-16BE after its
// byte order mark, else PDFDocEncoding (Latin-1 for the engine's own texts).
std::string text_of(const std::string& bytes) {
    if (bytes.size() >= 2 && bytes[0] == '\xFE' && bytes[1] == '\xFF') {
        std::u16string units;
        for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
            units += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) << 8 |
                                           static_cast<unsigned char>(bytes[i + 1]));
        return QString::fromUtf16(units.data(), static_cast<qsizetype>(units.size())).toStdString();
    }
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size())).toStdString();
}

// UTF-8 text as a hexadecimal UTF-16BE string, which holds any character.
std::string pdf_text(std::string_view utf8) {
    std::string out = "<FEFF";
    char unit[5];
    for (const char16_t u : QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())).toStdU16String()) {
        std::snprintf(unit, sizeof unit, "%04X", static_cast<unsigned>(u));
        out += unit;
    }
    return out + ">";
}

// Bytes as a hexadecimal string, the same string the engine wrote.
std::string pdf_bytes(std::string_view bytes) {
    std::string out = "<";
    char pair[3];
    for (const char c : bytes) {
        std::snprintf(pair, sizeof pair, "%02X", static_cast<unsigned>(static_cast<unsigned char>(c)));
        out += pair;
    }
    return out + ">";
}

std::string xref_entry(std::uint64_t offset) {
    char entry[32];
    std::snprintf(entry, sizeof entry, "%010llu 00000 n \n", static_cast<unsigned long long>(offset));
    return entry;
}

Error unexpected(const std::string& shown, const std::string& what) {
    return error_with_detail("No se pudo completar el archivo de impresión " + shown, shown,
                             "el PDF no termina como se esperaba (" + what + ")");
}

}  // namespace

Result<PdfTrailer> pdf_trailer(std::string_view tail, const std::string& shown) {
    const std::size_t keyword = tail.rfind("trailer");
    if (keyword == std::string_view::npos) return unexpected(shown, "falta el trailer");
    std::size_t at = keyword + 7;
    skip_space(tail, at);
    const auto end = tail.substr(at, 2) == "<<" ? dictionary_end(tail, at) : std::nullopt;
    if (!end) return unexpected(shown, "el trailer no es un diccionario");
    const std::string_view dictionary = tail.substr(at, *end - at);
    at = *end;
    PdfTrailer t;
    const auto xref = keyword_at(tail, at, "startxref") ? number_at(tail, at) : std::nullopt;
    if (!xref || !keyword_at(tail, at, "%%EOF")) return unexpected(shown, "falta startxref o %%EOF");
    skip_space(tail, at);
    if (at != tail.size()) return unexpected(shown, "hay datos después de %%EOF");
    t.startxref = *xref;
    const auto size = number_of(dictionary, "/Size");
    const auto root = reference_of(dictionary, "/Root"), info = reference_of(dictionary, "/Info");
    if (!size || !root || !info || *root >= *size || *info >= *size)
        return unexpected(shown, "el trailer no da /Size, /Root e /Info");
    t.size = *size;
    t.root = *root;
    t.info = *info;
    const auto id = value_at(dictionary, "/ID");
    if (!id) return t;
    // Two hexadecimal strings, which go into the update's trailer as they are.
    std::size_t from = *id;
    skip_space(dictionary, from);
    std::size_t to = from + 1;
    bool listed = dictionary.substr(from, 1) == "[";
    for (int k = 0; listed && k < 2; ++k) {
        skip_space(dictionary, to);
        listed = dictionary.substr(to, 1) == "<" && string_at(dictionary, to);
    }
    if (listed) skip_space(dictionary, to);
    if (!listed || dictionary.substr(to, 1) != "]") return unexpected(shown, "el /ID del trailer no es una lista");
    t.id = dictionary.substr(from, to + 1 - from);
    return t;
}

Result<std::string> pdf_info_update(std::string_view head, std::string_view tail, std::uint64_t length,
                                    const PdfInfo& info, const std::string& shown) {
    auto trailer = pdf_trailer(tail, shown);
    if (!trailer) return trailer.error();
    const auto old_info = object_dictionary(head, trailer->info);
    const auto catalog = object_dictionary(head, trailer->root);
    if (!old_info || !catalog || !value_at(*catalog, "/Catalog"))
        return unexpected(shown, "no se hallan el catálogo y la información del documento");
    // PDF/A keeps the file's identifier in every trailer.
    if (info.pdf_a && trailer->id.empty()) return unexpected(shown, "el trailer no da /ID");

    const auto engine_text = [&](std::string_view key) -> std::optional<std::string> {
        auto at = value_at(*old_info, key);
        return at ? string_at(*old_info, *at) : std::nullopt;
    };
    const std::optional<std::string> producer = engine_text("/Producer"), created = engine_text("/CreationDate");

    // The catalog as the engine wrote it, its metadata replaced.
    std::string root(*catalog);
    constexpr std::string_view metadata_key = "/Metadata";
    if (const auto value = value_at(root, metadata_key)) {
        std::size_t end = *value;
        if (!reference_at(root, end)) return unexpected(shown, "el catálogo no da /Metadata");
        if (end < root.size() && root[end] == '\n') ++end;
        const std::size_t key = *value - metadata_key.size();
        root.erase(key, end - key);
    }
    const std::uint64_t info_object = trailer->size, metadata_object = trailer->size + 1;
    root.insert(root.size() - 2, "/Metadata " + std::to_string(metadata_object) + " 0 R\n");

    std::string update;
    const auto begin_object = [&](std::uint64_t n) {
        const std::uint64_t offset = length + update.size();
        update += std::to_string(n) + " 0 obj\n";
        return offset;
    };
    const std::uint64_t info_at = begin_object(info_object);
    update += "<<\n/Title " + pdf_text(info.title) + "\n/Author " + pdf_text(info.author) + "\n/Subject " +
              pdf_text(info.subject) + "\n/Creator " + pdf_text(info.creator) + "\n";
    if (producer) update += "/Producer " + pdf_bytes(*producer) + "\n";
    if (created) update += "/CreationDate " + pdf_bytes(*created) + "\n";
    update += ">>\nendobj\n";

    // The metadata stream stays unfiltered, as PDF/A-1 asks.
    const std::string xmp =
        xmp_packet(info, producer ? text_of(*producer) : "", created ? xmp_date(text_of(*created)) : "");
    const std::uint64_t metadata_at = begin_object(metadata_object);
    update += "<<\n/Type /Metadata\n/Subtype /XML\n/Length " + std::to_string(xmp.size()) + "\n>>\nstream\n" + xmp +
              "\nendstream\nendobj\n";

    const std::uint64_t root_at = begin_object(trailer->root);
    update += root + "\nendobj\n";

    const std::uint64_t xref_at = length + update.size();
    update += "xref\n" + std::to_string(trailer->root) + " 1\n" + xref_entry(root_at) + std::to_string(info_object) +
              " 2\n" + xref_entry(info_at) + xref_entry(metadata_at);
    update += "trailer\n<<\n/Size " + std::to_string(metadata_object + 1) + "\n/Root " + std::to_string(trailer->root) +
              " 0 R\n/Info " + std::to_string(info_object) + " 0 R\n/Prev " + std::to_string(trailer->startxref) +
              "\n" + (trailer->id.empty() ? "" : "/ID " + trailer->id + "\n") + ">>\nstartxref\n" +
              std::to_string(xref_at) + "\n%%EOF\n";
    return update;
}

}  // namespace vta
