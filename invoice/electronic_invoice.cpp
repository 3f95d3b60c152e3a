// SPDX-License-Identifier: Apache-2.0
#include "invoice/electronic_invoice.h"

#include <cstdio>
#include <string_view>
#include <utility>

#include "host/records.h"

namespace vta {

namespace {

// Neither the consumption tax nor the municipal tax is charged on these invoices.
constexpr std::string_view kNoTax = "0.00";
// Colombia's offset from UTC, which the issue time carries.
constexpr std::string_view kColombiaOffset = "-05:00";
constexpr std::string_view kNoTime = "00:00:00";

std::string iso_date(DayNumber day) {
    int y = 0, m = 0, d = 0;
    if (!civil_from_day(day, y, m, d)) return {};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", y, m, d);
    return text;
}

}  // namespace

CufeFields cufe_fields(const ElectronicSettings& settings, const WorkingRecord& LOC) {
    CufeFields f;
    f.NumFac = FCT.N_FACTURA.clip();
    f.FecFac = iso_date(FCT.F_FACTURA.to_day());
    const std::string_view time = FCT.H_FACTURA.clip();
    f.HorFac = time.empty() ? kNoTime : time;
    f.HorFac += kColombiaOffset;
    f.ValFac = cufe_amount(LOC.SUBTOTAL);
    f.ValIva = cufe_amount(LOC.IVA);
    f.ValInc = kNoTax;
    f.ValIca = kNoTax;
    f.ValTot = cufe_amount(LOC.TOTAL);
    f.NitOFE = nit_digits(LOC.NIT.view());
    f.NumAdq = FCT.IDTERCERO.clip();
    f.ClTec = settings.clave_tecnica;
    f.TipoAmbiente = settings.ambiente;
    return f;
}

ElectronicMark electronic_mark(const ElectronicSettings& settings, const WorkingRecord& LOC) {
    const CufeFields f = cufe_fields(settings, LOC);
    ElectronicMark mark;
    const std::string_view given = FCT.CUFE.clip();
    mark.cufe = given.empty() ? cufe(f) : std::string(given);
    mark.hora = FCT.H_FACTURA.clip();
    const std::pair<std::string_view, std::string_view> lines[] = {
        {"NumFac", f.NumFac}, {"FecFac", f.FecFac},   {"HorFac", f.HorFac},   {"NitFac", f.NitOFE},
        {"DocAdq", f.NumAdq}, {"ValFac", f.ValFac},   {"ValIva", f.ValIva},   {"ValOtroIm", kNoTax},
        {"ValTolFac", f.ValTot}, {"CUFE", mark.cufe},
    };
    for (const auto& [name, value] : lines) {
        mark.qr_text.append(name).append(": ").append(value).append("\n");
    }
    mark.qr_text.append("QRCode: ").append(settings.url).append(mark.cufe);
    return mark;
}

void record_electronic(RunOutcome& outcome, const ElectronicMark& mark, const WorkingRecord& LOC) {
    if (outcome.electronic.empty())
        outcome.issuer = {nit_digits(LOC.NIT.view()), std::string(LOC.RAZON.clip()),
                          std::string(LOC.RAZON_ALT.clip())};
    outcome.electronic.push_back({std::string(FCT.N_FACTURA.clip()), iso_date(FCT.F_FACTURA.to_day()), mark.cufe,
                                  std::string(FCT.IDTERCERO.clip())});
}

}  // namespace vta
