// SPDX-License-Identifier: Apache-2.0
#include "host/outcome_text.h"

#include "platform/base/encoding.h"
#include "platform/base/text.h"

namespace vta {

namespace {

// A sentence that follows a colon begins in lower case ("El valor" -> "el valor").
std::string continued_sentence(std::string sentence) {
    if (!sentence.empty() && sentence[0] >= 'A' && sentence[0] <= 'Z') sentence[0] = static_cast<char>(sentence[0] + 32);
    return sentence;
}

}  // namespace

std::string unprinted_text(const UnprintedInvoice& u) {
    const std::string c = cp1252_to_utf8(u.consecutive);
    switch (u.reason) {
        case Unprinted::not_found: return "No existe la factura " + c + ".";
        case Unprinted::customer_missing: return "La factura " + c + " no se imprimió: tercero no encontrado.";
        case Unprinted::data_fault: return "La factura " + c + " no se imprimió: " + continued_sentence(u.error.message);
    }
    return {};
}

std::string failure_text(const RunFailure& f) {
    if (f.consecutive.empty()) return f.error.message;
    return "La impresión se detuvo en la factura " + cp1252_to_utf8(f.consecutive) + ": " + f.error.message;
}

std::string stop_text(Stop stopped, std::string_view user, std::string_view application) {
    switch (stopped) {
        case Stop::none: return {};
        case Stop::right_refused:
            return "El usuario " + cp1252_to_utf8(clip(user)) + " no tiene derecho al proceso VTA51 de la aplicación " +
                   cp1252_to_utf8(clip(application)) + ".";
        case Stop::device_dialog_not_completed: return "No se completó el diálogo de salida; no se imprimió nada.";
    }
    return {};
}

RunEnd run_end(const RunOutcome& o) {
    if (o.interrupted_by != 0) return RunEnd::interrupted;
    if (o.stopped != Stop::none) return RunEnd::stopped;
    if (o.failed()) return RunEnd::failed;
    if (!o.output_errors.empty()) return RunEnd::output_failed;
    if (!o.unprinted.empty() || o.invoices_printed == 0) return RunEnd::some_unprinted;
    return RunEnd::done;
}

std::vector<std::string> outcome_sentences(const RunOutcome& outcome, std::string_view user,
                                           std::string_view application) {
    std::vector<std::string> lines;
    if (outcome.stopped != Stop::none) lines.push_back(stop_text(outcome.stopped, user, application));
    for (const UnprintedInvoice& u : outcome.unprinted) lines.push_back(unprinted_text(u));
    if (outcome.failure) lines.push_back(failure_text(*outcome.failure));
    for (const Error& e : outcome.output_errors) lines.push_back(e.message);
    return lines;
}

}  // namespace vta
