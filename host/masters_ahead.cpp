// SPDX-License-Identifier: Apache-2.0
#include "host/masters_ahead.h"

#include <algorithm>
#include <cctype>

#include "host/record_columns.h"
#include "host/services.h"
#include "platform/base/encoding.h"
#include "platform/base/text.h"

namespace vta {

namespace {

// The key fields clipped, joined by a zero byte, which no key text holds.
std::string clipped_key(std::string_view first, std::string_view second) {
    std::string k(clip(first));
    k += '\0';
    k += clip(second);
    return k;
}

bool same_name(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

}  // namespace

void MastersAhead::clear() {
    items_.clear();
    customers_.clear();
    cities_.clear();
}

MastersAhead::Rows* MastersAhead::rows_of(TableId table) {
    return const_cast<Rows*>(static_cast<const MastersAhead*>(this)->rows_of(table));
}

const MastersAhead::Rows* MastersAhead::rows_of(TableId table) const {
    switch (table) {
        case TableId::IPF: return &items_;
        case TableId::PRO: return &customers_;
        case TableId::CIU: return &cities_;
        default: return nullptr;
    }
}

void MastersAhead::read(db::Connection& connection, std::span<const std::string_view> consecutives,
                        std::string_view company) {
    clear();
    if (consecutives.empty()) return;
    std::string list;  // Windows-1252
    for (std::string_view c : consecutives) {
        if (!list.empty()) list += ", ";
        list += FNSQLFMT(clip(c));
    }
    // Every row whose clipped key is the clipped key of one the invoices
    // name: all the rows a look-up of that key chooses among.
    const std::string invoices = "FCT WHERE FCT.CNSFCT IN (" + list + ")";
    read_table(connection, TableId::PRO,
               "SELECT * FROM PRO WHERE rtrim(IDTERCERO) IN (SELECT rtrim(IDTERCERO) FROM " + invoices + ")",
               {"IDTERCERO"});
    read_table(connection, TableId::CIU,
               "SELECT * FROM CIU WHERE rtrim(CODIGO) IN (SELECT rtrim(CIUDAD) FROM " + invoices +
                   " UNION SELECT rtrim(PRO.CIUDAD) FROM PRO, " + invoices +
                   " AND rtrim(PRO.IDTERCERO) = rtrim(FCT.IDTERCERO))",
               {"CODIGO"});
    read_table(connection, TableId::IPF,
               "SELECT * FROM IPF WHERE rtrim(CIAUSR) = " + FNSQLFMT(clip(company)) +
                   " AND rtrim(CODIGO) IN (SELECT rtrim(CODIGO) FROM FCTI WHERE FCTI.CNSFCT IN (" + list + "))",
               {"CIAUSR", "CODIGO"});
}

void MastersAhead::read_table(db::Connection& connection, TableId table, const std::string& statement,
                              std::initializer_list<std::string_view> key_columns) {
    std::string utf8;
    append_cp1252_as_utf8(statement, utf8);
    auto query = connection.query(utf8);
    if (!query || !*query) return;
    db::Rows& rows = **query;
    std::vector<int> key_at;
    for (std::string_view name : key_columns)
        for (int c = 0; c < rows.column_count(); ++c)
            if (same_name(rows.column_name(c), name)) key_at.push_back(c);
    if (key_at.size() != key_columns.size()) return;
    Rows read;
    std::vector<std::string> faulty;  // keys a row of which its record cannot take
    ColumnMap map;
    for (int row = 1;; ++row) {
        const Result<bool> more = rows.next();
        if (!more) return;  // a read that fails keeps nothing
        if (!*more) break;
        Row r;
        r.key1 = rows.text(key_at[0]);
        if (key_at.size() > 1) r.key2 = rows.text(key_at[1]);
        r.bytes.assign(record_layout(table)->size, '\0');
        std::string key = clipped_key(r.key1, r.key2);
        if (!map.fill(*record_layout(table), rows, r.bytes.data(), row)) {
            // Its own look-up tells the fault, as without the rows read ahead.
            faulty.push_back(std::move(key));
            continue;
        }
        read[key].push_back(std::move(r));
    }
    for (const std::string& key : faulty) read.erase(key);
    *rows_of(table) = std::move(read);
}

const std::string* MastersAhead::find(TableId table, std::initializer_list<std::string_view> key) const {
    const Rows* rows = rows_of(table);
    if (!rows || rows->empty()) return nullptr;
    const std::string_view* k = key.begin();
    const std::string_view second = key.size() > 1 ? k[1] : std::string_view();
    const auto found = rows->find(clipped_key(k[0], second));
    if (found == rows->end()) return nullptr;
    const std::vector<Row>& candidates = found->second;
    for (const Row& r : candidates)
        if (r.key1 == k[0] && r.key2 == second) return &r.bytes;
    // The clipped statements take the shortest keys first, field by field.
    const auto shortest = std::min_element(candidates.begin(), candidates.end(), [](const Row& a, const Row& b) {
        return a.key1.size() != b.key1.size() ? a.key1.size() < b.key1.size() : a.key2.size() < b.key2.size();
    });
    return &shortest->bytes;
}

}  // namespace vta
