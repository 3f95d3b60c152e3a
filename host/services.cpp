// SPDX-License-Identifier: Apache-2.0
#include "host/services.h"

#include <algorithm>
#include <limits>

#include "host/globals.h"
#include "host/host_setup.h"
#include "host/qt_device_dialog.h"
#include "host/run_cache.h"
#include "host/thread_connection.h"
#include "platform/base/encoding.h"
#include "platform/base/text.h"
#include "platform/files/print_job.h"
#include "platform/files/windows.h"

namespace vta {

Result<std::uint8_t> O_VERIFI(std::string_view user, std::string_view application, std::string_view process) {
    const std::string user8 = cp1252_to_utf8(user);
    const std::string application8 = cp1252_to_utf8(clip(application));
    const std::string process8 = cp1252_to_utf8(process);
    const auto failed = [&](const Error& cause) {
        return Error{"No se pudieron leer los permisos del usuario " + user8 + " (proceso " + process8 +
                         " de la aplicación " + application8 + "): " + cause.message,
                     cause.subject};
    };
    renew_thread_connection_outside_run();
    auto statement = thread_statement(Prepared::permission);
    if (!statement) return failed(statement.error());
    auto rows = (*statement)->run({user8, application8, process8});
    if (!rows) return failed(rows.error());
    const Result<bool> row = (*rows)->next();
    (*statement)->finish();
    if (!row) return failed(row.error());
    return static_cast<std::uint8_t>(*row ? 1 : 0);
}

void O_GETDEV() {
    DeviceAnswers answers = thread_device_answers().value_or(host_setup().device);
    if (answers.ask && !window_system().headless()) {
        if (!run_device_dialog(answers)) {
            KRX.PROCESO.clear();
            GLOBALRESPONSE = 2;
            return;
        }
    }
    KRX.DESTINO = answers.destino;
    KRX.TMPFILE = answers.tmpfile;
    KRX.GENPRINT = answers.genprint;
    KRX.NCOPIAS = static_cast<std::int16_t>(std::clamp<int>(answers.copias, std::numeric_limits<std::int16_t>::min(),
                                                             std::numeric_limits<std::int16_t>::max()));
    KRX.SLCFONT = answers.slcfont ? 1 : 0;
    KRX.TYPEFACE = answers.typeface;
    KRX.FONTSIZE = answers.fontsize;
    KRX.FONTCOLOR = answers.fontcolor;
    KRX.FONTSTYLE = answers.fontstyle;
    KRX.LANDSCAPE = answers.landscape ? 1 : 0;
    // The host's own printing choices go straight to the printer settings.
    PrinterSettings& printer = printer_settings();
    if (!answers.printer.empty()) printer.set_current_printer(answers.printer);
    // The print files are this run's request: a run that asks for none prints
    // on the printer, never again into an earlier run's file.
    printer.set_print_to_file(!answers.print_file.empty() || !answers.print_folder.empty());
    printer.set_print_file_name(answers.print_file);
    printer.set_print_folder(answers.print_folder);
    printer.set_pdf_a(answers.pdf_a);
    if (answers.clear_proceso) KRX.PROCESO.clear();
    GLOBALRESPONSE = answers.clear_proceso || answers.not_accepted ? 2 : 1;
}

std::string FNSQLFMT(std::string_view text) {
    // The host's texts end at their zero byte; neither database stores one in a text.
    const std::size_t end = text.find('\0');
    if (end != std::string_view::npos) text = text.substr(0, end);
    std::string literal;
    literal.reserve(text.size() + 2);
    literal += '\'';
    for (char c : text) {
        if (c == '\'') literal += '\'';
        literal += c;
    }
    literal += '\'';
    return literal;
}

Result<std::string> LEERVSV(std::string_view key, std::optional<std::uint8_t>, std::optional<std::string_view>,
                            std::optional<std::string_view>, std::optional<std::string_view> default_value) {
    if (const auto& settings = host_setup().settings) {
        if (std::optional<std::string> value = settings(key)) return *std::move(value);
    }
    std::string value(default_value.value_or(std::string_view{}));
    const std::string company8 = cp1252_to_utf8(GLO.CIAUSR.clip());
    const std::string key8 = cp1252_to_utf8(key);
    const auto failed = [&](const Error& cause) {
        return Error{"No se pudo leer el ajuste " + key8 + " de la compañía " + company8 + ": " + cause.message,
                     cause.subject};
    };
    // A setting read before in the run is answered as it was then; only a read that went through is kept.
    RunCache& cache = run_cache();
    constexpr char kKind = static_cast<char>(Prepared::setting);
    if (const CachedRows* cached = cache.find(kKind, {company8, key8})) return cached->empty() ? value : cached->front();
    auto statement = thread_statement(Prepared::setting);
    if (!statement) return failed(statement.error());
    auto rows = (*statement)->run({company8, key8});
    if (!rows) return failed(rows.error());
    const Result<bool> row = (*rows)->next();
    CachedRows found;
    if (row && *row && !(*rows)->is_null(0)) found.push_back(utf8_to_cp1252((*rows)->text(0)));
    (*statement)->finish();
    if (!row) return failed(row.error());
    if (!found.empty()) value = found.front();
    cache.store(kKind, {company8, key8}, std::move(found));
    return value;
}

}  // namespace vta
