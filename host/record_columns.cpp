// SPDX-License-Identifier: Apache-2.0
#include "host/record_columns.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string>

#include "host/records.h"
#include "platform/base/date.h"
#include "platform/base/encoding.h"
#include "platform/base/text.h"

namespace vta {

namespace {

constexpr ColumnField real(std::string_view column, std::size_t offset) {
    return {column, offset, ColumnKind::real, sizeof(Real)};
}

constexpr ColumnField date(std::string_view column, std::size_t offset) {
    return {column, offset, ColumnKind::date, sizeof(TableDate)};
}

// A text of a fixed width that then looks up rows of key_table: it passes
// through fields of these widths (the zero byte included), and the narrowest holds the key.
constexpr ColumnField key(std::string_view column, std::size_t offset, std::size_t width, std::string_view key_table,
                          std::size_t key_width) {
    return {column, offset, ColumnKind::text, width, false, key_table, std::min(width, key_width) - 1};
}

// A text that then looks up rows of key_table, cut as any text.
constexpr ColumnField cut_key(std::string_view column, std::size_t offset, std::size_t width,
                              std::string_view key_table) {
    return {column, offset, ColumnKind::text, width, false, key_table};
}

constexpr ColumnField kFct[] = {
    cut_key("CNSFCT", offsetof(FctRecord, CNSFCT), sizeof(FctRecord::CNSFCT), "FCTI"),
    key("IDTERCERO", offsetof(FctRecord, IDTERCERO), sizeof(FctRecord::IDTERCERO), "PRO", sizeof(ProRecord::IDTERCERO)),
    {"N_FACTURA", offsetof(FctRecord, N_FACTURA), ColumnKind::text, sizeof(FctRecord::N_FACTURA)},
    date("F_FACTURA", offsetof(FctRecord, F_FACTURA)),
    date("F_VENCE", offsetof(FctRecord, F_VENCE)),
    {"OBSERVACIONES", offsetof(FctRecord, OBSERVACIONES), ColumnKind::text, sizeof(FctRecord::OBSERVACIONES)},
    key("CIUDAD", offsetof(FctRecord, CIUDAD), sizeof(FctRecord::CIUDAD), "CIU", sizeof(CiuRecord::CODIGO)),
    {"CONCEPTO", offsetof(FctRecord, CONCEPTO), ColumnKind::text, sizeof(FctRecord::CONCEPTO)},
    // The electronic invoice's columns came later: older companies lack them.
    {"H_FACTURA", offsetof(FctRecord, H_FACTURA), ColumnKind::text, sizeof(FctRecord::H_FACTURA), true},
    {"CUFE", offsetof(FctRecord, CUFE), ColumnKind::text, sizeof(FctRecord::CUFE), true},
    {"FORMA_PAGO", offsetof(FctRecord, FORMA_PAGO), ColumnKind::text, sizeof(FctRecord::FORMA_PAGO), true},
    {"MEDIO_PAGO", offsetof(FctRecord, MEDIO_PAGO), ColumnKind::text, sizeof(FctRecord::MEDIO_PAGO), true},
};

constexpr ColumnField kFcti[] = {
    {"CNSFCT", offsetof(FctiRecord, CNSFCT), ColumnKind::text, sizeof(FctiRecord::CNSFCT)},
    // The item master keys its items by the first 30 characters of a code.
    cut_key("CODIGO", offsetof(FctiRecord, CODIGO), sizeof(FctiRecord::CODIGO), "IPF"),
    real("VALOR", offsetof(FctiRecord, VALOR)),
    {"NATURALEZA", offsetof(FctiRecord, NATURALEZA), ColumnKind::text, sizeof(FctiRecord::NATURALEZA)},
    real("TASA", offsetof(FctiRecord, TASA)),
    cut_key("CPTORETEN", offsetof(FctiRecord, CPTORETEN), sizeof(FctiRecord::CPTORETEN), "RET"),
    {"OMITIR", offsetof(FctiRecord, OMITIR), ColumnKind::text, sizeof(FctiRecord::OMITIR)},
};

constexpr ColumnField kIpf[] = {
    {"CIAUSR", offsetof(IpfRecord, CIAUSR), ColumnKind::text, sizeof(IpfRecord::CIAUSR)},
    {"CODIGO", offsetof(IpfRecord, CODIGO), ColumnKind::text, sizeof(IpfRecord::CODIGO)},
    {"DESCRIPCION", offsetof(IpfRecord, DESCRIPCION), ColumnKind::text, sizeof(IpfRecord::DESCRIPCION)},
    {"TIPO", offsetof(IpfRecord, TIPO), ColumnKind::text, sizeof(IpfRecord::TIPO)},
    {"NATURALEZA", offsetof(IpfRecord, NATURALEZA), ColumnKind::text, sizeof(IpfRecord::NATURALEZA)},
    {"CLASE", offsetof(IpfRecord, CLASE), ColumnKind::text, sizeof(IpfRecord::CLASE)},
};

constexpr ColumnField kPro[] = {
    {"IDTERCERO", offsetof(ProRecord, IDTERCERO), ColumnKind::text, sizeof(ProRecord::IDTERCERO)},
    {"RAZONSOCIAL", offsetof(ProRecord, RAZONSOCIAL), ColumnKind::text, sizeof(ProRecord::RAZONSOCIAL)},
    {"DV", offsetof(ProRecord, DV), ColumnKind::text, sizeof(ProRecord::DV)},
    {"DIRECCION", offsetof(ProRecord, DIRECCION), ColumnKind::text, sizeof(ProRecord::DIRECCION)},
    key("CIUDAD", offsetof(ProRecord, CIUDAD), sizeof(ProRecord::CIUDAD), "CIU", sizeof(CiuRecord::CODIGO)),
    {"TELEFONOS", offsetof(ProRecord, TELEFONOS), ColumnKind::text, sizeof(ProRecord::TELEFONOS)},
};

constexpr ColumnField kCiu[] = {
    {"CODIGO", offsetof(CiuRecord, CODIGO), ColumnKind::text, sizeof(CiuRecord::CODIGO)},
    {"NOMBRE", offsetof(CiuRecord, NOMBRE), ColumnKind::text, sizeof(CiuRecord::NOMBRE)},
};

constexpr ColumnField kRet[] = {
    {"CPTORETEN", offsetof(RetRecord, CPTORETEN), ColumnKind::text, sizeof(RetRecord::CPTORETEN)},
    {"DESCRIPCION", offsetof(RetRecord, DESCRIPCION), ColumnKind::text, sizeof(RetRecord::DESCRIPCION)},
};

constexpr RecordLayout kFctLayout{"FCT", kFct, sizeof(FctRecord)};
constexpr RecordLayout kFctiLayout{"FCTI", kFcti, sizeof(FctiRecord)};
constexpr RecordLayout kIpfLayout{"IPF", kIpf, sizeof(IpfRecord)};
constexpr RecordLayout kProLayout{"PRO", kPro, sizeof(ProRecord)};
constexpr RecordLayout kCiuLayout{"CIU", kCiu, sizeof(CiuRecord)};
constexpr RecordLayout kRetLayout{"RET", kRet, sizeof(RetRecord)};

bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto up = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
        if (up(a[i]) != up(b[i])) return false;
    }
    return true;
}

