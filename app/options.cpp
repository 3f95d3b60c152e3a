// SPDX-License-Identifier: Apache-2.0
#include "app/options.h"

#include <getopt.h>
#include <pwd.h>
#include <unistd.h>

#include <array>
#include <charconv>
#include <cstdlib>
#include <string_view>

#include "app/import.h"
#include "app/output_names.h"
#include "app/selection.h"
#include "app/summary.h"
#include "host/destination.h"
#include "platform/base/encoding.h"
#include "platform/base/text.h"

namespace vta {

namespace {

constexpr std::string_view kCommands =
    "Comandos:\n"
    "  vta51 imprimir [opciones] [CNSFCT ...]   imprime las facturas indicadas\n"
    "  vta51 crear-bd ARCHIVO                   crea una base de datos de empresa vacía\n"
    "  vta51 demo DIRECTORIO [opciones]         crea la empresa de demostración y la imprime\n"
    "                                           (en DIRECTORIO/empresa.db, o en la base vacía de --bd)\n"
    "  vta51 importar --bd BASE TABLA ARCHIVO   añade a TABLA las filas de un archivo CSV\n";

constexpr std::string_view kPrintOptions =
    "Opciones de impresión (imprimir y demo):\n"
    "  --bd ARCHIVO                base de datos de la empresa (SQLite o URI postgresql://)\n"
    "  --compania CIA              código de la compañía (por omisión 01)\n"
    "  --usuario U                 usuario (por omisión el nombre de la cuenta)\n"
    "  --aplicacion A              aplicación (por omisión VTA)\n"
    "  --tipo-aplicacion T         1: naturaleza del ítem; otro valor: naturaleza del maestro\n"
    "  --todas                     imprime todas las facturas de la base de datos\n"
    "  --destino D                 Pantalla, Disco, Archivo o MetaFile (por omisión Pantalla)\n"
    "  --archivo BASE              base de los nombres de archivo de salida (60 caracteres a lo sumo)\n"
    "  --pdf ARCHIVO               imprime en un archivo PDF (la vista previa responde \"imprimir\")\n"
    "  --pdf-por-factura DIR       un PDF por factura en DIR, con el número de la factura por nombre\n"
    "  --pdf-a                     los PDF en formato PDF/A-1b, para archivo\n"
    "  --paquete DIR               el ZIP de cada factura electrónica para su comprador en DIR: su\n"
    "                              AttachedDocument de --documentos y su PDF/A, comprobados\n"
    "  --documentos DIR            la carpeta de los AttachedDocument del proveedor (con --paquete)\n"
    "  --correo                    además un mensaje .eml por factura con su ZIP (con --paquete)\n"
    "  --impresora NOMBRE          imprime en esa cola (CUPS); sin ella, --imprimir usa la predeterminada\n"
    "  --copias N                  número de copias\n"
    "  --impresora-generica NOMBRE\n"
    "                              impresora genérica para Disco\n"
    "  --fuente CARA,PUNTOS[,COLOR[,ESTILO]]  fuente para todo el formulario\n"
    "  --horizontal                papel horizontal\n"
    "  --imprimir                  la vista previa responde \"imprimir\"\n"
    "  --ventanas                  con ventanas (por omisión, cuando hay pantalla)\n"
    "  --sin-ventanas              sin ventanas: los textos van a la salida de errores\n"
    "  -q, --silencioso            en la salida de errores solo los mensajes y los errores\n"
    "                              (ni títulos de ventana ni textos de progreso)\n";

constexpr std::string_view kGeneralOptions =
    "Opciones generales:\n"
    "  -h, --help                  muestra esta ayuda (tras un comando, la de ese comando)\n"
    "  --version                   muestra la versión\n"
    "Las opciones van antes o después de los argumentos; \"--\" termina las opciones.\n"
    "Una opción con valor se escribe --opcion VALOR o --opcion=VALOR.\n";

constexpr std::string_view kEnvironment =
    "Entorno:\n"
    "  PRINTER      impresora predeterminada cuando no se indica --impresora\n"
    "  CUPS_SERVER  servidor de impresión (por omisión el de la máquina)\n"
    "  PGPASSWORD   contraseña de PostgreSQL cuando la URI de --bd no la trae\n"
    "               (también ~/.pgpass); nunca se muestra\n"
    "  DISPLAY      pantalla de las ventanas; sin ella los textos van a la salida de errores\n"
    "  TMPDIR       carpeta de las páginas de cada impresión\n";

// A destination the module does not tell apart would print to no file the person named.
bool valid_destination(std::string_view d) { return destination_of(d) != Destination::other; }

std::string destination_list() {
    std::string list;
    for (const Destination d : kDestinations) list.append(list.empty() ? "" : ", ").append(destination_name(d));
    return list;
}

bool to_int(std::string_view s, int& out) {
    const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc{} && r.ptr == s.data() + s.size();
}

bool parse_font(std::string_view font_text, DeviceAnswers& d) {
    std::string_view parts[4];
    int n = 0;
    while (n < 4) {
        const auto comma = font_text.find(',');
        parts[n++] = font_text.substr(0, comma);
        if (comma == std::string_view::npos) break;
        font_text.remove_prefix(comma + 1);
        if (n == 4) return false;
    }
    if (n < 2 || parts[0].empty() || !to_int(parts[1], d.fontsize) || d.fontsize <= 0) return false;
    if (n > 2 && !to_int(parts[2], d.fontcolor)) return false;
    if (n > 3 && !to_int(parts[3], d.fontstyle)) return false;
    d.typeface = utf8_to_cp1252(parts[0]);
    d.slcfont = true;
    return true;
}

enum Code : int {
    kHelp = 'h',
    kVersion = 256,
    kDatabase, kCompany, kUser, kApplication, kApplicationType, kAll, kDestination, kBase, kPdf,
    kPdfPerInvoice, kPdfA, kPackage, kDocuments, kMail, kPrinter, kCopies, kGenericPrinter, kFont, kLandscape, kPrint,
    kWindows, kNoWindows,
    kQuiet = 'q',
};

constexpr option kLongOptions[] = {
    {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersion},
    {"bd", required_argument, nullptr, kDatabase},
    {"compania", required_argument, nullptr, kCompany},
    {"usuario", required_argument, nullptr, kUser},
    {"aplicacion", required_argument, nullptr, kApplication},
    {"tipo-aplicacion", required_argument, nullptr, kApplicationType},
    {"todas", no_argument, nullptr, kAll},
    {"destino", required_argument, nullptr, kDestination},
    {"archivo", required_argument, nullptr, kBase},
    {"pdf", required_argument, nullptr, kPdf},
    {"pdf-por-factura", required_argument, nullptr, kPdfPerInvoice},
    {"pdf-a", no_argument, nullptr, kPdfA},
    {"paquete", required_argument, nullptr, kPackage},
    {"documentos", required_argument, nullptr, kDocuments},
    {"correo", no_argument, nullptr, kMail},
    {"impresora", required_argument, nullptr, kPrinter},
    {"copias", required_argument, nullptr, kCopies},
    {"impresora-generica", required_argument, nullptr, kGenericPrinter},
    {"fuente", required_argument, nullptr, kFont},
    {"horizontal", no_argument, nullptr, kLandscape},
    {"imprimir", no_argument, nullptr, kPrint},
    {"ventanas", no_argument, nullptr, kWindows},
    {"sin-ventanas", no_argument, nullptr, kNoWindows},
    {"silencioso", no_argument, nullptr, kQuiet},
    {nullptr, 0, nullptr, 0},
};

std::string option_name(int code) {
    if (code == kHelp) return "--help";
    if (code == kQuiet) return "--silencioso";
    for (const option& o : kLongOptions)
        if (o.name && o.val == code) return std::string("--") + o.name;
    return "-" + std::string(1, static_cast<char>(code));
}

// An unknown option, or the start of more than one.
std::string unknown_option(const std::string& given) {
    std::string matches;
    if (!given.starts_with("--")) return "Opción desconocida: " + given + ".";
    const std::string_view prefix = std::string_view(given).substr(2);
    for (const option& o : kLongOptions)
        if (o.name && std::string_view(o.name).starts_with(prefix))
            matches.append(matches.empty() ? "" : ", ").append("--").append(o.name);
    if (matches.find(',') != std::string::npos)
        return "Opción ambigua: " + given + " (" + matches + ").";
    return "Opción desconocida: " + given + ".";
}

struct Given {
    int code;
    std::string value;
};

// Applies one print option; an error for a value that is not valid.
Result<void> apply(const Given& g, Options& o) {
    const std::string& v = g.value;
    const auto nonempty = [&]() -> Result<void> {
        if (!v.empty()) return {};
        return Error{"El valor de " + option_name(g.code) + " está vacío.", {}};
    };
    switch (g.code) {
        case kDatabase: o.database = v; break;
        case kCompany: o.company = utf8_to_cp1252(v); break;
        case kUser: o.user = utf8_to_cp1252(v); break;
        case kApplication: o.application = utf8_to_cp1252(v); break;
        case kApplicationType: o.application_type = utf8_to_cp1252(v); break;
        case kAll: o.all_invoices = true; break;
        case kDestination:
            if (!valid_destination(v))
                return Error{"Destino no válido: " + v + ". Los destinos son " + destination_list() +
                                 " (Disco se escribe así, con mayúscula inicial).",
                             {}};
            o.device.destino = utf8_to_cp1252(v);
            o.destination_given = true;
            break;
        case kBase:
            if (auto ok = output_name_ok(v); !ok) return ok;
            o.device.tmpfile = utf8_to_cp1252(v);
            break;
        case kPdf:
            if (auto given = nonempty(); !given) return given;
            if (auto ok = output_name_ok(v); !ok) return ok;
            o.device.print_file = utf8_to_cp1252(v);
            o.destination_given = true;
            o.print_from_preview = true;
            break;
        case kPdfPerInvoice:
            if (auto given = nonempty(); !given) return given;
            if (auto ok = output_name_ok(v); !ok) return ok;
            o.device.print_folder = utf8_to_cp1252(v);
            o.destination_given = true;
            o.print_from_preview = true;
            break;
        case kPdfA: o.device.pdf_a = true; break;
        case kPackage:
            if (auto given = nonempty(); !given) return given;
            if (auto ok = output_name_ok(v); !ok) return ok;
            o.package_folder = v;
            o.device.pdf_a = true;
            o.destination_given = true;
            o.print_from_preview = true;
            break;
        case kDocuments:
            if (auto given = nonempty(); !given) return given;
            o.documents_folder = v;
            break;
        case kMail: o.mail = true; break;
        case kPrinter:
            // Naming a printer asks to print on it: the preview answers "print".
            if (auto given = nonempty(); !given) return given;
            o.device.printer = utf8_to_cp1252(v);
            o.destination_given = true;
            o.print_from_preview = true;
            break;
        case kCopies:
            if (!to_int(v, o.device.copias) || o.device.copias < 1 || o.device.copias > 999)
                return Error{"Número de copias no válido: " + v + ".", {}};
            break;
        case kGenericPrinter: o.device.genprint = utf8_to_cp1252(v); break;
        case kFont:
            if (!parse_font(v, o.device))
                return Error{"Fuente no válida (CARA,PUNTOS[,COLOR[,ESTILO]]): " + v + ".", {}};
            break;
        case kLandscape: o.device.landscape = true; break;
        case kPrint: o.print_from_preview = true; break;
        case kWindows: o.windows = true; break;
        case kNoWindows: o.windows = false; break;
        case kQuiet: o.quiet = true; break;
    }
    return {};
}

std::optional<Command> command_named(std::string_view name) {
    if (name == "imprimir") return Command::print;
    if (name == "crear-bd") return Command::create_database;
    if (name == "demo") return Command::demo;
    if (name == "importar") return Command::import;
    if (name == "ayuda") return Command::help;
    return std::nullopt;
}

}  // namespace

std::string usage(Command topic) {
    std::string text;
    switch (topic) {
        case Command::print:
            text.append("Uso: vta51 imprimir [opciones] [CNSFCT ...]\n"
                        "Imprime las facturas de venta de consecutivo CNSFCT (o todas, con --todas).\n\n")
                .append(kPrintOptions).append("\n").append(kGeneralOptions).append(kExitStatuses);
            break;
        case Command::demo:
            text.append("Uso: vta51 demo DIRECTORIO [opciones]\n"
                        "Crea la empresa de demostración en DIRECTORIO/empresa.db, que no debe existir aún (o en la\n"
                        "base vacía de --bd), con el derecho de la cuenta que la ejecuta y el de --usuario,\n"
                        "e imprime todas sus facturas; sin --destino exporta las páginas a DIRECTORIO/factura001.wmf …\n\n")
                .append(kPrintOptions).append("\n").append(kGeneralOptions);
            break;
        case Command::import:
            text.append("Uso: vta51 importar --bd BASE TABLA ARCHIVO.csv\n"
                        "Añade a la tabla TABLA de la base de datos BASE (SQLite o URI postgresql://) las filas\n"
                        "de un archivo CSV: UTF-8, una primera línea con los nombres de las columnas, el\n"
                        "separador (; o ,) el de esa línea, números con punto decimal y sin separador de miles,\n"
                        "fechas AAAA-MM-DD. Todo el archivo se comprueba antes de escribir (cada falta con su\n"
                        "línea) y las filas se guardan todas juntas o ninguna. Las tablas: ")
                .append(importable_tables())
                .append(".\nSus columnas, con su tipo y su ancho, se describen en datos.md.\n\n")
                .append(kGeneralOptions);
            break;
        case Command::create_database:
            text.append("Uso: vta51 crear-bd ARCHIVO\n"
                        "Crea una base de datos de empresa vacía: un archivo SQLite nuevo, o las tablas\n"
                        "en una base de PostgreSQL vacía (ARCHIVO es entonces una URI postgresql://).\n\n")
                .append(kGeneralOptions);
            break;
        case Command::help:
        case Command::version:
            text.append("Uso: vta51 COMANDO [opciones] [argumentos]\n"
                        "Imprime facturas de venta de empresas colombianas: cada página se guarda como\n"
                        "metarchivo (WMF) y va a la vista previa, a la impresora, a un PDF o a archivos.\n\n")
                .append(kCommands).append("\n").append(kPrintOptions).append("\n").append(kGeneralOptions)
                .append("\n").append(kEnvironment).append(kExitStatuses);
            break;
    }
    return text;
}

std::string version_text() {
    return "vta51 " VTA51_VERSION "\n"
           "Impresión de facturas de venta (procedimiento VTA51 y su anfitrión).\n";
}

std::optional<std::string> account_name() {
    // The account itself, not $USER, which any caller may set to another name.
    const passwd* account = ::getpwuid(::geteuid());
    if (!account || !account->pw_name || !*account->pw_name) return std::nullopt;
    return std::string(account->pw_name);
}

Result<Options> parse_options(int argc, char** argv) {
    // getopt_long reorders what it scans; the caller's argv stays as it was.
    std::vector<char*> args(argv, argv + argc);
    args.push_back(nullptr);
    bool help = false, version = false;
    std::vector<Given> given;
    ::opterr = 0;
    ::optind = 0;  // a fresh scan, also when called more than once
    for (int code; (code = ::getopt_long(argc, args.data(), ":hq", kLongOptions, nullptr)) != -1;) {
        const std::string arg = args[static_cast<std::size_t>(::optind) - 1];
        if (code == ':') return Error{"Falta el valor de " + option_name(::optopt) + ".", {}};
        if (code == '?') {
            if (::optopt == kHelp || ::optopt == kQuiet || ::optopt >= kVersion)
                return Error{"La opción " + option_name(::optopt) + " no lleva valor.", {}};
            if (::optopt != 0)
                return Error{"Opción desconocida: -" + std::string(1, static_cast<char>(::optopt)) + ".", {}};
            return Error{unknown_option(arg.substr(0, arg.find('='))), {}};
        }
        if (code == kHelp) help = true;
        else if (code == kVersion) version = true;
        else given.push_back({code, ::optarg ? ::optarg : ""});
    }
    const std::vector<std::string_view> operands(args.begin() + ::optind, args.begin() + argc);

    Options o;
    const std::optional<Command> command =
        operands.empty() ? std::optional<Command>(Command::help) : command_named(operands[0]);
    if (help || version) {
        o.command = version && !help ? Command::version : Command::help;
        o.help_for = command.value_or(Command::help);
        return o;
    }
    if (operands.empty()) return Error{"Falta el comando.", {}};
    if (!command) return Error{"Comando desconocido: " + std::string(operands[0]) + ".", {}};
    o.command = *command;
    if (o.command == Command::help) return o;

    std::size_t next = 1;
    if (o.command == Command::import) {
        if (operands.size() != 3)
            return Error{operands.size() < 3 ? "Faltan la tabla y el archivo CSV."
                                             : "Sobran argumentos: " + std::string(operands[3]) + ".",
                         {}};
        o.table = operands[1];
        o.target = operands[2];
        for (const Given& g : given)
            if (g.code != kDatabase) return Error{"importar no admite la opción " + option_name(g.code) + ".", {}};
        for (const Given& g : given) o.database = g.value;
        if (o.database.empty()) return Error{"Falta la base de datos (--bd BASE).", {}};
        return o;
    }
    if (o.command == Command::create_database || o.command == Command::demo) {
        if (operands.size() < 2)
            return Error{o.command == Command::demo ? "Falta el directorio." : "Falta el archivo.", {}};
        o.target = operands[1];
        next = 2;
        if (o.command == Command::create_database && !given.empty())
            return Error{"crear-bd no admite la opción " + option_name(given.front().code) + ".", {}};
    }
    for (; next < operands.size(); ++next) {
        if (o.command != Command::print) return Error{"Sobran argumentos: " + std::string(operands[next]) + ".", {}};
        auto queued = queued_consecutive(operands[next]);
        if (!queued) return queued.error();
        o.consecutives.push_back(*std::move(queued));
    }
    for (const Given& g : given)
        if (auto applied = apply(g, o); !applied) return applied.error();
    // Disco names the print file after --archivo, which would leave --pdf unwritten.
    if (!o.device.print_file.empty() && destination_of(o.device.destino) == Destination::disk)
        return Error{"--pdf y el destino Disco nombran cada uno un archivo de impresión: indique solo uno.", {}};
    if (o.package_folder.empty() && (!o.documents_folder.empty() || o.mail))
        return Error{std::string(o.mail ? "--correo" : "--documentos") + " va con --paquete DIR.", {}};
    if (!o.package_folder.empty() && o.documents_folder.empty())
        return Error{"--paquete necesita la carpeta de los AttachedDocument: --documentos DIR.", {}};
    if (o.all_invoices && !o.consecutives.empty())
        return Error{"--todas ya selecciona todas las facturas: no indique además consecutivos.", {}};
    return o;
}

}  // namespace vta
