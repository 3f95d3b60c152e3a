#include "app/options.h"
#include "app/output_names.h"

#include <charconv>
#include <cstdlib>
#include <unistd.h>
#include <string_view>

#include "platform/encoding.h"

namespace vta {

const char* const kUsage =
    "Uso:\n"
    "  vta51 imprimir [opciones] [CNSFCT ...]   imprime las facturas indicadas\n"
    "  vta51 crear-bd ARCHIVO                   crea una base de datos de empresa vacía\n"
    "  vta51 demo DIRECTORIO [opciones]         crea la empresa de demostración y la imprime\n"
    "                                           (en DIRECTORIO/empresa.db, o en la base vacía de --bd)\n"
    "  vta51 --help                             muestra esta ayuda\n"
    "\n"
    "Opciones de impresión:\n"
    "  --bd ARCHIVO                base de datos de la empresa (SQLite o URI postgresql://)\n"
    "  --compania CIA              código de la compañía (por omisión 01)\n"
    "  --usuario U                 usuario (por omisión el usuario de la sesión)\n"
    "  --aplicacion A              aplicación (por omisión VTA)\n"
    "  --tipo-aplicacion T         1: naturaleza del ítem; otro valor: naturaleza del maestro\n"
    "  --todas                     imprime todas las facturas de la base de datos\n"
    "  --destino D                 Pantalla, Disco, Archivo o MetaFile (por omisión Pantalla)\n"
    "  --archivo BASE              base de los nombres de archivo de salida\n"
    "  --pdf ARCHIVO               imprime en un archivo PDF (Disco, imprimiendo desde la vista previa)\n"
    "  --copias N                  número de copias\n"
    "  --impresora-generica NOMBRE impresora genérica para Disco\n"
    "  --fuente CARA,PUNTOS[,COLOR[,ESTILO]]  fuente para todo el formulario\n"
    "  --horizontal                papel horizontal\n"
    "  --imprimir                  la vista previa responde \"imprimir\"\n"
    "  --ventanas | --sin-ventanas con o sin ventanas (por omisión: ventanas si hay pantalla)\n";

std::string login_name() {
    if (const char* u = std::getenv("USER"); u && *u) return u;
    if (const char* l = ::getlogin(); l && *l) return l;
    return "admin";
}

namespace {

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

}  // namespace

std::optional<Options> parse_options(int argc, char** argv, std::string& error) {
    Options o;
    if (argc < 2) { error = "Falta el comando."; return std::nullopt; }
    const std::string_view command = argv[1];
    int i = 2;
    if (command == "--help" || command == "-h" || command == "ayuda") return o;
    if (command == "imprimir") {
        o.command = Command::print;
    } else if (command == "crear-bd" || command == "demo") {
        o.command = command == "demo" ? Command::demo : Command::create_database;
        if (argc < 3) { error = "Falta el " + std::string(command == "demo" ? "directorio" : "archivo") + "."; return std::nullopt; }
        o.target = argv[2];
        i = 3;
        if (o.command == Command::create_database && argc > 3) { error = "Sobran argumentos."; return std::nullopt; }
    } else {
        error = "Comando desconocido: " + std::string(command) + ".";
        return std::nullopt;
    }

    for (; i < argc; ++i) {
        const std::string_view a = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) { error = "Falta el valor de " + std::string(a) + "."; return false; }
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--help") { o.command = Command::help; return o; }
        else if (a == "--bd") { if (!value(o.database)) return std::nullopt; }
        else if (a == "--compania") { if (!value(v)) return std::nullopt; o.company = utf8_to_cp1252(v); }
        else if (a == "--usuario") { if (!value(v)) return std::nullopt; o.user = utf8_to_cp1252(v); }
        else if (a == "--aplicacion") { if (!value(v)) return std::nullopt; o.application = utf8_to_cp1252(v); }
        else if (a == "--tipo-aplicacion") { if (!value(v)) return std::nullopt; o.application_type = utf8_to_cp1252(v); }
        else if (a == "--destino") { if (!value(v)) return std::nullopt; o.device.destino = utf8_to_cp1252(v); o.destination_given = true; }
        else if (a == "--archivo") { if (!value(v) || !output_name_ok(v, error)) return std::nullopt; o.device.tmpfile = utf8_to_cp1252(v); }
        else if (a == "--pdf") {
            if (!value(v) || !output_name_ok(v, error)) return std::nullopt;
            o.device.destino = "Disco";
            o.device.tmpfile = utf8_to_cp1252(v);
            o.destination_given = true;
            o.print_from_preview = true;
        }
        else if (a == "--copias") {
            if (!value(v)) return std::nullopt;
            if (!to_int(v, o.device.copias) || o.device.copias < 1 || o.device.copias > 999) {
                error = "Número de copias no válido: " + v + ".";
                return std::nullopt;
            }
        }
        else if (a == "--impresora-generica") { if (!value(v)) return std::nullopt; o.device.genprint = utf8_to_cp1252(v); }
        else if (a == "--fuente") {
            if (!value(v)) return std::nullopt;
            if (!parse_font(v, o.device)) { error = "Fuente no válida (CARA,PUNTOS[,COLOR[,ESTILO]]): " + v + "."; return std::nullopt; }
        }
        else if (a == "--horizontal") o.device.landscape = true;
        else if (a == "--imprimir") o.print_from_preview = true;
        else if (a == "--ventanas") o.windows = true;
        else if (a == "--sin-ventanas") o.windows = false;
        else if (a == "--todas") o.all_invoices = true;
        else if (!a.empty() && a[0] == '-' && a.size() > 1) { error = "Opción desconocida: " + std::string(a) + "."; return std::nullopt; }
        else if (o.command == Command::print) o.consecutives.push_back(utf8_to_cp1252(a));
        else { error = "Sobran argumentos: " + std::string(a) + "."; return std::nullopt; }
    }
    if (o.all_invoices && !o.consecutives.empty()) {
        error = "--todas ya selecciona todas las facturas: no indique además consecutivos.";
        return std::nullopt;
    }
    return o;
}

}  // namespace vta
