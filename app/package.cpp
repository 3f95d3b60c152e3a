// SPDX-License-Identifier: Apache-2.0
#include "app/package.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "app/mail_message.h"
#include "host/database.h"
#include "platform/base/encoding.h"
#include "platform/base/text.h"
#include "platform/files/safe_name.h"
#include "platform/files/whole_file.h"
#include "platform/package/attached_document.h"
#include "platform/package/zip_archive.h"

namespace vta {

namespace {

namespace fs = std::filesystem;

// What the DIAN lets a package to the buyer weigh.
constexpr std::uintmax_t kMostPackageBytes = 2u * 1024 * 1024;
// An AttachedDocument or a PDF beyond this could never fit a package.
constexpr std::uintmax_t kMostDocumentBytes = 20u * 1024 * 1024;

// Turns the electronic invoices a run printed into numbered ZIP packages, in two passes. The first
// reads the settings and the documents folder and pairs each invoice with exactly one
// AttachedDocument, checking its number, NIT, CUFE and response. The second, under a file lock,
// gives each survivor the next consecutive and builds its files as temporaries, which go in place
// together with the counters at the end. A problem with one invoice adds a message and skips it,
// while one that touches the whole set stops everything. Checked entries point into the outcome
// and the list of documents, so both must stay unchanged until the second pass ends.
struct Found {
    std::string file;  // UTF-8, as the folder names it
    AttachedDocument document;
    std::string bytes;
};

// A package that passed every check, waiting for its consecutive.
struct Checked {
    const PrintedElectronicInvoice* invoice;
    const Found* found;
    std::string pdf;
    std::string to;  // the buyer's address; empty when none
};

// The size is taken before reading, so a file over the limit is refused without allocating room
// for it; one of exactly most bytes passes.
Result<std::string> read_file(const std::string& path, std::uintmax_t most) {
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec) return system_error("No se pudo leer " + path, path, ec.value(), Attempt::read);
    if (size > most) return Error{path + " tiene " + std::to_string(size) + " bytes: es demasiado grande.", path};
    std::ifstream in(path, std::ios::binary);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    // Exactly the announced bytes must come: a file that shrank fails the read, and one that grew
    // still has a byte for peek to find. An empty file gives an empty string.
    if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size())) || in.peek() != EOF)
        return Error{"No se pudo leer " + path + " entero.", path};
    return bytes;
}

// One value of a setting, blank when it is absent.
Result<std::string> setting(db::Connection& c, const std::string& company, std::string_view key) {
    auto st = c.prepare("SELECT VALOR FROM VSV WHERE CIAUSR = ? AND CLAVE = ?");
    if (!st) return st.error();
    auto rows = (*st)->run({company, key});
    if (!rows) return rows.error();
    auto row = (*rows)->next();
    if (!row) return row.error();
    // A missing row and a NULL value both end as a blank string, so callers cannot tell them
    // apart; only a database failure is an error.
    std::string value = *row && !(*rows)->is_null(0) ? std::string((*rows)->text(0)) : std::string();
    (*st)->finish();
    return std::string(clip(value));
}

// The buyers' addresses from the optional column PRO.CORREO: none when the table lacks it.
Result<std::map<std::string, std::string>> buyer_addresses(db::Connection& c) {
    // The condition matches no row but still yields the column names, so the table can be asked
    // about CORREO without naming a column it may lack, which would make the query fail.
    auto probe = c.query("SELECT * FROM PRO WHERE 1 = 0");
    if (!probe) return probe.error();
    bool has = false;
    for (int i = 0; i < (*probe)->column_count(); ++i) {
        std::string name((*probe)->column_name(i));
        // The cast to unsigned char is needed because toupper is undefined for negative values,
        // which a plain char can hold.
        for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        has = has || name == "CORREO";
    }
    std::map<std::string, std::string> addresses;
    if (!has) return addresses;
    auto rows = c.query("SELECT IDTERCERO, CORREO FROM PRO WHERE CORREO IS NOT NULL");
    if (!rows) return rows.error();
    for (;;) {
        auto row = (*rows)->next();
        if (!row) return row.error();
        if (!*row) break;
        // When an identifier comes twice, the later row replaces the earlier one.
        addresses[std::string(clip((*rows)->text(0)))] = std::string(clip((*rows)->text(1)));
    }
    return addresses;
}

