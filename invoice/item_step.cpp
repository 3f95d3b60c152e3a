// SPDX-License-Identifier: Apache-2.0
#include "invoice/item_step.h"

#include <array>

#include "form/band_printer.h"
#include "form/progress_window.h"
#include "host/globals.h"
#include "host/records.h"
#include "host/services.h"
#include "host/tables.h"
#include "invoice/bands.h"
#include "invoice/number_text.h"
#include "invoice/statement.h"

namespace vta {

namespace {

using enum ClassificationMode;
using enum ItemEffect;

// Within a nature the rows are tried in this order; at most one matches.
constexpr std::array<ClassificationRule, 12> kRules{{
    {item_nature, "DB", "N", nullptr, true, item_line_subtract},
    {item_nature, "DB", "C", "O", false, item_line_add},
    {item_nature, "DB", "C", "A", false, rate_subtract},
    {item_nature, "DB", "C", "R", false, income_tax_line},
    {item_nature, "DB", "C", "V", false, vat_withholding_line},
    {item_nature, "CR", "N", nullptr, true, item_line_add},
    {item_nature, "CR", "C", "A", false, rate_add},
    {master_nature, "DB", "N", nullptr, false, item_line_add},
    {master_nature, "DB", "C", "O", false, item_line_add},
    {master_nature, "DB", "C", "A", false, rate_replace},
    {master_nature, "CR", "C", "R", false, income_tax_line},
    {master_nature, "CR", "C", "V", false, vat_withholding_line},
}};

template <std::size_t N>
void assign_upper(FixedString<N>& field, std::string_view value) {
    field = value;
    for (char& c : field.data) c = upper_1252(c);
}

template <std::size_t D, std::size_t T>
void withholding_line(RunState& st, CString<D>& description, CString<T>& rate) {
    char amount[kNumberTextCapacity];
    char rate_buf[kNumberTextCapacity];
    description.clear();
    retention_lookup(st);
    assign_joined(description, {RET.DESCRIPCION.view(), " ", dollar_amount_text(FCTI.VALOR, amount)});
    clear_record(RET);
    rate = rate_text(FCTI.TASA, rate_buf);
}

void item_line(RunState& st) {
    auto& LOC = st.LOC;
    assign_upper(LOC.COD_IPF, FCTI.CODIGO.view());
    assign_upper(LOC.DES_IPF, IPF.DESCRIPCION.view());
    LOC.VALOR_IPF = FCTI.VALOR;
    st.report->print_band(kItemBand);
}

void set_rate_text(RunState& st) {
    char buf[kNumberTextCapacity];
    st.LOC.TASA = rate_text(FCTI.TASA, buf);
}

void apply(RunState& st, ItemEffect effect) {
    auto& LOC = st.LOC;
    // A line counts as it prints, to the cent, so that the printed lines add up
    // to the printed subtotal and the subtotal and the VAT to the printed total.
    const double counted = round_cents(FCTI.VALOR);
    switch (effect) {
        case item_line_subtract:
            item_line(st);
            LOC.VALOR -= counted;
            break;
        case item_line_add:
            item_line(st);
            LOC.VALOR += counted;
            break;
        case rate_subtract:
            set_rate_text(st);
            LOC.TASA1 -= FCTI.TASA;
            break;
        case rate_add:
            set_rate_text(st);
            LOC.TASA1 += FCTI.TASA;
            break;
        case rate_replace:
            set_rate_text(st);
            LOC.TASA1 = FCTI.TASA;
            break;
        case income_tax_line:
            withholding_line(st, LOC.DES_RETEFUENTE, LOC.TASARETEF);
            break;
        case vat_withholding_line:
            withholding_line(st, LOC.DES_RETEIVA, LOC.TASARETEI);
            break;
    }
}

}  // namespace

std::span<const ClassificationRule> classification_rules() { return kRules; }

const ClassificationRule* classify(ClassificationMode mode, std::string_view nature, std::string_view tipo,
                                   std::string_view clase, std::string_view omitir) {
    for (const auto& r : kRules) {
        if (r.mode != mode || !equals_padded(nature, r.nature) || !equals_padded(tipo, r.tipo)) continue;
        if (r.clase && !equals_padded(clase, r.clase)) continue;
        if (r.skip_omitted && equals_padded(omitir, "1")) continue;
        return &r;
    }
    return nullptr;
}

void retention_lookup(RunState& st) {
    st.counters.retention_found = 0;
    if (set_statement(st, TableId::RET, "SELECT * FROM RET WHERE RET.CPTORETEN = ", FNSQLFMT(FCTI.CPTORETEN.clip())) &&
        has_row(st, access(TableId::RET).next()))
        st.counters.retention_found = 1;
    if (!st.counters.retention_found) clear_record(RET);
}

void item_step(RunState& st) {
    auto& LOC = st.LOC;
    LOC.VALOR = LOC.SUBTOTAL = LOC.TOTAL = LOC.IVA = LOC.DESCUENTO = LOC.VALOR_IPF = 0;
    LOC.COD_IPF.clear();
    LOC.DES_IPF.clear();
    for (auto& line : LOC.OBSERVACIONES) line.clear();

    if (!set_statement(st, TableId::FCTI, kItemSelection, FNSQLFMT(FCT.CNSFCT.view())))
        return;
    Access& items = access(TableId::FCTI);
    Access& master = access(TableId::IPF);
    while (has_row(st, items.next())) {
        st.progress->event_pass();
        clear_record(IPF);
        IPF.CIAUSR = GLO.CIAUSR.view();
        IPF.CODIGO = FCTI.CODIGO.view();
        if (!has_row(st, master.fetch(Key::IPFLLAVE))) {
            if (invoice_stopped(st)) return;
            clear_record(IPF);
        }
        const ClassificationMode mode = equals_padded(GLO.TP_APLICACION.view(), "1") ? item_nature : master_nature;
        const std::string_view nature = mode == item_nature ? FCTI.NATURALEZA.view() : IPF.NATURALEZA.view();
        if (const ClassificationRule* rule =
                classify(mode, nature, IPF.TIPO.view(), IPF.CLASE.view(), FCTI.OMITIR.view()))
            apply(st, rule->effect);
        if (invoice_stopped(st)) return;
    }
}

}  // namespace vta
