// SPDX-License-Identifier: Apache-2.0
// The package an electronic invoice's buyer receives, made by the vta51
// command from AttachedDocuments the test builds: read back with unzip,
// xmllint and Python's email package, and refused whole for each fault of
// the provider's file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/company_db.h"
#include "tests/support/pages.h"

namespace vta {
namespace {

namespace fs = std::filesystem;
using test::CompanyDb;
using test::quoted;
using test::run_process;
using test::vta51;

// The CUFE the page computes for the annex's worked example below.
const std::string kCufe =
    "8bb918b19ba22a694f1da11c643b5e9de39adf60311cf179179e9b33381030bcd4c3c3f156c506ed5908f9276f5bd9b4";
// These values tie the test's files to the printed page. The number and the NIT also appear in the
// expected messages, the mail's subject and the counter file.
const std::string kNumber = "323200000129";
const std::string kNit = "700085371";
// The name is "z", the NIT padded to ten digits (0700085371), the provider's code 7 padded to
// three (007), the year 2019 as 19, and a consecutive of eight digits, of which seven zeros stand
// here.
const std::string kZip = "z0700085371007190000000";  // the consecutive's last digit follows

// The temporary stream closes at the end of the statement, so a command started next finds the
// whole file. Binary mode keeps the bytes as given, which the later byte comparisons need.
void write(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

// The annex's worked example; the buyer comes in through importar, with its address.
void electronic_company(CompanyDb& db) {
    const fs::path csv = db.dir / "pro.csv";
    write(csv, "IDTERCERO;RAZONSOCIAL;DV;DIRECCION;CIUDAD;TELEFONOS;CORREO\n"
               "800199436;Cliente S.A.S.;1;Calle 1;11001;601;compras@cliente.com.co\n");
    const auto imported = run_process(vta51("importar --bd " + quoted(db.path()) + " PRO " + quoted(csv.string())));
    // A fatal assertion needs a function that returns void, and it leaves only this function, not
    // its caller.
    ASSERT_EQ(imported.status, 0) << imported.err;
    // The number, date, time, NITs, technical key, environment and amounts all enter the CUFE, so
    // changing one of them here means changing kCufe too. The NIT is stored with dots and its
    // check digit, "700.085.371 - 5", and must come out as 700085371 in names and comparisons.
    db.sql("INSERT INTO FCT(CNSFCT, IDTERCERO, N_FACTURA, F_FACTURA, F_VENCE, CIUDAD, H_FACTURA) VALUES "
           "('E1', '800199436', '" + kNumber + "', '2019-01-16', '2019-02-15', '11001', '10:53:10');"
           "INSERT OR REPLACE INTO VSV(CIAUSR, CLAVE, VALOR) VALUES ('01', 'Fct:Nit', '700.085.371 - 5'),"
           "('01', 'Fct:ClaveTecnica', '693ff6f2a553c3646a063436fd4dd9ded0311471'), ('01', 'Fct:Ambiente', '1'),"
           "('01', 'Fct:Electronica', '1'), ('01', 'Fct:CodigoPT', '7'), ('01', 'Fct:Correo', 'facturas@tarmena.co'),"
           "('01', 'Fct:Razon_Social', 'INSUMOS TARMEÑA S.A.S.'), ('01', 'Fct:Razon_Social_Alt', 'Tarmeña');");
    // One item of 1,500,000 with 19 % VAT: 285,000 of tax and a total of 1,785,000.
    test::add_items(db, "E1", 1, 1500000);
    test::add_vat(db, "E1", 19);
}

// Works character by character, so the "&" of an entity it has just written is never escaped
// again: "<a>&" becomes "&lt;a&gt;&amp;". Quotes stay as they are, since the result is used as
// element text and not inside an attribute.
std::string escaped(const std::string& xml) {
    std::string out;
    for (char c : xml) out += c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '&' ? "&amp;" : std::string(1, c);
    return out;
}

// What varies between the test's files. The defaults match the printed invoice and an accepted
// answer, so a test changes one field to get one fault. The parent and sender go in the outer
// document; the id and uuid go in both the invoice and the answer.
struct Container {
    std::string parent = kNumber, sender = kNit;
    std::string id = kNumber, uuid = kCufe, supplier = kNit, code = "02";
};

// An AttachedDocument of the structure the DIAN's annex gives: the invoice
// escaped as text, the answer in a CDATA section.
std::string attached(const Container& c) {
    const std::string cac = "urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2";
    const std::string cbc = "urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2";
    const std::string ns = " xmlns:cac=\"" + cac + "\" xmlns:cbc=\"" + cbc + "\"";
    // A complete XML document with its own declaration, which cannot stand as markup inside
    // another one; that is why it is carried as text.
    const std::string invoice =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Invoice xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:"
        "Invoice-2\"" +
        ns + "><cbc:ID>" + c.id + "</cbc:ID><cbc:UUID schemeName=\"CUFE-SHA384\">" + c.uuid +
        "</cbc:UUID><cac:AccountingSupplierParty><cac:Party><cac:PartyTaxScheme><cbc:RegistrationName>INSUMOS TARMEÑA"
        "</cbc:RegistrationName><cbc:CompanyID schemeID=\"5\">" +
        c.supplier + "</cbc:CompanyID></cac:PartyTaxScheme></cac:Party></cac:AccountingSupplierParty></Invoice>";
    const std::string response =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ApplicationResponse xmlns=\"urn:oasis:names:specification:ubl:"
        "schema:xsd:ApplicationResponse-2\"" +
        ns + "><cac:DocumentResponse><cac:Response><cbc:ResponseCode>" + c.code +
        "</cbc:ResponseCode><cbc:Description>Documento validado por la DIAN</cbc:Description></cac:Response>"
        "<cac:DocumentReference><cbc:ID>" +
        c.id + "</cbc:ID><cbc:UUID>" + c.uuid +
        "</cbc:UUID></cac:DocumentReference></cac:DocumentResponse></ApplicationResponse>";
    // The first line break comes right after the XML declaration. The case of the oversized
    // package inserts its comment there, because nothing may precede the declaration.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
           "<AttachedDocument xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:AttachedDocument-2\"" +
           ns +
           ">\n<cbc:ID>90000001</cbc:ID>\n<cac:SenderParty><cac:PartyTaxScheme><cbc:RegistrationName>INSUMOS"
           "</cbc:RegistrationName><cbc:CompanyID schemeID=\"5\">" +
           c.sender +
           "</cbc:CompanyID></cac:PartyTaxScheme></cac:SenderParty>\n<cac:Attachment><cac:ExternalReference>"
           "<cbc:MimeCode>text/xml</cbc:MimeCode><cbc:Description>" +
           escaped(invoice) + "</cbc:Description></cac:ExternalReference></cac:Attachment>\n<cbc:ParentDocumentID>" +
           c.parent +
           "</cbc:ParentDocumentID>\n<cac:ParentDocumentLineReference><cbc:LineID>1</cbc:LineID><cac:DocumentReference>"
           "<cac:Attachment><cac:ExternalReference><cbc:Description><![CDATA[" +
           response +
           "]]></cbc:Description></cac:ExternalReference></cac:Attachment></cac:DocumentReference>"
           "</cac:ParentDocumentLineReference>\n</AttachedDocument>\n";
}

// The PDF's objects uncompressed, with its dates, its /ID and the making
// date of its colour profile made alike.
std::string undated(const fs::path& pdf) {
    // The uncompressed copy is written beside the PDF, under the same name with ".qdf" added.
    const fs::path plain = pdf.string() + ".qdf";
    const auto r = run_process("qpdf --qdf --object-streams=disable " + quoted(pdf.string()) + " " + quoted(plain.string()));
    EXPECT_EQ(r.status, 0) << r.err;
    std::string s = test::read_file(plain);
    // Takes everything up to the closing parenthesis, so the time zone goes with the date:
    // "D:20190116105310-05'00'" becomes "D:".
    s = std::regex_replace(s, std::regex(R"(D:\d{14}[^)]*)"), "D:");
    // The same for dates in ISO form, such as "2019-01-16T10:53:10-05:00", which becomes "T".
    s = std::regex_replace(s, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[-+Z0-9:]*)"), "T");
    // The pair of identifiers can differ between two files with equal pages.
    s = std::regex_replace(s, std::regex(R"(/ID\s*\[\s*<[0-9A-Fa-f]+>\s*<[0-9A-Fa-f]+>\s*\])"), "/ID");
    // An ICC profile's header holds its date in the 12 bytes before its signature.
    for (std::size_t at = s.find("acsp"); at != std::string::npos && at >= 12; at = s.find("acsp", at + 4))
        s.replace(at - 12, 12, 12, '0');
    return s;
}

// Gives each test its own database with one electronic invoice, E1, and its own working folder.
class BuyerPackage : public ::testing::Test {
protected:
    // Only the documents folder is made; the packages folder is left for the command to create.
    void SetUp() override {
        electronic_company(db);
        fs::create_directories(documents);
    }
    // Runs the command for E1. The extra options are pasted into the line as they are, so they
    // must begin with a space.
    test::ProcessResult package(const std::string& extra = "") {
        return run_process(vta51("imprimir --bd " + quoted(db.path()) + " --sin-ventanas --paquete " +
                                 quoted(packages.string()) + " --documentos " + quoted(documents.string()) + extra +
                                 " E1"));
    }
    CompanyDb db;
    // Must stay before the two paths below: members are initialised in the order of their
    // declaration, and both paths are built from it.
    test::TempDir work;
    fs::path documents = work / "xml", packages = work / "paquetes";
};

// Makes a first package and checks it from outside: the names, the XML, the PDF and the message.
// It then changes the company's data and runs again, to see that the count goes on and the first
// ZIP is untouched.
TEST_F(BuyerPackage, HoldsTheProvidersXmlAndThePdfAOfThePageAndCountsOnAcrossRuns) {
    const std::string xml = attached({});
    // The file's name says nothing of the invoice, so it has to be found by its contents.
    write(documents / "respuesta proveedor.xml", xml);
    const auto r = package(" --correo");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("Paquetes: 1 en " + packages.string()), std::string::npos) << r.out;
    const fs::path zip = packages / (kZip + "1.zip");
    ASSERT_TRUE(fs::exists(zip)) << r.out;

    // Lists one name per line in the archive's order, so this also fixes that the XML comes before
    // the PDF. Dropping the "z" and putting "ad" in its place gives the names inside.
    const auto listed = run_process("unzip -Z1 " + quoted(zip.string()));
    EXPECT_EQ(listed.out, "ad" + kZip.substr(1) + "1.xml\nad" + kZip.substr(1) + "1.pdf\n") << listed.err;
    const fs::path out = work / "unzipped";
    ASSERT_EQ(run_process("unzip -q " + quoted(zip.string()) + " -d " + quoted(out.string())).status, 0);
    const fs::path inner_xml = out / ("ad" + kZip.substr(1) + "1.xml");
    // The provider's file must travel byte for byte.
    EXPECT_EQ(test::read_file(inner_xml), xml);
    const auto lint = run_process("xmllint --noout --nonet " + quoted(inner_xml.string()));
    EXPECT_EQ(lint.status, 0) << lint.err;

    // The same invoice is printed again without a package, as PDF/A, to serve as the reference for
    // the PDF in the ZIP.
    const fs::path pdfs = work / "pdf";
    const auto printed = run_process(vta51("imprimir --bd " + quoted(db.path()) +
                                           " --sin-ventanas --pdf-a "
                                           "--pdf-por-factura " +
                                           quoted(pdfs.string()) + " E1"));
    ASSERT_EQ(printed.status, 0) << printed.err;
    const fs::path in_zip = out / ("ad" + kZip.substr(1) + "1.pdf");
    // Two runs never share their dates and identifiers, so the files are compared only after these
    // are levelled.
    EXPECT_EQ(undated(in_zip), undated(pdfs / (kNumber + ".pdf")));

    // The message parsed back: its headers decoded, its attachment the ZIP.
    const fs::path eml = packages / (kZip + "1.eml");
    // The default policy decodes the headers on reading. The unpacking into [a] raises an error
    // unless there is exactly one attachment, and that shows as a failed status. The script sits
    // in single quotes for the shell, so it uses only double quotes itself.
    const auto parsed = run_process(
        "python3 -c 'import email, email.policy, sys\n"
        "m = email.message_from_binary_file(open(sys.argv[1], \"rb\"), policy=email.policy.default)\n"
        "print(m[\"From\"]); print(m[\"To\"]); print(m[\"Subject\"]); print(bool(m[\"Date\"].datetime))\n"
        "print(m[\"Message-ID\"].startswith(\"<\"))\n"
        "[a] = list(m.iter_attachments()); print(a.get_filename())\n"
        "sys.stdout.flush(); open(sys.argv[2], \"wb\").write(a.get_content())' " +
        quoted(eml.string()) + " " + quoted((work / "adjunto.zip").string()));
    ASSERT_EQ(parsed.status, 0) << parsed.err;
    // The sender's name is quoted because it contains full stops. The subject is a list closed by
    // semicolons: NIT, name, number, "01" and the alternative name.
    EXPECT_EQ(parsed.out, "\"INSUMOS TARMEÑA S.A.S.\" <facturas@tarmena.co>\ncompras@cliente.com.co\n" + kNit +
                              ";INSUMOS TARMEÑA S.A.S.;" + kNumber + ";01;Tarmeña;\nTrue\nTrue\n" + kZip + "1.zip\n");
    EXPECT_EQ(test::read_file(work / "adjunto.zip"), test::read_file(zip));

    // The next run takes the next consecutive and leaves the first package as
    // it was; a company without the buyers' column sends to nobody named, and
    // a name with quotes and commas stays the name beside the address.
    const std::string first = test::read_file(zip);
    db.sql("ALTER TABLE PRO DROP COLUMN CORREO;"
           "UPDATE VSV SET VALOR = 'ACME \"LA 14\", <S.A.>' WHERE CLAVE = 'Fct:Razon_Social';");
    const auto again = package(" --correo");
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_TRUE(fs::exists(packages / (kZip + "2.zip")));
    const std::string second = test::read_file(packages / (kZip + "2.eml"));
    // Header lines end in CRLF, and searching with the line break in front keeps other headers
    // that end in "To:" from matching.
    EXPECT_EQ(second.find("\r\nTo:"), std::string::npos);
    // Taking a single address proves that the comma in the name did not split it in two. A header
    // that is missing prints as None.
    const auto sender = run_process(
        "python3 -c 'import email, email.policy, sys\n"
        "m = email.message_from_binary_file(open(sys.argv[1], \"rb\"), policy=email.policy.default)\n"
        "[a] = m[\"From\"].addresses; print(a.display_name); print(a.addr_spec); print(m[\"To\"])' " +
        quoted((packages / (kZip + "2.eml")).string()));
    EXPECT_EQ(sender.out, "ACME \"LA 14\", <S.A.>\nfacturas@tarmena.co\nNone\n") << sender.err;
    EXPECT_EQ(test::read_file(zip), first);
    // The counter file is kept by year and holds the NIT and the last consecutive taken, in eight
    // digits.
    EXPECT_EQ(test::read_file(packages / ".consecutivo-2019"), kNit + " 00000002\n");
}

// Offers one faulty set of files at a time and expects the same outcome: status 4, the reason
// told, no package and no consecutive used up.
TEST_F(BuyerPackage, AFileThatIsNotTheInvoiceOnThePageOrNotValidatedGivesNoPackage) {
    Container other_cufe, other_nit, rejected, other_number;
    // Has the 96 hexadecimal digits of a SHA-384, so only its value is wrong, not its form.
    other_cufe.uuid = std::string(96, 'a');
    other_nit.supplier = "800111222";
    rejected.code = "04";
    other_number.id = "323200000130";
    // The entities point to a local file and to a local port; the expected message shows that the
    // document type declaration alone is enough for the refusal.
    const std::string entity =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE AttachedDocument [<!ENTITY nit SYSTEM \"file:///etc/passwd\">"
        "<!ENTITY remoto SYSTEM \"http://127.0.0.1:9/x\">]>\n"
        "<AttachedDocument xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:AttachedDocument-2\">&nit;&remoto;"
        "</AttachedDocument>";
    // Letters that deflate cannot shrink below 2 MB.
    std::string noise(3'200'000, ' ');
    // A fixed seed gives the same letters on each run. The unsigned product wraps at 32 bits, and
    // the shift by 26 leaves the top six, 0 to 63, one for each letter of the alphabet; the first
    // value is 16, "Q". Six bits for each of 3,200,000 letters make about 2,400,000 bytes, above
    // the limit of 2,097,152. The alphabet has no hyphen, so the XML comment around the letters
    // stays well formed.
    std::uint32_t seed = 1;
    for (char& c : noise) c = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"[(seed = seed * 1103515245 + 12345) >> 26];
    std::string heavy = attached({});
    heavy.insert(heavy.find('\n') + 1, "<!-- " + noise + " -->\n");
    // Each case gives the files to offer and a piece of the reason expected on the error output.
    const struct {
        const char* name;
        std::vector<std::string> files;
        std::string said;
    } cases[] = {
        {"another CUFE", {attached(other_cufe)}, "el CUFE de la factura incluida"},
        {"another NIT", {attached(other_nit)}, "(800111222) no es el de la página (700085371)"},
        {"another number", {attached(other_number)}, "es la 323200000130, no la " + kNumber},
        {"a rejected answer", {attached(rejected)}, "la DIAN la rechazó (ResponseCode 04)"},
        {"no file", {}, "no hay en " + documents.string() + " un AttachedDocument de ella"},
        {"two files", {attached({}), attached({})}, "hay más de un AttachedDocument de ella"},
        {"malformed XML", {attached({}).substr(0, 400)}, "no es un XML bien formado"},
        {"an external entity", {entity}, "declara un tipo de documento (DOCTYPE), que no se admite"},
        {"a package over 2 MB", {heavy}, " bytes, más de los 2097152 (2 MB) que admite el envío al comprador"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both folders start anew, so a file or a counter from one case cannot decide the next.
        fs::remove_all(documents);
        fs::remove_all(packages);
        fs::create_directories(documents);
        for (std::size_t i = 0; i < c.files.size(); ++i)
            write(documents / ("doc" + std::to_string(i) + ".xml"), c.files[i]);
        const auto r = package(" --correo");
        // The page itself was acceptable here; 4 tells a package that could not be made from the
        // wrong options, which give 1.
        EXPECT_EQ(r.status, 4) << r.out << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("La factura " + kNumber + " no tiene paquete: "), std::string::npos) << r.err;
        EXPECT_NE(r.out.find("Paquetes: 0"), std::string::npos) << r.out;
        // Nothing written and no consecutive taken; the lock stays for the next run.
        auto left = test::files_of(packages);
        left.erase(".consecutivo.lock");
        // The name is only evaluated when the check fails, that is, when there is a first entry to
        // show.
        EXPECT_TRUE(left.empty()) << left.begin()->first;
    }
}

// Covers two kinds of refusal with a good document in place: options that do not go together or
// name no folder, with status 1, and company data that cannot make a package, with status 4.
TEST_F(BuyerPackage, WhatCannotMakeAPackageIsToldBeforeAnythingIsWritten) {
    write(documents / "ad.xml", attached({}));
    const std::string db_arg = "imprimir --bd " + quoted(db.path()) + " --sin-ventanas ";
    const std::string asked = "--paquete " + quoted(packages.string()) + " --documentos " + quoted(documents.string());
    // The sql breaks one setting before the run and the undo puts back the value
    // electronic_company gave it, because the cases share one database. Among them, a code of
    // "12A" is refused although "7" is padded, a blank address is shown as empty, and an address
    // with a line break is refused, since it would add a header to the message.
    const struct {
        std::string args, sql, undo;
        int status;
        std::string said;
    } cases[] = {
        {"--documentos " + quoted(documents.string()) + " E1", "", "", 1, "--documentos va con --paquete DIR."},
        {"--correo E1", "", "", 1, "--correo va con --paquete DIR."},
        {"--paquete " + quoted(packages.string()) + " E1", "", "", 1,
         "--paquete necesita la carpeta de los AttachedDocument"},
        {"--paquete " + quoted(packages.string()) + " --documentos " + quoted((work / "no").string()) + " E1", "", "",
         1, "No existe la carpeta de los AttachedDocument: " + (work / "no").string()},
        {asked + " E1", "UPDATE VSV SET VALOR = '0' WHERE CLAVE = 'Fct:Electronica'",
         "UPDATE VSV SET VALOR = '1' WHERE CLAVE = 'Fct:Electronica'", 4,
         "Ninguna factura impresa es electrónica (Fct:Electronica no es 1)"},
        {asked + " E1", "UPDATE VSV SET VALOR = '12A' WHERE CLAVE = 'Fct:CodigoPT'",
         "UPDATE VSV SET VALOR = '7' WHERE CLAVE = 'Fct:CodigoPT'", 4,
         "(Fct:CodigoPT) no es de 3 dígitos: 12A. No se hizo ningún paquete."},
        {asked + " --correo E1", "UPDATE VSV SET VALOR = ' ' WHERE CLAVE = 'Fct:Correo'",
         "UPDATE VSV SET VALOR = 'facturas@tarmena.co' WHERE CLAVE = 'Fct:Correo'", 4,
         "El correo del emisor (Fct:Correo) no es una dirección válida: \"\". No se hizo ningún paquete."},
        {asked + " --correo E1", "UPDATE PRO SET CORREO = 'a@b.co' || char(13, 10) || 'Bcc: otro@c.co'",
         "UPDATE PRO SET CORREO = 'compras@cliente.com.co'", 4,
         "el correo del cliente (PRO.CORREO) no es una dirección válida"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args + " / " + c.sql);
        if (!c.sql.empty()) db.sql(c.sql);
        const auto r = run_process(vta51(db_arg + c.args));
        // Restored before the checks, so a failed expectation does not carry the broken setting
        // into the next case.
        if (!c.undo.empty()) db.sql(c.undo);
        EXPECT_EQ(r.status, c.status) << r.out;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
        // No case may take a consecutive, so a package made by mistake would bear the first one.
        EXPECT_FALSE(fs::exists(packages / (kZip + "1.zip")));
    }
}

}  // namespace
}  // namespace vta
