// SPDX-License-Identifier: Apache-2.0
#include "run/run.h"

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "form/progress_window.h"
#include "form/report.h"
#include "host/destination.h"
#include "host/globals.h"
#include "host/page_queue.h"
#include "host/preview.h"
#include "host/run_outcome.h"
#include "host/services.h"
#include "host/tables.h"
#include "invoice/batch.h"
#include "invoice/run_state.h"
#include "platform/base/date.h"
#include "platform/base/encoding.h"
#include "platform/base/expression.h"
#include "platform/files/interrupt.h"
#include "platform/files/leftovers.h"
#include "platform/files/text_file.h"
#include "platform/files/windows.h"
#include "run/bindings.h"
#include "run/company_header.h"
#include "run/destinations.h"

namespace vta {

namespace {

// Lives until its thread ends; later runs on the thread reuse it.
thread_local std::unique_ptr<TextFile> t_plain_file;

// Everything one run allocates; released in the close-and-return step.
struct Run {
    std::int32_t local_response = 0;
    std::int32_t tables_opened = 0;
    std::uint8_t progress_value = 0;
    std::unique_ptr<RunState> state;
    std::unique_ptr<PageImageQueue> pages;
    std::unique_ptr<PrintPreviewClass> preview;
    std::uint8_t preview_result = 1;
    std::int32_t exported_images = 0;
    std::unique_ptr<ProgressWindow> progress;
    // Outlive the report, whose page store's threads make the copies and
    // which hands its pages to the printer.
    std::unique_ptr<PreparedCopies> copies;
    std::unique_ptr<PagePrinter> printer;
    std::unique_ptr<Report> report;
};

constexpr TableId kRelationsOpened[] = {TableId::FCT, TableId::FCTI, TableId::IPF, TableId::RET,
                                        TableId::GCSS, TableId::DTS, TableId::WDUM};
// The closing order differs from the opening order.
constexpr TableId kRelationsClosed[] = {TableId::FCT, TableId::FCTI, TableId::IPF, TableId::GCSS,
                                        TableId::DTS, TableId::RET, TableId::WDUM};

// While a run lives, its process holds its locks in the folders of its temporaries.
struct RunsGoing {
    RunsGoing() { runs_begin(); }
    ~RunsGoing() { runs_end(); }
    RunsGoing(const RunsGoing&) = delete;
    RunsGoing& operator=(const RunsGoing&) = delete;
};

void close_and_return(Run& run) {
    if (run.tables_opened != 0)
        for (TableId t : kRelationsClosed) relation(t).close(0);
    GLOBALRESPONSE = static_cast<std::uint8_t>(run.local_response != 0 ? run.local_response : 2);
    // A signal counts when it cut the run short; one that came once everything
    // was produced changed nothing.
    RunOutcome& outcome = run.state->outcome;
    if (outcome.failed() || !outcome.output_errors.empty()) outcome.interrupted_by = interrupting_signal();
    for (const std::string& note : take_leftover_notes()) window_system().message(utf8_to_cp1252(note), "Aviso");
    receive_run_outcome(std::move(run.state->outcome));
    run.preview.reset();
    run.pages.reset();
    run.report.reset();
    run.printer.reset();
    run.copies.reset();
    run.progress.reset();
    run.state.reset();
}

}  // namespace

const TextFile* thread_plain_file() { return t_plain_file.get(); }

void run_vta51() {
    const RunsGoing going;
    if (!t_plain_file) t_plain_file = std::make_unique<TextFile>();
    TextFile& plain_file = *t_plain_file;

    Run run;
    run.state = std::make_unique<RunState>();
    RunState& state = *run.state;
    run.pages = std::make_unique<PageImageQueue>();
    run.preview = std::make_unique<PrintPreviewClass>();
    run.progress = std::make_unique<ProgressWindow>(&run.progress_value);
    run.report = std::make_unique<Report>(bind_fields(state));
    state.report = run.report.get();
    state.progress = run.progress.get();

    KRX.PROCESO = "VTA51";
    RunOutcome& outcome = state.outcome;
    // A right that cannot be read fails the run; it is not a refusal.
    const Result<std::uint8_t> right = O_VERIFI(KRX.USUARIO.view(), KRX.APLICACION.view(), "VTA51");
    if (!right) {
        outcome.fail({}, right.error());
        return close_and_return(run);
    }
    if (*right == 0) {
        outcome.stopped = Stop::right_refused;
        return close_and_return(run);
    }

    bind_expression_name("GLO:CIAUSR", GLO.CIAUSR.data, GLO.CIAUSR.width());

    GLOBALREQUEST = 0;
    GLOBALRESPONSE = 0;

    for (TableId t : kRelationsOpened) relation(t).open(0);
    access(TableId::PRO).use(2);
    access(TableId::CIU).use(2);
    run.tables_opened = 1;

    KRX.PROCESO = "VTA51";
    GLO.FECHA = today();
    GLO.HORA = time_of_day();

    O_GETDEV();

    if (KRX.PROCESO.blank()) {
        outcome.stopped = Stop::device_dialog_not_completed;
        return close_and_return(run);
    }
    if (destination_of(KRX.DESTINO.view()) == Destination::disk) setup_print_to_file();
    set_copies(KRX.NCOPIAS);
    if (GLOBALRESPONSE != 1) {
        outcome.stopped = Stop::device_dialog_not_completed;
        return close_and_return(run);
    }

    ProgressWindow& progress = *run.progress;
    progress.open();
    run.progress_value = 0;
    progress.set_text(PROGRESS_PCTTEXT, "0% Proceso");
    progress.set_title("Generando   Reporte");
    progress.set_text(PROGRESS_USERSTRING, "");

    if (destination_of(KRX.DESTINO.view()) == Destination::file) prepare_plain_file(plain_file, outcome);

    Report& report = *run.report;
    report.open();
    // Without the company's own name and NIT no invoice is printed.
    if (auto header = read_company_header(state.LOC); !header) outcome.fail({}, header.error());

    if (KRX.SLCFONT != 0)
        for (int control = 1; control <= Report::highest_control(); ++control)
            report.set_font(control, KRX.TYPEFACE.clip(), KRX.FONTSIZE, KRX.FONTCOLOR, KRX.FONTSTYLE);
    if (KRX.LANDSCAPE != 0) report.set_landscape();
    const bool exported = destination_of(KRX.DESTINO.view()) == Destination::metafile;
    // Pages that nothing but the printing reads go into it as they are
    // composed, and into no file.
    if (!exported && run.preview->prints_unseen())
        run.printer = start_invoice_printing(state.LOC.RAZON.view(), state.electronic.on);
    if (run.printer) {
        report.attach_page_printer(*run.printer);
    } else {
        // The export keeps the pages themselves, under second names, which each
        // page gets as soon as its file is written.
        PageStore::Written written;
        if (exported) {
            run.copies = std::make_unique<PreparedCopies>();
            written = [copies = run.copies.get()](std::size_t entry, const std::string& page) {
                copies->make(entry, page);
            };
        }
        report.attach_page_store(*run.pages, exported, std::move(written));
    }

    if (!outcome.failed()) run_batch(state);
    run.local_response = 1;
    report.end_page();
    outcome.pages_composed = report.pages_finished();
    outcome.pages_not_stored = report.pages_not_stored();
    if (report.store_error()) outcome.fail({}, *report.store_error());
    if (interrupted())
        outcome.fail({}, Error{"Se interrumpió la impresión (señal SIG" + std::string(sigabbrev_np(interrupting_signal())) +
                                   "); no queda ningún archivo a medio escribir.",
                               {}});

    // A failed run's pages are not all there: none of them goes out.
    if (!outcome.failed()) {
        if (destination_of(KRX.DESTINO.view()) == Destination::metafile) {
            // When the export is the pages' last reader, their files go while its copies are put in place.
            const std::function<void()> pages_read = [&run] {
                if (!run.preview->needs_pages()) run.report->drop_page_files();
            };
            run.exported_images = export_page_images(*run.pages, plain_file, outcome, run.copies.get(), pages_read);
        }
        run.preview_result = run_preview(*run.preview, *run.pages);
        outcome.print_asked = run.preview_result != 0;
        if (run.preview_result != 0 && run.printer)
            finish_printing(*run.printer, outcome);
        else if (run.preview_result != 0)
            print_pages(*run.pages, report.page_invoices(), report.invoice_first_pages(), state.LOC.RAZON.view(),
                        state.electronic.on, outcome);
    }

    if (destination_of(KRX.DESTINO.view()) == Destination::file) close_plain_file(plain_file);

    report.close();
    run.pages->clear();
    close_and_return(run);
}

}  // namespace vta