// A NIT as the container or the invoice writes it, compared by its digits
// before any check digit, as the page's comes from the company's setting.
std::string nit_number(std::string_view nit) {
    // Dots and spaces are dropped and the first hyphen ends the number: "900.123.456-7" gives
    // "900123456". Without a hyphen a check digit cannot be told apart and stays among the digits.
    std::string digits;
    for (char c : nit) {
        if (c == '-') break;
        if (c >= '0' && c <= '9') digits += c;
    }
    return digits;
}

// Lets two CUFEs that differ only in the case of their letters compare equal.
std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Every regular file of the folder read as an AttachedDocument; the files
// that are not one are told in messages.
std::vector<Found> read_documents(const std::string& folder, std::vector<std::string>& messages) {
    std::vector<std::string> files;
    std::error_code ec;
    // An error while advancing lands in ec and ends the loop instead of throwing, so ec has to be
    // looked at again afterwards.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file()) files.push_back(it->path().string());
    // A listing cut short is dropped whole, since it could hide a second document of the same
    // invoice.
    if (ec) {
        messages.push_back(
            system_error("No se pudo leer la carpeta " + folder, folder, ec.value(), Attempt::read).message);
        return {};
    }
    // Directory order is unspecified; sorting makes the messages come out in the same order on
    // each run over the same files.
    std::sort(files.begin(), files.end());
    std::vector<Found> found;
    for (const std::string& file : files) {
        auto bytes = read_file(file, kMostDocumentBytes);
        if (!bytes) {
            messages.push_back(bytes.error().message);
            continue;
        }
        auto document = read_attached_document(*bytes);
        if (!document) {
            messages.push_back(file + ": " + document.error().message);
            continue;
        }
        // The raw bytes are kept beside the parsed document because they go into the ZIP exactly
        // as they were read.
        found.push_back({file, *std::move(document), *std::move(bytes)});
    }
    return found;
}

// Why the AttachedDocument is not the invoice the page shows, validated; empty when it is.
std::string mismatch(const Found& f, const PrintedElectronicInvoice& invoice, const ElectronicIssuer& issuer) {
    // The first check that fails gives the reason. Identity comes before the response code, so an
    // invoice is not called rejected on the strength of another invoice's document.
    const AttachedDocument& d = f.document;
    const std::string number = cp1252_to_utf8(invoice.number), cufe = cp1252_to_utf8(invoice.cufe);
    if (d.invoice_id != number)
        return "la factura incluida en " + f.file + " es la " + d.invoice_id + ", no la " + number;
    // Only the document's NIT is reduced to digits here; issuer.nit is compared as it stands and
    // so must already lack punctuation and check digit.
    if (nit_number(d.supplier_nit) != issuer.nit)
        return "el NIT del emisor de la factura incluida en " + f.file + " (" + d.supplier_nit +
               ") no es el de la página (" + issuer.nit + ")";
    if (lower(d.invoice_uuid) != lower(cufe))
        return "el CUFE de la factura incluida en " + f.file + " (" + d.invoice_uuid +
               ") no es el que imprime la página (" + cufe + ")";
    // Code 04 would also fail the next test; it is taken first only to tell a rejection in its own
    // words.
    if (d.response_code == "04") return "la DIAN la rechazó (ResponseCode 04) según " + f.file;
    if (d.response_code != "02")
        return "la respuesta de la DIAN en " + f.file + " no la valida (ResponseCode " + d.response_code + ", no 02)";
    // A response without a CUFE is accepted; one that carries it must name this same invoice.
    if (!d.response_uuid.empty() && lower(d.response_uuid) != lower(cufe))
        return "la respuesta de la DIAN en " + f.file + " es de otro documento (CUFE " + d.response_uuid + ")";
    return {};
}

// Eight digits and the terminating null fill the nine characters; 26 becomes "0000001a".
std::string hex8(std::uint32_t n) {
    char text[9];
    std::snprintf(text, sizeof text, "%08x", n);
    return text;
}