// A value its field cannot take, a fault of its row: what ends the message says why.
Error unreadable(std::string_view table, std::string_view column, std::string_view value, std::string_view reason) {
    // A long value is shown by its first 40 characters, with a mark that it goes on.
    std::size_t n = 0;
    for (int chars = 0; n < value.size(); ++n)
        if ((static_cast<unsigned char>(value[n]) & 0xC0) != 0x80 && ++chars > 40) break;
    std::string shown(value.substr(0, n));
    if (n < value.size()) shown += "…";
    return Error{"El valor «" + shown + "» de la columna " + std::string(table) + "." + std::string(column) + " " +
                     std::string(reason) + ".",
                 {}, Reach::row};
}

// What keeps the text of a key field from looking up its own row, converted
// into its field at `at`; empty when nothing does. Trailing blanks are no part
// of a key: texts compare without them.
std::string key_fault(const ColumnField& field, std::string_view text, char* at) {
    const std::string_view key = clip(text);
    // The field has room for one character more than the key: the conversion
    // into it tells whether the key goes on past its width.
    if (field.key_chars > 0 && utf8_to_cp1252(key, at, field.key_chars + 1) > field.key_chars)
        return "tiene más de los " + std::to_string(field.key_chars) + " caracteres de su campo";
    if (!fits_cp1252(key))
        return "lleva caracteres que Windows-1252 no tiene: cambiados por «?», podría encontrar otra fila de la tabla " +
               std::string(field.key_table);
    return {};
}

}  // namespace

