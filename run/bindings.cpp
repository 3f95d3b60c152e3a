// SPDX-License-Identifier: Apache-2.0
#include "run/bindings.h"

#include "host/records.h"
#include "invoice/run_state.h"

namespace vta {

Bindings bind_fields(RunState& state) {
    WorkingRecord& LOC = state.LOC;
    Bindings b{};
    auto set = [&b](Field f, FieldRef r) { b[index_of(f)] = r; };
    set(Field::LOC_RAZON, bind(LOC.RAZON));
    set(Field::LOC_CIUDAD, bind(LOC.CIUDAD));
    set(Field::LOC_NIT, bind(LOC.NIT));
    set(Field::LOC_TELEFONO, bind(LOC.TELEFONO));
    set(Field::LOC_RESOLUCION, bind(LOC.RESOLUCION));
    set(Field::LOC_RAZON_ALT, bind(LOC.RAZON_ALT));
    set(Field::LOC_DIRECCION, bind(LOC.DIRECCION));
    set(Field::LOC_IVA_REG, bind(LOC.IVA_REG));
    set(Field::LOC_FAX, bind(LOC.FAX));
    set(Field::LOC_FECHA, bind(LOC.FECHA));
    set(Field::LOC_NUM_DESDE, bind(LOC.NUM_DESDE));
    set(Field::LOC_NUM_HASTA, bind(LOC.NUM_HASTA));
    set(Field::LOC_CIUDADFCT, bind(LOC.CIUDADFCT));
    set(Field::FCT_F_FACTURA, bind(FCT.F_FACTURA));
    set(Field::FCT_N_FACTURA, bind(FCT.N_FACTURA));
    set(Field::PRO_RAZONSOCIAL, bind(PRO.RAZONSOCIAL));
    set(Field::LOC_IDTERCERO, bind(LOC.IDTERCERO));
    set(Field::FCT_F_VENCE, bind(FCT.F_VENCE));
    set(Field::PRO_DIRECCION, bind(PRO.DIRECCION));
    set(Field::CIU_NOMBRE, bind(CIU.NOMBRE));
    set(Field::PRO_TELEFONOS, bind(PRO.TELEFONOS));
    set(Field::LOC_COD_IPF, bind(LOC.COD_IPF));
    set(Field::LOC_DES_IPF, bind(LOC.DES_IPF));
    set(Field::LOC_VALOR_IPF, bind(LOC.VALOR_IPF));
    set(Field::LOC_CONCEPTO, bind(LOC.CONCEPTO));
    set(Field::LOC_SUBTOTAL, bind(LOC.SUBTOTAL));
    set(Field::LOC_IVA, bind(LOC.IVA));
    set(Field::LOC_TASA, bind(LOC.TASA));
    set(Field::LOC_TOTAL, bind(LOC.TOTAL));
    set(Field::LOC_TOTALL, bind(state.TOTALL));
    set(Field::LOC_TASARETEF, bind(LOC.TASARETEF));
    set(Field::LOC_DES_RETEFUENTE, bind(LOC.DES_RETEFUENTE));
    set(Field::LOC_TASARETEI, bind(LOC.TASARETEI));
    set(Field::LOC_DES_RETEIVA, bind(LOC.DES_RETEIVA));
    set(Field::FCT_FORMA_PAGO, bind(FCT.FORMA_PAGO));
    set(Field::LOC_VLR_RETEFUENTE, bind(LOC.VLR_RETEFUENTE));
    set(Field::LOC_VLR_RETEIVA, bind(LOC.VLR_RETEIVA));
    for (int i = 0; i < 7; ++i)
        set(static_cast<Field>(index_of(Field::LOC_OBSERVACIONES_1) + i), bind(LOC.OBSERVACIONES[i]));
    set(Field::FCT_MEDIO_PAGO, bind(FCT.MEDIO_PAGO));
    return b;
}

}  // namespace vta
