// SPDX-License-Identifier: Apache-2.0
// The fields that the form's controls show, and where each one lives. The
// print run binds them once, when the report is created; printing a band reads
// them as they stand at that moment.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/base/date.h"
#include "platform/base/text.h"

namespace vta {

enum class FieldKind : std::uint8_t {
    fixed_text,  // STRING(width): width bytes, blank-padded
    c_text,      // CSTRING(width): ends at its zero byte or at width
    real,        // double
    date,        // TableDate
};

struct FieldRef {
    FieldKind kind = FieldKind::fixed_text;
    const void* data = nullptr;
    std::size_t width = 0;
};

// Every bound field, in the order of the first control that shows it.
enum class Field : std::uint8_t {
    LOC_RAZON,
    LOC_CIUDAD,
    LOC_NIT,
    LOC_TELEFONO,
    LOC_RESOLUCION,
    LOC_RAZON_ALT,
    LOC_DIRECCION,
    LOC_IVA_REG,
    LOC_FAX,
    LOC_FECHA,
    LOC_NUM_DESDE,
    LOC_NUM_HASTA,
    LOC_CIUDADFCT,
    FCT_F_FACTURA,
    FCT_N_FACTURA,
    PRO_RAZONSOCIAL,
    LOC_IDTERCERO,
    FCT_F_VENCE,
    PRO_DIRECCION,
    CIU_NOMBRE,
    PRO_TELEFONOS,
    LOC_COD_IPF,
    LOC_DES_IPF,
    LOC_VALOR_IPF,
    LOC_CONCEPTO,
    LOC_SUBTOTAL,
    LOC_IVA,
    LOC_TASA,
    LOC_TOTAL,
    LOC_TOTALL,
    LOC_TASARETEF,
    LOC_DES_RETEFUENTE,
    LOC_TASARETEI,
    LOC_DES_RETEIVA,
    FCT_FORMA_PAGO,
    LOC_VLR_RETEFUENTE,
    LOC_VLR_RETEIVA,
    LOC_OBSERVACIONES_1,
    LOC_OBSERVACIONES_2,
    LOC_OBSERVACIONES_3,
    LOC_OBSERVACIONES_4,
    LOC_OBSERVACIONES_5,
    LOC_OBSERVACIONES_6,
    LOC_OBSERVACIONES_7,
    FCT_MEDIO_PAGO,
    count,
    none = count,  // controls that show no field
};

inline constexpr std::size_t field_count = static_cast<std::size_t>(Field::count);

using Bindings = std::array<FieldRef, field_count>;

constexpr std::size_t index_of(Field f) { return static_cast<std::size_t>(f); }

template <std::size_t N>
FieldRef bind(const FixedString<N>& s) { return {FieldKind::fixed_text, s.data, N}; }
template <std::size_t N>
FieldRef bind(const CString<N>& s) { return {FieldKind::c_text, s.data, N}; }
inline FieldRef bind(const double& d) { return {FieldKind::real, &d, sizeof d}; }
inline FieldRef bind(const TableDate& d) { return {FieldKind::date, &d, sizeof d}; }

}  // namespace vta
