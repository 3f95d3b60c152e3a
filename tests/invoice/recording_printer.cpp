// SPDX-License-Identifier: Apache-2.0
#include "tests/invoice/recording_printer.h"

#include "host/records.h"

namespace vta::test {

PrintedBand RecordingPrinter::snapshot(int band) const {
    const auto& LOC = st_.LOC;
    PrintedBand p;
    p.band = band;
    p.N_FACTURA = FCT.N_FACTURA.view();
    p.COD_IPF = LOC.COD_IPF.view();
    p.DES_IPF = LOC.DES_IPF.view();
    p.VALOR_IPF = LOC.VALOR_IPF;
    p.CONCEPTO = LOC.CONCEPTO.view();
    p.SUBTOTAL = LOC.SUBTOTAL;
    p.IVA = LOC.IVA;
    p.TOTAL = LOC.TOTAL;
    p.VALOR = LOC.VALOR;
    p.TASA1 = LOC.TASA1;
    p.TASA = LOC.TASA.view();
    p.TOTALL = st_.TOTALL.view();
    p.DES_RETEFUENTE = LOC.DES_RETEFUENTE.view();
    p.TASARETEF = LOC.TASARETEF.view();
    p.DES_RETEIVA = LOC.DES_RETEIVA.view();
    p.TASARETEI = LOC.TASARETEI.view();
    for (std::size_t i = 0; i < p.OBSERVACIONES.size(); ++i) p.OBSERVACIONES[i] = LOC.OBSERVACIONES[i].view();
    p.CIUDADFCT = LOC.CIUDADFCT.view();
    p.IDTERCERO = LOC.IDTERCERO.view();
    p.RAZONSOCIAL = PRO.RAZONSOCIAL.view();
    p.CIU_NOMBRE = CIU.NOMBRE.view();
    if (progress_) p.progress_text = progress_->window().text(PROGRESS_USERSTRING);
    return p;
}

std::vector<int> RecordingPrinter::band_numbers() const {
    std::vector<int> out;
    for (const auto& c : calls) out.push_back(c.band);
    return out;
}

}  // namespace vta::test
