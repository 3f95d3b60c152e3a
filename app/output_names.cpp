// SPDX-License-Identifier: Apache-2.0
#include "app/output_names.h"

#include <sys/stat.h>

#include <cctype>
#include <filesystem>
#include <vector>

#include "host/database.h"
#include "host/destination.h"
#include "platform/base/encoding.h"
#include "platform/base/text.h"
#include "platform/files/whole_file.h"

namespace vta {

namespace {

// The bytes of the UTF-8 character that starts at i: its lead byte tells how many.
std::size_t character_length(std::string_view s, std::size_t i) {
    const unsigned char lead = static_cast<unsigned char>(s[i]);
    const std::size_t n = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    return std::min(n, s.size() - i);
}

bool same_file(const std::string& a, const std::string& b) {
    struct stat sa {}, sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Whether the database is one of the numbered copies base & digits & ".wmf".
bool is_a_copy_name(const std::filesystem::path& database, const std::filesystem::path& base) {
    const std::string name = database.filename().string(), stem = base.filename().string();
    if (name.size() < stem.size() + 7 || name.compare(0, stem.size(), stem) != 0 || !name.ends_with(".wmf")) return false;
    for (std::size_t i = stem.size(); i < name.size() - 4; ++i)
        if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
    const auto folder = [](const std::filesystem::path& p) { return p.has_parent_path() ? p.parent_path().string() : std::string("."); };
    return same_file(folder(database), folder(base));
}

}  // namespace

Result<void> output_name_ok(std::string_view utf8) {
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x20 || c == 0x7F)
            return Error{"El nombre de archivo de salida tiene un carácter de control (código " + std::to_string(c) +
                             ", posición " + std::to_string(i + 1) + "): no se puede usar como nombre de archivo.",
                         {}};
    }
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t n = character_length(utf8, i);
        const std::string_view character = utf8.substr(i, n);
        if (cp1252_to_utf8(utf8_to_cp1252(character)) != character)
            return Error{"El nombre de archivo de salida " + std::string(utf8) + " tiene el carácter «" +
                             std::string(character) + "», que no se puede escribir en Windows-1252: use otro nombre.",
                         std::string(utf8)};
        i += n;
    }
    return {};
}

Result<void> outputs_allowed(std::string_view destino, std::string_view base, const std::string& database) {
    if (base.empty()) return {};
    std::vector<std::string> names;
    const Destination destination = destination_of(destino);
    if (destination == Destination::disk) names.emplace_back(base);
    if (destination == Destination::file) names.push_back(std::string(base) + ".krt");
    if (destination == Destination::metafile) {
        names.push_back(std::string(base) + ".wkr");
        names.push_back(std::string(base) + "001.wmf");
    }
    const bool local_database = !db::is_server_source(database);
    for (const std::string& name : names) {
        if (auto usable = check_destination(name); !usable) return usable;
        if (local_database && same_file(database, os_path(name)))
            return Error{"La salida " + os_path(name) + " es la base de datos de la empresa: no se escribe sobre ella.",
                         os_path(name)};
    }
    if (local_database && destination == Destination::metafile && is_a_copy_name(database, os_path(base)))
        return Error{"Las copias de las páginas llevarían el nombre de la base de datos de la empresa " + database +
                         ": use otra base con --archivo.",
                     database};
    return {};
}

Result<void> per_invoice_folder_allowed(std::string_view folder, const std::string& database) {
    if (folder.empty() || db::is_server_source(database)) return {};
    const std::filesystem::path file(database);
    // Every name the per-invoice PDFs take ends so.
    if (!file.filename().string().ends_with(".pdf")) return {};
    if (!same_file(file.has_parent_path() ? file.parent_path().string() : std::string("."), os_path(folder))) return {};
    return Error{"La base de datos de la empresa " + database +
                     " está en la carpeta de los PDF por factura, donde el PDF de una factura podría tomar su nombre: "
                     "elija otra carpeta.",
                 database};
}

Result<void> print_file_apart(std::string_view destino, std::string_view base, std::string_view print_file,
                              std::string_view per_invoice_folder) {
    if (print_file.empty()) return {};
    namespace fs = std::filesystem;
    const std::string shown = os_path(print_file);
    // A path whose folders cannot be looked at is refused here rather than compared.
    std::error_code ec;
    const auto resolved = [&ec](std::string_view name) { return fs::weakly_canonical(fs::absolute(os_path(name)), ec); };
    const auto unusable = [&ec](const std::string& what, std::string_view name) {
        const std::string named = os_path(name);
        return system_error("No se puede usar " + what + " " + named, named, ec.value(), Attempt::read);
    };
    const fs::path pdf = resolved(print_file);
    if (ec) return unusable("el archivo PDF", print_file);
    // The per-invoice PDFs take names from their invoices: any PDF of that folder may be one of them.
    if (!per_invoice_folder.empty()) {
        const fs::path folder = resolved(per_invoice_folder);
        if (ec) return unusable("la carpeta de los PDF por factura", per_invoice_folder);
        if (pdf.parent_path() == folder)
            return Error{"El archivo PDF " + shown + " está en la carpeta de los PDF por factura: elija otra carpeta.", shown};
    }
    if (base.empty()) return {};
    const fs::path stem = resolved(base);
    if (ec) return unusable("la base de los archivos de salida", base);
    const std::string name = pdf.filename().string(), stem_name = stem.filename().string();
    bool taken = false;
    if (pdf.parent_path() == stem.parent_path()) {
        const Destination destination = destination_of(destino);
        if (destination == Destination::disk) taken = taken || name == stem_name;
        if (destination == Destination::file) taken = taken || name == stem_name + ".krt";
        if (destination == Destination::metafile) {
            bool copy = name.size() >= stem_name.size() + 7 && name.starts_with(stem_name) && name.ends_with(".wmf");
            for (std::size_t i = stem_name.size(); copy && i < name.size() - 4; ++i)
                copy = std::isdigit(static_cast<unsigned char>(name[i])) != 0;
            taken = taken || copy || name == stem_name + ".wkr";
        }
    }
    if (taken)
        return Error{"El archivo PDF " + shown + " es uno de los archivos del destino " + cp1252_to_utf8(destino) +
                         ": no se escribe uno sobre otro.",
                     shown};
    return {};
}

}  // namespace vta
