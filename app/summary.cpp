// SPDX-License-Identifier: Apache-2.0
#include "app/summary.h"

#include "host/outcome_text.h"

#include "platform/base/encoding.h"

namespace vta {

const char* const kExitStatuses =
    "\n"
    "Estado de salida:\n"
    "  0  se produjo todo lo pedido\n"
    "  1  opciones, base de datos, compañía o carpeta de salida no válidas; no se imprimió nada\n"
    "  2  el usuario no tiene derecho al proceso o no se completó el diálogo de salida\n"
    "  3  la impresión falló (la base de datos o la máquina: una lectura, una tabla, una página que no se pudo\n"
    "     guardar); no se produjo salida\n"
    "  4  la impresión terminó pero falló su salida: impresora, PDF, exportación, archivo o el resumen en la salida estándar\n"
    "  5  la salida está completa, pero alguna factura pedida no se imprimió (no existe, su tercero no existe o sus\n"
    "     datos tienen un valor que su campo no admite: se dejó fuera y el lote siguió), o no se pidió ninguna\n"
    "  128 + señal  SIGINT (130), SIGTERM (143) o SIGHUP (129) detuvo la impresión; la salida anterior queda como estaba\n"
    "     (una segunda señal deja terminar la limpieza; una tercera termina el proceso al instante)\n";

namespace {

// The terminal's closing line, or the same account for the window, where
// "printed" would read as printed on paper.
std::string summary_line(const RunOutcome& o, bool window) {
    std::string pages = std::to_string(o.pages_composed);
    if (o.pages_not_stored > 0) pages += " (" + std::to_string(o.pages_not_stored) + " sin guardar)";
    if (o.failed())
        return "La impresión falló: facturas compuestas: " + std::to_string(o.invoices_printed) + "; páginas: " + pages +
               ". No se exportó ni se imprimió nada.";
    std::string line = (window ? "Facturas compuestas: " : "Facturas impresas: ") + std::to_string(o.invoices_printed);
    if (!o.unprinted.empty()) line += "; sin imprimir: " + std::to_string(o.unprinted.size());
    line += "; páginas: " + pages + ".";
    if (!o.exported.empty()) {
        line += " Páginas exportadas: " + cp1252_to_utf8(o.exported.first);
        if (o.exported.count > 1) line += " a " + cp1252_to_utf8(o.exported.last);
        line += o.export_list.empty() ? ", sin lista." : ", lista " + cp1252_to_utf8(o.export_list) + ".";
    }
    if (!o.plain_file.empty()) line += " Archivo " + cp1252_to_utf8(o.plain_file) + " creado vacío.";
    if (o.printed) {
        const std::string target = cp1252_to_utf8(o.printed->name);
        if (!o.printed->to_file) line += " Enviado a la impresora " + target + ".";
        if (o.printed->to_file && !target.empty()) line += " Impreso en el archivo " + target + ".";
        if (!o.printed->folder.empty()) line += " Un PDF por factura en " + cp1252_to_utf8(o.printed->folder) + ".";
    } else if (!o.print_asked && o.exported.empty() && o.pages_composed > 0) {
        line += " No se imprimió (la vista previa no pidió imprimir).";
    }
    if (o.output_errors.empty()) return line;
    if (!window) return line + " Salida incompleta (vea los mensajes anteriores).";
    return line + (o.print_asked && !o.printed ? " No se imprimió nada." : " Salida incompleta.");
}

}  // namespace

std::string closing_line(const RunOutcome& o) { return summary_line(o, false); }

std::optional<WindowReport> window_report(const RunOutcome& o, std::string_view user, std::string_view application,
                                          const std::vector<std::string>& more) {
    if (o.interrupted_by != 0 || o.stopped == Stop::device_dialog_not_completed) return std::nullopt;
    if (o.stopped != Stop::none) return window_report(stop_text(o.stopped, user, application));
    std::vector<std::string> messages = outcome_sentences(o, user, application);
    messages.insert(messages.end(), more.begin(), more.end());
    if (messages.empty()) return std::nullopt;
    // A box stays readable on a small screen; a batch may leave out hundreds.
    constexpr std::size_t kShown = 10;
    WindowReport report;
    if (o.failed())
        report.text = "La impresión falló.";
    else if (!o.output_errors.empty() || !more.empty())
        report.text = "La impresión terminó, pero su salida falló.";
    else
        report.text = o.unprinted.size() == 1 ? "Una factura no se imprimió." : "Algunas facturas no se imprimieron.";
    report.text += "\n";
    // The database's texts show their control characters as text, as on the terminal.
    for (std::size_t i = 0; i < messages.size() && i < kShown; ++i) report.text += "\n" + shown_controls(messages[i]);
    if (messages.size() > kShown) {
        report.text += "\n… y " + std::to_string(messages.size() - kShown) + " más (vea los detalles).";
        for (const std::string& m : messages) report.details += shown_controls(m) + "\n";
        report.details.pop_back();
    }
    report.text += "\n\n" + shown_controls(summary_line(o, true));
    return report;
}

WindowReport window_report(const std::string& refusal) { return {refusal + "\n\nNo se imprimió nada.", {}}; }

ExitStatus exit_status(const RunOutcome& o) {
    switch (run_end(o)) {
        case RunEnd::interrupted: return static_cast<ExitStatus>(exit_interrupted + o.interrupted_by);
        case RunEnd::stopped: return exit_not_run;
        case RunEnd::failed: return exit_run_failed;
        case RunEnd::output_failed: return exit_output_failed;
        case RunEnd::not_run:
        case RunEnd::some_unprinted: return exit_some_unprinted;
        case RunEnd::done: return exit_done;
    }
    return exit_run_failed;
}

}  // namespace vta