// The last consecutive of each issuer in a year's file: lines "NIT HEX".
Result<std::map<std::string, std::uint32_t>> read_counters(const std::string& path) {
    std::map<std::string, std::uint32_t> counters;
    std::error_code ec;
    // exists gives false both for a missing file and for a failed look, and ec separates them. A
    // missing file means no number was taken that year, so the map is empty and counting starts at
    // 1.
    if (!fs::exists(path, ec)) {
        if (ec) return system_error("No se pudo leer " + path, path, ec.value(), Attempt::read);
        return counters;
    }
    auto bytes = read_file(path, 1u << 20);
    if (!bytes) return bytes.error();
    std::istringstream lines(*bytes);
    std::string line;
    for (int n = 1; std::getline(lines, line); ++n) {
        std::istringstream fields(line);
        std::string nit, hex, rest;
        fields >> nit >> hex >> rest;
        char* end = nullptr;
        // Requiring eight characters keeps the value within 32 bits, and end must reach the
        // terminator: "0000001g" stops at the g and is refused.
        const unsigned long value = hex.size() == 8 ? std::strtoul(hex.c_str(), &end, 16) : 0;
        // One bad line, even a blank one, refuses the whole file, because skipping it would
        // restart that issuer's count at 1.
        if (nit.empty() || hex.size() != 8 || !end || *end != '\0' || !rest.empty() ||
            nit.find_first_not_of("0123456789") != std::string::npos)
            return Error{"El archivo de consecutivos " + path + " no se entiende en su línea " + std::to_string(n) +
                             ": ningún paquete se hizo, para no repetir un consecutivo.",
                         path};
        counters[nit] = static_cast<std::uint32_t>(value);
    }
    return counters;
}

// Writes the form read_counters accepts, such as "900123456 0000001a", with the lines in the map's
// order of NIT.
std::string counters_text(const std::map<std::string, std::uint32_t>& counters) {
    std::string text;
    for (const auto& [nit, last] : counters) text.append(nit).append(" ").append(hex8(last)).append("\n");
    return text;
}

// A finished temporary for name with the bytes.
Result<void> make_file(std::vector<WholeFile>& made, const std::string& name_1252, const std::string& bytes) {
    // The entry joins the vector before it is created, so the vector owns it even when a later
    // step fails. Callers reserve room beforehand, which keeps earlier entries from moving.
    WholeFile& file = made.emplace_back();
    if (auto r = file.create(name_1252); !r) return r;
    if (auto r = file.write(bytes.data(), bytes.size()); !r) return r;
    return file.finish();
}

// Holds the folder's lock of consecutives while it lives.
class CounterLock {
public:
    // Opening creates the lock file when needed. flock then waits while another process holds the
    // lock, and the wait starts again when a signal interrupts it.
    explicit CounterLock(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666)) {
        if (fd_ >= 0)
            while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    ~CounterLock() {
        // Closing the descriptor releases the lock; the file itself stays in the folder for the
        // next run.
        if (fd_ >= 0) ::close(fd_);
    }
    // A copy would close the same descriptor twice and release the lock early.
    CounterLock(const CounterLock&) = delete;
    CounterLock& operator=(const CounterLock&) = delete;
    bool held() const { return fd_ >= 0; }

private:
    int fd_;
};

}  // namespace

