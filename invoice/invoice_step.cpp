// SPDX-License-Identifier: Apache-2.0
#include "invoice/invoice_step.h"

#include <charconv>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "form/band_printer.h"
#include "form/pictures.h"
#include "form/progress_window.h"
#include "host/globals.h"
#include "host/records.h"
#include "host/services.h"
#include "host/tables.h"
#include "invoice/bands.h"
#include "invoice/electronic_invoice.h"
#include "invoice/item_step.h"
#include "invoice/number_text.h"
#include "invoice/statement.h"
#include "invoice/text_lines.h"
#include "platform/base/encoding.h"
#include "platform/files/windows.h"

namespace vta {

namespace {

void reset_invoice_fields(RunState& st) {
    auto& LOC = st.LOC;
    LOC.DES_RETEFUENTE.clear();
    LOC.TASARETEF.clear();
    LOC.TASARETEI.clear();
    LOC.DES_RETEIVA.clear();
    LOC.TASA.clear();
    LOC.VLR_RETEFUENTE = LOC.IVA = LOC.VALOR = LOC.TASA1 = LOC.SUBTOTAL = LOC.DESCUENTO = LOC.TOTAL = 0;
    st.TOTALL.clear();
    LOC.CIUDADFCT.clear();
    LOC.IDTERCERO.clear();
    for (auto& line : LOC.OBSERVACIONES) line.clear();
}

void show_progress(RunState& st) {
    auto& done = st.counters.FACTURAS_PROCESADAS;
    ++done;
    // Whole percent, fraction dropped: 100 only once every entry has been read.
    GLO.TREG = static_cast<std::int32_t>(std::int64_t{done} * 100 / st.TOTAL_FACTURAS);
    constexpr std::string_view kText = "Generando Factura ";
    char text[kText.size() + 12];
    kText.copy(text, kText.size());
    const auto r = std::to_chars(text + kText.size(), text + sizeof text, GLO.TREG);
    st.progress->set_text(PROGRESS_USERSTRING, {text, static_cast<std::size_t>(r.ptr - text)});
}

void fill_customer_lines(RunState& st) {
    auto& LOC = st.LOC;
    assign_joined(LOC.IDTERCERO, {FCT.IDTERCERO.clip(), " - ", PRO.DV.clip()});
    clear_record(CIU);
    CIU.CODIGO = FCT.CIUDAD.view();
    if (!has_row(st, access(TableId::CIU).fetch(Key::CIULLAVE))) clear_record(CIU);
    {
        char line[FixedString<40>::width()];
        char date[16];
        TextBuilder b(line, sizeof line);
        // The date picture of the form: "d6.".
        b << CIU.NOMBRE.view() << ',' << format_date(FCT.F_FACTURA.to_day(), date, sizeof date);
        LOC.CIUDADFCT = b.view();
    }
    // The page header shows the customer's city from the CIU buffer.
    clear_record(CIU);
    CIU.CODIGO = PRO.CIUDAD.view();
    if (!has_row(st, access(TableId::CIU).fetch(Key::CIULLAVE))) clear_record(CIU);
}


// A logo name that cannot be read fails the run at this invoice.
void apply_logo(RunState& st) {
    auto& LOC = st.LOC;
    const Result<std::string> logo = LEERVSV("Rpt:logo", kSettingsFlag);
    if (!logo) return st.outcome.fail(GLO.QGCIG.current.CNSFCT.clip(), logo.error());
    LOC.LOGO = *logo;
    const std::string_view name = LOC.LOGO.clip();
    if (name.empty()) return;
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::path(cp1252_to_utf8(name)), ec))
        st.report->set_image_file(kLogoControl, name);
}

}  // namespace

void compute_totals(WorkingRecord& LOC) {
    LOC.IVA = round_whole(LOC.TASA1 / 100 * LOC.VALOR);
    LOC.SUBTOTAL = LOC.VALOR - LOC.DESCUENTO;
    LOC.TOTAL = LOC.SUBTOTAL + LOC.IVA;
}

void read_invoices_ahead(std::string_view consecutive, std::string_view next) {
    std::string texts[4];
    std::vector<SelectionAhead> selections;
    for (std::string_view c : {clip(consecutive), clip(next)}) {
        if (c.empty()) continue;
        const std::string literal = FNSQLFMT(c);
        std::string& headers = texts[selections.size()];
        headers = statement_text(kHeaderSelection, literal);
        selections.push_back({TableId::FCT, headers});
        // The items are selected by the header's consecutive, which the header
        // selection found equal to this one.
        std::string& items = texts[selections.size()];
        items = statement_text(kItemSelection, literal);
        selections.push_back({TableId::FCTI, items});
    }
    read_ahead(selections);
}

void invoice_step(RunState& st) {
    auto& LOC = st.LOC;
    const std::string consecutive(GLO.QGCIG.current.CNSFCT.clip());
    if (!set_statement(st, TableId::FCT, kHeaderSelection, FNSQLFMT(consecutive))) return;
    Access& headers = access(TableId::FCT);
    int headers_read = 0;
    int customers_missing = 0;
    int printed = 0;
    // The invoice of a header whose data holds a fault prints nothing; what
    // it printed so far is withdrawn, and the next header row is read.
    const auto leave_out = [&] {
        st.report->withdraw_invoice();
        st.outcome.unprinted.push_back({consecutive, Unprinted::data_fault, *std::move(st.invoice_fault)});
        st.invoice_fault.reset();
    };
    for (;;) {
        const bool row = has_row(st, headers.next());
        if (st.outcome.failed()) return;
        if (st.invoice_fault) {
            ++headers_read;
            leave_out();
            continue;
        }
        if (!row) break;
        ++headers_read;
        st.progress->event_pass();
        reset_invoice_fields(st);
        show_progress(st);

        PRO.IDTERCERO = FCT.IDTERCERO.view();
        if (!has_row(st, access(TableId::PRO).get(Key::PROLLAVE))) {
            if (st.outcome.failed()) return;
            if (st.invoice_fault) {
                leave_out();
                continue;
            }
            ++customers_missing;
            window_system().message("Tercero No Encontrado ", "");
            continue;
        }
        fill_customer_lines(st);
        if (!invoice_stopped(st)) apply_logo(st);
        if (!invoice_stopped(st)) item_step(st);
        if (st.outcome.failed()) return;
        if (st.invoice_fault) {
            leave_out();
            continue;
        }
        print_concept_lines(st);
        compute_totals(LOC);
        st.TOTALL = MONTOESC(LOC.TOTAL);
        // The page footer shows what its fields held at the page's last band:
        // filled before the totals band, the observation lines are on the
        // invoice's last page, whatever the next rows of the batch reset.
        fill_observation_lines(st);
        st.report->print_band(kTotalsBand);
        // The page that holds the totals is the invoice's last one.
        if (st.electronic.on) {
            ElectronicMark mark = electronic_mark(st.electronic, LOC);
            record_electronic(st.outcome, mark, LOC);
            st.report->mark_electronic(std::move(mark));
        }
        st.report->invoice_complete();
        ++printed;
        ++st.outcome.invoices_printed;
    }
    if (printed > 0) return;
    if (headers_read == 0)
        st.outcome.unprinted.push_back({consecutive, Unprinted::not_found});
    else if (customers_missing > 0)
        st.outcome.unprinted.push_back({consecutive, Unprinted::customer_missing});
}

}  // namespace vta
