// SPDX-License-Identifier: Apache-2.0
// The command-line host: fills the host globals from its options, queues the
// selected invoices, calls VTA51 and turns GLOBALRESPONSE into an exit status.
#include <csignal>
#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "app/company_identity.h"
#include "app/demo.h"
#include "app/import.h"
#include "app/options.h"
#include "app/output_checks.h"
#include "app/output_names.h"
#include "app/package.h"
#include "app/package_folders.h"
#include "app/path_kind.h"
#include "app/selection.h"
#include "app/stderr_messages.h"
#include "app/summary.h"
#include "host/database.h"
#include "host/destination.h"
#include "host/globals.h"
#include "host/host_setup.h"
#include "host/outcome_text.h"
#include "host/run_outcome.h"
#include "host/schema.h"
#include "host/thread_connection.h"
#include "platform/base/encoding.h"
#include "platform/base/text.h"
#include "platform/files/interrupt.h"
#include "platform/files/windows.h"

extern "C" void VTA51(void);

namespace {

using namespace vta;

// Messages name what the database and the options hold: shown as text, never
// as the terminal's commands.
void say(const std::string& message) { std::fprintf(stderr, "vta51: %s\n", shown_controls(message).c_str()); }

// The box of the command that tells the person at the screen, who never sees
// standard error, what went wrong; nothing without windows.
constexpr std::string_view kCaption = "Impresión de facturas";

void tell(const WindowReport& report) {
    if (!window_system().headless()) window_system().warn(report.text, kCaption, report.details);
}

int fail(const std::string& message) {
    say(message);
    tell(window_report(message));
    return exit_usage;
}

bool has_display() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

// The user whose right the run asks for: --usuario, else the account's name.
bool resolve_user(Options& o) {
    if (!o.user.empty()) return true;
    const std::optional<std::string> account = account_name();
    if (!account) return false;
    o.user = utf8_to_cp1252(*account);
    return true;
}

constexpr const char* kNoAccountName =
    "El sistema no da nombre a la cuenta que ejecuta el comando: indique el usuario con --usuario.";

int print(Options& o) {
    // Windows first, so that a run refused before it starts is told in one too.
    const bool windows = o.windows.value_or(has_display());
    if (auto selected = select_windows(windows); !selected) say(selected.error().message);
    if (o.database.empty()) return fail("Falta la base de datos (--bd ARCHIVO).");
    if (!resolve_user(o)) return fail(kNoAccountName);
    // The packages take each invoice's PDF/A from the per-invoice PDFs: those
    // the person asked for, else a folder of the run's own.
    PrivatePdfFolder private_pdfs;
    const bool pdfs_private = !o.package_folder.empty() && o.device.print_folder.empty();
    if (!o.package_folder.empty()) {
        if (auto folders = package_folders_ok(o.package_folder, o.documents_folder); !folders)
            return fail(folders.error().message);
        if (pdfs_private) {
            auto made = private_pdfs.make();
            if (!made) return fail(made.error().message);
            o.device.print_folder = utf8_to_cp1252(*made);
        }
    }
    if (!db::is_server_source(o.database)) {
        const auto found = is_of_type(o.database, S_IFREG, "No se puede abrir la base de datos " + o.database);
        if (!found) return fail(found.error().message);
        if (!*found) return fail("No existe la base de datos: " + o.database + ".");
    }
    // One session for the checks, the selection and the run: on a server each
    // connection costs its log-in.
    auto database = db::open_database(o.database);
    if (!database) return fail(database.error().message);
    if (auto company_database = is_company_database(**database, o.database); !company_database)
        return fail(company_database.error().message);
    const auto known = company_exists(**database, o.company);
    if (!known) return fail(known.error().message);
    if (!*known)
        return fail("La compañía " + cp1252_to_utf8(o.company) +
                    " no existe en la base de datos: no tiene ajustes (VSV) ni ítems (IPF).");
    if (auto identity = company_identity_ok(**database, o.company); !identity) return fail(identity.error().message);
    if (auto outputs = check_outputs(o); !outputs) return fail(outputs.error().message);

    HostSetup& host = host_setup();
    host.database = o.database;
    host.windows = windows;
    host.preview_answer = o.print_from_preview ? 1 : 0;
    o.device.ask = windows && !o.destination_given;
    host.device = o.device;

    GLO.CIAUSR = o.company;
    GLO.TP_APLICACION = o.application_type;
    KRX.USUARIO = o.user;
    KRX.APLICACION = o.application;

    GLO.QGCIG.clear();
    for (const auto& c : o.consecutives) GLO.QGCIG.add(c);
    if (o.all_invoices) {
        auto all = all_invoice_consecutives(**database);
        if (!all) return fail(all.error().message);
        for (std::size_t i = 0; i < all->size(); ++i) GLO.QGCIG.add((*all)[i]);
    }

    adopt_thread_connection(std::move(*database));
    VTA51();

    const RunOutcome* outcome = last_run_outcome();
    if (!outcome) return fail("El proceso VTA51 no entregó su resultado.");
    for (const std::string& line : outcome_sentences(*outcome, KRX.USUARIO.view(), KRX.APLICACION.view())) say(line);
    // What the packages said, for the box too.
    std::vector<std::string> more;
    const ExitStatus status = [&] {
        if (outcome->stopped != Stop::none) return exit_status(*outcome);
        if (o.package_folder.empty()) {
            std::printf("%s\n", shown_controls(closing_line(*outcome)).c_str());
            return exit_status(*outcome);
        }
        RunOutcome shown = *outcome;
        if (pdfs_private && shown.printed) shown.printed->folder.clear();
        std::string line = closing_line(shown);
        if (outcome->failed() || !outcome->output_errors.empty() || !outcome->printed) {
            more.push_back("No se hizo ningún paquete: la impresión no terminó.");
            say(more.back());
            std::printf("%s\n", shown_controls(line).c_str());
            return exit_status(*outcome);
        }
        const PackageResult packages = make_packages(
            {o.package_folder, o.documents_folder, o.mail, o.device.print_folder, o.database, o.company}, *outcome);
        for (const std::string& message : packages.messages) {
            say(message);
            more.push_back(message);
        }
        line += " Paquetes: " + std::to_string(packages.made) + " en " + o.package_folder + ".";
        std::printf("%s\n", shown_controls(line).c_str());
        const ExitStatus run_status = exit_status(*outcome);
        return packages.failed() && (run_status == exit_done || run_status == exit_some_unprinted) ? exit_output_failed
                                                                                                  : run_status;
    }();
    // Standard output first: a box that waits for the person does not hold back the closing line.
    std::fflush(stdout);
    if (const auto report = window_report(*outcome, KRX.USUARIO.view(), KRX.APLICACION.view(), more)) tell(*report);
    return status;
}

int run_command(int argc, char** argv) {
    auto options = parse_options(argc, argv);
    if (!options) return fail(options.error().message + " Use vta51 --help.");
    Options& o = *options;
    say_messages_on_stderr(o.quiet);
    switch (o.command) {
        case Command::help:
            std::fputs(usage(o.help_for).c_str(), stdout);
            return exit_done;
        case Command::version:
            std::fputs(version_text().c_str(), stdout);
            return exit_done;
        case Command::create_database:
            if (auto created = create_company_database(o.target); !created) return fail(created.error().message);
            std::printf("Base de datos de empresa creada: %s\n", db::printable_source(o.target).c_str());
            return 0;
        case Command::demo: {
            if (o.device.tmpfile.empty()) {
                const std::string base = (std::filesystem::path(o.target) / "factura").string();
                if (auto ok = output_name_ok(base); !ok) return fail(ok.error().message);
                o.device.tmpfile = utf8_to_cp1252(base);
            }
            if (!resolve_user(o)) return fail(kNoAccountName);
            if (auto created = create_demo_company(o.target, o.database, o.user); !created)
                return fail(created.error().message);
            if (o.database.empty()) o.database = (std::filesystem::path(o.target) / "empresa.db").string();
            o.all_invoices = true;
            if (!o.destination_given) {
                o.device.destino = destination_name(Destination::metafile);
                o.destination_given = true;
            }
            return print(o);
        }
        case Command::print:
            return print(o);
        case Command::import: {
            const ImportOutcome imported = import_table(o.database, o.table, o.target);
            for (const std::string& line : imported.errors) say(line);
            if (!imported.errors.empty()) {
                say("No se importó ninguna fila.");
                return exit_usage;
            }
            std::printf("Filas importadas en la tabla %s: %d.\n", imported.table.c_str(), imported.rows);
            return exit_done;
        }
    }
    return exit_usage;
}

}  // namespace

int main(int argc, char** argv) {
    install_interrupt_handlers();
    // A reader that goes away (`| head`) makes a write fail with EPIPE, told as
    // any failed write, instead of ending the run before its clean-up.
    std::signal(SIGPIPE, SIG_IGN);
    int status = run_command(argc, argv);
    // The last line is how the person learns what was produced: a standard
    // output that does not take it is a failure, not a success.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        say(system_error("No se pudo escribir el resumen en la salida estándar", "", errno).message);
        if (status == exit_done || status == exit_some_unprinted) status = exit_output_failed;
    }
    return status;
}