PackageResult make_packages(const PackageRun& run, const RunOutcome& outcome) {
    PackageResult result;
    auto& messages = result.messages;
    // A run that printed no invoices at all returns without a message, so it does not count as
    // failed.
    if (outcome.electronic.empty()) {
        if (outcome.invoices_printed > 0)
            messages.push_back(
                "Ninguna factura impresa es electrónica (Fct:Electronica no es 1): no se hizo ningún "
                "paquete.");
        return result;
    }
    const ElectronicIssuer& issuer = outcome.issuer;
    // Returns a copy of the result with the reason added. Its made is still 0, as that field is
    // set only after the set is in place.
    const auto refuse_all = [&](const std::string& why) {
        messages.push_back(why + " No se hizo ningún paquete.");
        return result;
    };

    auto database = db::open_database(run.database);
    if (!database) return refuse_all(database.error().message);
    const std::string company = cp1252_to_utf8(run.company);
    auto provider = setting(**database, company, "Fct:CodigoPT");
    if (!provider) return refuse_all(provider.error().message);
    // A blank setting passes this test and becomes "000" below, just as "7" becomes "007".
    if (provider->size() > 3 || provider->find_first_not_of("0123456789") != std::string::npos)
        return refuse_all("El código del proveedor tecnológico (Fct:CodigoPT) no es de 3 dígitos: " + *provider + ".");
    const std::string provider_code = std::string(3 - provider->size(), '0') + *provider;
    std::string sender;
    std::map<std::string, std::string> buyers;
    // The sender and the buyers are read only for mail, so a bad Fct:Correo does not stop a run
    // that makes ZIPs alone.
    if (run.mail) {
        auto from = setting(**database, company, "Fct:Correo");
        if (!from) return refuse_all(from.error().message);
        if (!mail_address_ok(*from))
            return refuse_all("El correo del emisor (Fct:Correo) no es una dirección válida: \"" + *from + "\".");
        sender = *from;
        auto addresses = buyer_addresses(**database);
        if (!addresses) return refuse_all(addresses.error().message);
        buyers = *std::move(addresses);
    }
    // The upper limit also protects the file name below, where 10 minus this size is an unsigned
    // count of zeros and would wrap around for a longer NIT.
    if (issuer.nit.empty() || issuer.nit.size() > 10)
        return refuse_all(
            "El NIT de la empresa (Fct:Nit) debe tener de 1 a 10 dígitos antes del dígito de verificación: " +
            issuer.nit + ".");

    const std::vector<Found> found = read_documents(run.documents, messages);
    // A multimap keeps documents that share number and NIT side by side, so that duplicates can be
    // seen and refused instead of one silently winning.
    std::multimap<std::pair<std::string, std::string>, const Found*> by_invoice;
    for (const Found& f : found)
        by_invoice.emplace(std::make_pair(f.document.parent_id, nit_number(f.document.sender_nit)), &f);

    // The run names each invoice's PDF as the per-invoice PDFs are named: in print order.
    SafeNames pdf_names;
    std::vector<Checked> checked;
    for (const PrintedElectronicInvoice& invoice : outcome.electronic) {
        // The name is taken before any refusal can skip the invoice: each call advances the
        // naming, and a missed one could pair later invoices with the wrong PDF.
        const std::string pdf = run.pdf_folder + "/" + pdf_names.next(invoice.number, ".pdf", "documento");
        const std::string number = cp1252_to_utf8(invoice.number);
        const auto refuse = [&](const std::string& why) {
            messages.push_back("La factura " + number + " no tiene paquete: " + why + ".");
        };
        const auto [first, last] = by_invoice.equal_range({number, issuer.nit});
        if (first == last) {
            refuse("no hay en " + run.documents + " un AttachedDocument de ella (cbc:ParentDocumentID " + number +
                   ", NIT " + issuer.nit + ")");
            continue;
        }
        if (std::next(first) != last) {
            std::string files;
            for (auto it = first; it != last; ++it) files.append(files.empty() ? "" : ", ").append(it->second->file);
            refuse("hay más de un AttachedDocument de ella: " + files);
            continue;
        }
        if (const std::string why = mismatch(*first->second, invoice, issuer); !why.empty()) {
            refuse(why);
            continue;
        }
        // The second pass takes the year from the first four characters, so a date of another
        // length stops here.
        if (invoice.date.size() != 10) {
            refuse("no tiene fecha");
            continue;
        }
        std::string to;
        if (run.mail) {
            const auto buyer = buyers.find(cp1252_to_utf8(invoice.customer));
            // A buyer without an address is not refused: to stays empty and the message is still
            // made. Only an address that is present but invalid costs the invoice its package.
            if (buyer != buyers.end() && !buyer->second.empty()) {
                if (buyer->second.size() > 100 || !mail_address_ok(buyer->second)) {
                    refuse("el correo del cliente (PRO.CORREO) no es una dirección válida: \"" + buyer->second + "\"");
                    continue;
                }
                to = buyer->second;
            }
        }
        std::error_code ec;
        if (!fs::is_regular_file(os_path(pdf), ec)) {
            refuse("no se encontró su PDF " + cp1252_to_utf8(pdf));
            continue;
        }
        checked.push_back({&invoice, first->second, pdf, to});
    }
    if (checked.empty()) return result;

    const std::string folder_1252 = utf8_to_cp1252(run.folder);
    // Taken before any counter is read and held until the function returns, after the files are in
    // place. Otherwise two runs could read the same last consecutive and both use the next one.
    CounterLock lock(run.folder + "/.consecutivo.lock");
    if (!lock.held())
        return refuse_all(
            system_error("No se pudo bloquear el consecutivo de " + run.folder, run.folder, errno).message);
    std::map<std::string, std::map<std::string, std::uint32_t>> years;  // year -> issuer -> last consecutive
    std::vector<WholeFile> made_files;
    // At most a ZIP and an .eml per invoice, so the vector never reallocates while it is being
    // filled.
    made_files.reserve(checked.size() * 2);
    const std::time_t now = std::time(nullptr);
    int made = 0;
    for (const Checked& c : checked) {
        const std::string number = cp1252_to_utf8(c.invoice->number);
        const auto refuse = [&](const std::string& why) {
            messages.push_back("La factura " + number + " no tiene paquete: " + why + ".");
        };
        const std::string year = c.invoice->date.substr(0, 4);
        auto counters = years.find(year);
        if (counters == years.end()) {
            // Each year's file is read once, at its first invoice; later ones go on from the
            // numbers in memory, which already count the packages made in this run.
            auto read = read_counters(run.folder + "/.consecutivo-" + year);
            if (!read) return refuse_all(read.error().message);
            counters = years.emplace(year, *std::move(read)).first;
        }
        // An issuer new to the year gets an entry with 0. This is a reference into the map, so
        // raising it below changes what is later written.
        std::uint32_t& last = counters->second[issuer.nit];
        // One more would wrap to 0 and start repeating numbers.
        if (last == 0xffffffffu) {
            refuse("se acabaron los consecutivos de " + year);
            continue;
        }
        // For NIT 900123456, provider 7, year 2024 and last consecutive 25, the parts are
        // "0900123456", "007", "24" and "0000001a", always 23 characters in all.
        const std::string stem =
            std::string(10 - issuer.nit.size(), '0') + issuer.nit + provider_code + year.substr(2) + hex8(last + 1);
        const std::string zip_name = "z" + stem + ".zip";
        std::error_code ec;
        // A ZIP already under this name shows that the counter lags behind the folder; going on
        // would give its number to a second package.
        if (fs::exists(run.folder + "/" + zip_name, ec)) {
            refuse(run.folder + "/" + zip_name + " ya existe: el archivo .consecutivo-" + year +
                   " no tiene el último consecutivo usado");
            continue;
        }
        auto pdf = read_file(os_path(c.pdf), kMostDocumentBytes);
        if (!pdf) {
            refuse(pdf.error().message);
            continue;
        }
        auto zip = zip_archive({{"ad" + stem + ".xml", c.found->bytes}, {"ad" + stem + ".pdf", *pdf}});
        if (!zip) {
            refuse(zip.error().message);
            continue;
        }
        // The limit applies to the finished ZIP, so two files that together exceed it may still
        // pass once compressed.
        if (zip->size() > kMostPackageBytes) {
            refuse("su ZIP tendría " + std::to_string(zip->size()) + " bytes, más de los " +
                   std::to_string(kMostPackageBytes) + " (2 MB) que admite el envío al comprador");
            continue;
        }
        if (auto added = make_file(made_files, folder_1252 + "/" + utf8_to_cp1252(zip_name), *zip); !added)
            return refuse_all(added.error().message);
        if (run.mail) {
            MailMessage m;
            m.from = sender;
            m.from_name = cp1252_to_utf8(issuer.name);
            m.to = c.to;
            m.subject = issuer.nit + ";" + cp1252_to_utf8(issuer.name) + ";" + number + ";01;" +
                        cp1252_to_utf8(issuer.trade_name) + ";";
            m.text = "Factura electrónica de venta " + number + " de " + cp1252_to_utf8(issuer.name) +
                     ": el archivo adjunto trae su documento electrónico y su representación gráfica.\r\n";
            m.attachment_name = zip_name;
            m.attachment_bytes = *zip;
            m.date = now;
            if (auto added =
                    make_file(made_files, folder_1252 + "/" + utf8_to_cp1252("z" + stem + ".eml"), mail_message(m));
                !added)
                return refuse_all(added.error().message);
        }
        // Raised only when all the invoice's temporaries are finished. The refusals above leave it
        // untouched, so the next invoice takes the number and no gap appears.
        ++last;
        ++made;
    }
    // With no package made, the counter files are not rewritten.
    if (made == 0) return result;
    // The consecutives go first: a set that a crash cut short leaves a gap
    // among them, never a number that two packages take.
    WholeFileSet set;
    std::vector<WholeFile> counter_files;
    counter_files.reserve(years.size());
    // Each year that was read is written out whole, including the lines of other issuers, since
    // the new file replaces the old one.
    for (const auto& [year, counters] : years)
        if (auto added = make_file(counter_files, folder_1252 + "/.consecutivo-" + year, counters_text(counters));
            !added)
            return refuse_all(added.error().message);
    // Both vectors are complete by now, so their elements stay where they are while the set works
    // with them.
    for (std::vector<WholeFile>* files : {&counter_files, &made_files})
        for (WholeFile& file : *files)
            if (auto added = set.add(file); !added) return refuse_all(added.error().message);
    if (auto placed = set.put_in_place(); !placed) return refuse_all(placed.error().message);
    result.made = made;
    return result;
}

}  // namespace vta
