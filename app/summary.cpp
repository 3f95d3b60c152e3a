#include "app/summary.h"

#include <cstdio>

#include "host/globals.h"
#include "host/run_summary.h"
#include "platform/encoding.h"
#include "platform/printer.h"
#include "platform/text.h"

namespace vta {

namespace {

// The host names the copies as the module does: base, three digits, ".wmf".
std::string copy_name(int ordinal) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%03d", ordinal);
    return cp1252_to_utf8(KRX.TMPFILE.clip()) + digits + ".wmf";
}

// Where the printer settings sent the pages: print files, or a queue.
std::string printed_where() {
    PrinterSettings& printer = printer_settings();
    if (!printer.print_to_file()) return " Enviado a la impresora " + cp1252_to_utf8(printer.current_printer()) + ".";
    std::string where;
    if (const std::string file = printer.print_file_name(); !file.empty())
        where += " Impreso en el archivo " + cp1252_to_utf8(file) + ".";
    if (const std::string folder = printer.print_folder(); !folder.empty())
        where += " Un PDF por factura en " + cp1252_to_utf8(folder) + ".";
    return where;
}

}  // namespace

std::string summary() {
    const RunSummary& s = run_summary();
    std::string line = "Facturas impresas: " + std::to_string(s.invoices) + "; páginas: " + std::to_string(s.pages) + ".";
    const std::string base = cp1252_to_utf8(KRX.TMPFILE.clip());
    const bool metafile = equals_padded_nocase(KRX.DESTINO.view(), "MetaFile");
    if (metafile) {
        if (s.exported > 0)
            line += " Páginas exportadas: " + copy_name(1) +
                    (s.exported > 1 ? " a " + copy_name(s.exported) : "") + ", lista " +
                    base + ".wkr.";
        else
            line += " No se exportó ninguna página.";
    } else if (equals_padded_nocase(KRX.DESTINO.view(), "Archivo")) {
        line += " Archivo " + base + ".krt creado vacío.";
    }
    if (s.print_failed)
        line += " No se pudo imprimir (vea el mensaje anterior).";
    else if (s.printed)
        line += printed_where();
    else if (!metafile)
        line += " No se imprimió (la vista previa no pidió imprimir).";
    return line;
}

}  // namespace vta
