// The command-line host: fills the host globals from its options, queues the
// selected invoices, calls VTA51 and turns GLOBALRESPONSE into an exit status.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "app/demo.h"
#include "app/options.h"
#include "app/output_names.h"
#include "app/selection.h"
#include "app/summary.h"
#include "host/database.h"
#include "host/globals.h"
#include "host/host_setup.h"
#include "host/run_summary.h"
#include "host/schema.h"
#include "host/services.h"
#include "platform/encoding.h"
#include "platform/interrupt.h"
#include "platform/windows.h"

extern "C" void VTA51(void);

namespace {

using namespace vta;

int fail(const std::string& message) {
    std::fprintf(stderr, "vta51: %s\n", message.c_str());
    return 1;
}

// The folder that an output base names must exist before the run.
bool output_folder_ok(const std::string& base_1252, std::string& error) {
    if (base_1252.empty()) return true;
    const std::filesystem::path folder = std::filesystem::path(os_path(base_1252)).parent_path();
    if (folder.empty() || std::filesystem::is_directory(folder)) return true;
    error = "No existe la carpeta de salida: " + folder.string() + ".";
    return false;
}

bool has_display() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

int print(Options& o) {
    if (o.database.empty()) return fail("Falta la base de datos (--bd ARCHIVO).");
    std::string error;
    if (!db::is_server_source(o.database) && !std::filesystem::is_regular_file(o.database))
        return fail("No existe la base de datos: " + o.database + ".");
    if (!is_company_database(o.database, error))
        return fail(db::printable_source(o.database) + " no es una base de datos de empresa" +
                    (error.empty() ? "." : ": " + error));
    bool known = false;
    if (!company_exists(o.database, o.company, known, error)) return fail(error);
    if (!known)
        return fail("La compañía " + cp1252_to_utf8(o.company) +
                    " no existe en la base de datos: no tiene ajustes (VSV) ni ítems (IPF).");
    // Disco, Archivo and MetaFile write files named after the base.
    const std::string& d = o.device.destino;
    if (o.destination_given && o.device.tmpfile.empty() &&
        (d == "Disco" || equals_padded_nocase(d, "Archivo") || equals_padded_nocase(d, "MetaFile")))
        return fail("El destino " + cp1252_to_utf8(d) + " escribe archivos: indique su base con --archivo.");
    // KRX:TMPFILE holds 60 characters: a longer base would name other files.
    if (o.device.tmpfile.size() > 60)
        return fail("La base de los archivos de salida tiene más de 60 caracteres: " + os_path(o.device.tmpfile) + ".");
    if (!output_folder_ok(o.device.tmpfile, error)) return fail(error);
    if (!outputs_allowed(d, o.device.tmpfile, o.database, error)) return fail(error);

    HostSetup& host = host_setup();
    host.database = o.database;
    const bool windows = o.windows.value_or(has_display());
    host.windows = windows;
    host.preview_answer = o.print_from_preview ? 1 : 0;
    o.device.ask = windows && !o.destination_given;
    host.device = o.device;
    select_windows(windows);

    GLO.CIAUSR = o.company;
    GLO.TP_APLICACION = o.application_type;
    KRX.USUARIO = o.user.empty() ? utf8_to_cp1252(login_name()) : o.user;
    KRX.APLICACION = o.application;

    GLO.QGCIG.clear();
    if (o.all_invoices) {
        if (!all_invoice_consecutives(o.database, o.consecutives, error)) return fail(error);
    }
    for (const auto& c : o.consecutives) GLO.QGCIG.add(c);

    run_summary() = RunSummary{};
    VTA51();

    if (const int signal = interrupting_signal()) {
        std::fprintf(stderr, "vta51: se interrumpió la impresión (señal SIG%s); no queda ningún archivo a medio escribir.\n", sigabbrev_np(signal));
        return 128 + signal;
    }
    if (!run_summary().failure.empty()) return fail(run_summary().failure);
    if (GLOBALRESPONSE == 1) {
        std::printf("%s\n", summary().c_str());
        return 0;
    }
    if (O_VERIFI(KRX.USUARIO.view(), KRX.APLICACION.view(), "VTA51") == 0)
        std::fprintf(stderr, "vta51: el usuario %s no tiene derecho al proceso VTA51 de la aplicación %s.\n",
                     cp1252_to_utf8(KRX.USUARIO.view()).c_str(), cp1252_to_utf8(KRX.APLICACION.clip()).c_str());
    else
        std::fprintf(stderr, "vta51: no se completó el diálogo de salida; no se imprimió nada.\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    install_interrupt_handlers();
    std::string error;
    auto options = parse_options(argc, argv, error);
    if (!options) return fail(error + " Use vta51 --help.");
    Options& o = *options;
    switch (o.command) {
        case Command::help:
            std::fputs(kUsage, stdout);
            return 0;
        case Command::create_database:
            if (!create_company_database(o.target, error)) return fail(error);
            std::printf("Base de datos de empresa creada: %s\n", db::printable_source(o.target).c_str());
            return 0;
        case Command::demo: {
            if (o.device.tmpfile.empty()) {
                const std::string base = (std::filesystem::path(o.target) / "factura").string();
                if (!output_name_ok(base, error)) return fail(error);
                o.device.tmpfile = utf8_to_cp1252(base);
            }
            if (!create_demo_company(o.target, o.database, error)) return fail(error);
            if (o.database.empty()) o.database = (std::filesystem::path(o.target) / "empresa.db").string();
            o.all_invoices = true;
            if (!o.destination_given) {
                o.device.destino = "MetaFile";
                o.destination_given = true;
            }
            return print(o);
        }
        case Command::print:
            return print(o);
    }
    return 1;
}
