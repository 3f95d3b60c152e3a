// SPDX-License-Identifier: Apache-2.0
#include "app/output_checks.h"

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "app/output_names.h"
#include "app/path_kind.h"
#include "app/printing_choices.h"
#include "host/destination.h"
#include "host/globals.h"
#include "platform/base/encoding.h"

namespace vta {

namespace {

Destination destination(const Options& o) { return destination_of(o.device.destino); }

// Disco, Archivo and MetaFile write files named after the base.
Result<void> base_given(const Options& o) {
    const Destination d = destination(o);
    if (!o.destination_given || !o.device.tmpfile.empty()) return {};
    if (d != Destination::disk && d != Destination::file && d != Destination::metafile) return {};
    return Error{"El destino " + cp1252_to_utf8(o.device.destino) + " escribe archivos: indique su base con --archivo.",
                 {}};
}

// KRX:TMPFILE holds so many characters: a longer base would name other files.
Result<void> base_fits(const Options& o) {
    constexpr std::size_t kBaseWidth = decltype(KRX.TMPFILE)::width();
    if (o.device.tmpfile.size() <= kBaseWidth) return {};
    return Error{"La base de los archivos de salida tiene más de " + std::to_string(kBaseWidth) +
                     " caracteres: " + os_path(o.device.tmpfile) + ".",
                 os_path(o.device.tmpfile)};
}

// The folder that the base names must exist before the run.
Result<void> base_folder_exists(const Options& o) {
    if (o.device.tmpfile.empty()) return {};
    const std::string folder = std::filesystem::path(os_path(o.device.tmpfile)).parent_path().string();
    if (folder.empty()) return {};
    const auto found = is_of_type(folder, S_IFDIR, "No se puede usar la carpeta de salida " + folder);
    if (!found) return found.error();
    if (*found) return {};
    return Error{"No existe la carpeta de salida: " + folder + ".", folder};
}

Result<void> destination_files_allowed(const Options& o) {
    return outputs_allowed(o.device.destino, o.device.tmpfile, o.database);
}

// The PDF of --pdf is a print file of its own, whatever the destination.
Result<void> print_file_allowed(const Options& o) {
    return outputs_allowed(destination_name(Destination::disk), o.device.print_file, o.database);
}

Result<void> print_file_apart_from_the_rest(const Options& o) {
    return print_file_apart(o.device.destino, o.device.tmpfile, o.device.print_file, o.device.print_folder);
}

// Disco prints into its base as --pdf prints into its file: neither stands among the per-invoice PDFs.
Result<void> disk_file_apart_from_the_per_invoice_pdfs(const Options& o) {
    if (destination(o) != Destination::disk) return {};
    return print_file_apart("", "", o.device.tmpfile, o.device.print_folder);
}

Result<void> per_invoice_folder_ok(const Options& o) {
    return per_invoice_folder_allowed(o.device.print_folder, o.database);
}

Result<void> printing_choices(const Options& o) { return printing_choices_ok(o.device); }

using Check = Result<void> (*)(const Options&);
constexpr Check kChecks[] = {
    base_given,
    base_fits,
    base_folder_exists,
    destination_files_allowed,
    print_file_allowed,
    print_file_apart_from_the_rest,
    disk_file_apart_from_the_per_invoice_pdfs,
    per_invoice_folder_ok,
    printing_choices,
};

}  // namespace

Result<void> check_outputs(const Options& o) {
    for (const Check check : kChecks)
        if (auto passed = check(o); !passed) return passed;
    return {};
}

}  // namespace vta
