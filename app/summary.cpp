#include "app/summary.h"

#include <cstdio>
#include <filesystem>

#include "host/globals.h"
#include "host/run_summary.h"
#include "platform/encoding.h"
#include "platform/text.h"

namespace vta {

namespace {

// The host names the copies as the module does: base, three digits, ".wmf".
std::string copy_name(int ordinal) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%03d", ordinal);
    return cp1252_to_utf8(KRX.TMPFILE.clip()) + digits + ".wmf";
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
        line += KRX.DESTINO == "Disco" && std::filesystem::exists(os_path(KRX.TMPFILE.clip()))
                    ? " Impreso en el archivo " + base + "."
                    : " Enviado a la impresora.";
    else if (!metafile)
        line += " No se imprimió (la vista previa no pidió imprimir).";
    return line;
}

}  // namespace vta
