// SPDX-License-Identifier: Apache-2.0
#include "platform/pdf/pdf_info.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QXmlStreamReader>

#include <cstdlib>
#include <ctime>
#include <string>

namespace vta {
namespace {

// Runs with the zone set, then the zone the process had.
class Zone {
public:
    explicit Zone(const char* tz) {
        if (const char* old = std::getenv("TZ")) saved_ = old, had_ = true;
        ::setenv("TZ", tz, 1);
        ::tzset();
    }
    ~Zone() {
        had_ ? ::setenv("TZ", saved_.c_str(), 1) : ::unsetenv("TZ");
        ::tzset();
    }

private:
    std::string saved_;
    bool had_ = false;
};

TEST(PdfInfo, DatesAreLocalTimeWithTheirOffsetInBothForms) {
    const struct {
        const char* tz;
        std::time_t when;
        std::string pdf, xmp;
    } cases[] = {
        {"UTC", 0, "D:19700101000000Z", "1970-01-01T00:00:00Z"},
        {"America/Bogota", 1767323045, "D:20260101220405-05'00'", "2026-01-01T22:04:05-05:00"},
        {"Asia/Kolkata", 1767323045, "D:20260102083405+05'30'", "2026-01-02T08:34:05+05:30"},
    };
    for (const auto& c : cases) {
        const Zone zone(c.tz);
        EXPECT_EQ(pdf_date(c.when), c.pdf) << c.tz;
        EXPECT_EQ(xmp_date(c.pdf), c.xmp) << c.tz;
    }
}

TEST(PdfInfo, TextsHoldAnyCharacterAndTheMetadataEscapesMarkup) {
    EXPECT_EQ(pdf_text("\xC3\x91" "a (1) \xE2\x82\xAC"), "<FEFF00D100610020002800310029002020AC>");
    const PdfInfo info{"A & B <c>", "\xC3\x91" "and\xC3\xBA", "Factura \"1\"", "vta51", false};
    const std::string x = xmp_packet(info, "vta51", "2026-01-02T03:04:05Z");
    EXPECT_NE(x.find("<rdf:li xml:lang=\"x-default\">A &amp; B &lt;c&gt;</rdf:li>"), std::string::npos) << x;
    EXPECT_NE(x.find("<rdf:li>\xC3\x91" "and\xC3\xBA</rdf:li>"), std::string::npos) << x;
    EXPECT_NE(x.find("Factura &quot;1&quot;"), std::string::npos) << x;
    EXPECT_NE(x.find("<xmp:CreateDate>2026-01-02T03:04:05Z</xmp:CreateDate>"), std::string::npos) << x;
    EXPECT_EQ(x.find("pdfaid"), std::string::npos) << x;
}

// A control character from the database would leave the metadata unreadable
// as XML; both forms show a blank for it, and keep the line ends.
TEST(PdfInfo, ControlCharactersLeaveTheMetadataReadableAndInAgreement) {
    const PdfInfo info{"T\x01tulo", "ACME\x1F S.A.S.", "FV-1\r\n\t2", "vta51", true};
    const std::string x = xmp_packet(info, "vta51", "");
    QXmlStreamReader xml(QByteArray::fromStdString(x));
    QStringList texts;
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::Characters && !xml.isWhitespace()) texts << xml.text().toString();
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString() << "\n" << x;
    EXPECT_TRUE(texts.contains("T tulo")) << x;
    EXPECT_TRUE(texts.contains("ACME  S.A.S.")) << x;
    EXPECT_TRUE(texts.contains("FV-1\r\n\t2")) << x;
    EXPECT_EQ(pdf_text(info.title), "<FEFF0054002000740075006C006F>");
    EXPECT_EQ(pdf_text(info.subject), "<FEFF00460056002D0031000D000A00090032>");
}

}  // namespace
}  // namespace vta
