#include "app/summary.h"

#include <cstdio>
#include <filesystem>

#include "host/run_summary.h"
#include "platform/encoding.h"
#include "platform/text.h"

namespace vta {

namespace {

std::string copy_name(const std::string& base, int n) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%03d", n);
    return base + digits + ".wmf";
}

}  // namespace

RunWatch start_watch(const Options& o) {
    run_summary() = RunSummary{};
    return RunWatch{o.device.destino, std::string(clip(o.device.tmpfile))};
}

std::string summary(const RunWatch& w, const Options&) {
    const RunSummary& s = run_summary();
    std::string line = "Facturas impresas: " + std::to_string(s.invoices) + "; páginas: " + std::to_string(s.pages) + ".";
    const std::string base = cp1252_to_utf8(w.base);
    namespace fs = std::filesystem;
    if (equals_padded_nocase(w.destination, "MetaFile")) {
        const std::string list = w.base + ".wkr";
        int copies = 0;
        while (copies < s.pages && fs::exists(os_path(copy_name(w.base, copies + 1)))) ++copies;
        if (copies > 0 && fs::exists(os_path(list)))
            line += " Páginas exportadas: " + cp1252_to_utf8(copy_name(w.base, 1)) +
                    (copies > 1 ? " a " + cp1252_to_utf8(copy_name(w.base, copies)) : "") +
                    ", lista " + cp1252_to_utf8(list) + ".";
        else
            line += " No se exportó ninguna página.";
    } else if (equals_padded_nocase(w.destination, "Archivo")) {
        line += " Archivo " + base + ".krt creado vacío.";
    }
    const bool to_file = equals_padded(w.destination, "Disco");
    if (s.print_failed)
        line += " No se pudo imprimir (vea el mensaje anterior).";
    else if (s.printed)
        line += to_file && fs::exists(os_path(w.base)) ? " Impreso en el archivo " + base + "." : " Enviado a la impresora.";
    else if (!equals_padded_nocase(w.destination, "MetaFile"))
        line += " No se imprimió (la vista previa no pidió imprimir).";
    return line;
}

}  // namespace vta