std::string key_fault(const ColumnField& field, std::string_view text) {
    if (field.key_table.empty()) return {};
    std::string room(field.key_chars + 1, '\0');
    return key_fault(field, text, room.data());
}

const RecordLayout* record_layout(TableId t) {
    switch (t) {
        case TableId::FCT: return &kFctLayout;
        case TableId::FCTI: return &kFctiLayout;
        case TableId::IPF: return &kIpfLayout;
        case TableId::PRO: return &kProLayout;
        case TableId::CIU: return &kCiuLayout;
        case TableId::RET: return &kRetLayout;
        default: return nullptr;
    }
}

void* record_buffer(TableId t) {
    switch (t) {
        case TableId::FCT: return &FCT;
        case TableId::FCTI: return &FCTI;
        case TableId::IPF: return &IPF;
        case TableId::PRO: return &PRO;
        case TableId::CIU: return &CIU;
        case TableId::RET: return &RET;
        default: return nullptr;
    }
}

std::vector<std::string_view> missing_columns(const RecordLayout& layout, const db::Rows& rows) {
    std::vector<std::string_view> missing;
    for (const ColumnField& field : layout.fields) {
        if (field.optional) continue;
        bool found = false;
        for (int c = 0; c < rows.column_count() && !found; ++c) found = same_name(rows.column_name(c), field.column);
        if (!found) missing.push_back(field.column);
    }
    return missing;
}

bool ColumnMap::bound_to(const RecordLayout& layout, const db::Rows& rows) const {
    if (layout_ != &layout || names_.size() != static_cast<std::size_t>(rows.column_count())) return false;
    for (std::size_t c = 0; c < names_.size(); ++c)
        if (rows.column_name(static_cast<int>(c)) != names_[c]) return false;
    return true;
}

Result<void> ColumnMap::bind(const RecordLayout& layout, const db::Rows& rows) {
    if (bound_to(layout, rows)) return {};
    if (const std::vector<std::string_view> missing = missing_columns(layout, rows); !missing.empty())
        return Error{"La tabla " + std::string(layout.table) + " no tiene la columna " + std::string(missing.front()) +
                         ", que el módulo lee.",
                     {}};
    layout_ = &layout;
    field_of_column_.assign(static_cast<std::size_t>(rows.column_count()), -1);
    names_.clear();
    for (int c = 0; c < rows.column_count(); ++c) {
        const std::string_view name = rows.column_name(c);
        names_.emplace_back(name);
        for (std::size_t f = 0; f < layout.fields.size(); ++f) {
            if (same_name(name, layout.fields[f].column)) {
                field_of_column_[static_cast<std::size_t>(c)] = static_cast<int>(f);
                break;
            }
        }
    }
    return {};
}

Result<void> ColumnMap::fill(const RecordLayout& layout, const db::Rows& rows, void* record, int row) {
    if (row == 1)
        if (auto bound = bind(layout, rows); !bound) return bound;
    auto* bytes = static_cast<char*>(record);
    std::memset(bytes, 0, layout_->size);
    for (std::size_t c = 0; c < field_of_column_.size(); ++c) {
        const int f = field_of_column_[c];
        const int column = static_cast<int>(c);
        if (f < 0 || rows.is_null(column)) continue;
        const ColumnField& field = layout_->fields[static_cast<std::size_t>(f)];
        char* at = bytes + field.offset;
        switch (field.kind) {
            case ColumnKind::text: {
                const std::string_view text = rows.text(column);
                if (!field.key_table.empty())
                    if (std::string fault = key_fault(field, text, at); !fault.empty())
                        return unreadable(layout_->table, field.column, text, fault);
                at[utf8_to_cp1252(text, at, field.width - 1)] = '\0';
                break;
            }
            case ColumnKind::real: {
                const std::optional<double> value = rows.real(column);
                if (!value) return unreadable(layout_->table, field.column, rows.text(column), "no es un número");
                std::memcpy(at, &*value, sizeof *value);
                break;
            }
            case ColumnKind::date: {
                // An empty text is no date, as NULL is; any other text must be one.
                const std::string_view text = rows.text(column);
                if (clip(text).empty()) break;
                const DayNumber day = parse_iso_date(text);
                if (day == 0)
                    return unreadable(layout_->table, field.column, text, "no es una fecha (AAAA-MM-DD)");
                TableDate d{};
                d.set(day);
                std::memcpy(at, &d, sizeof d);
                break;
            }
        }
    }
    return {};
}

}  // namespace vta
