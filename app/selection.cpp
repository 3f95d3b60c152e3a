// SPDX-License-Identifier: Apache-2.0
#include "app/selection.h"

#include "host/database.h"
#include "host/globals.h"
#include "platform/base/encoding.h"

namespace vta {

Result<std::string> queued_consecutive(std::string_view consecutive) {
    const auto refused = [&](std::string_view why) {
        return Error{"El consecutivo «" + std::string(consecutive) + "» " + std::string(why) +
                         ": la cola de facturas no lo lleva.",
                     {}};
    };
    constexpr std::size_t kLongest = decltype(QgcigEntry::CNSFCT)::width() - 1;
    if (!fits_cp1252(consecutive)) return refused("lleva caracteres que Windows-1252 no tiene");
    std::string held = utf8_to_cp1252(consecutive);
    if (held.size() > kLongest) return refused("tiene más de " + std::to_string(kLongest) + " caracteres");
    return held;
}

Result<TextList> all_invoice_consecutives(db::Connection& db) {
    auto rows = db.query("SELECT CNSFCT FROM FCT GROUP BY CNSFCT ORDER BY LENGTH(CNSFCT), CNSFCT");
    if (!rows) return rows.error();
    TextList consecutives;
    for (;;) {
        const Result<bool> row = (*rows)->next();
        if (!row) return row.error();
        if (!*row) return consecutives;
        if ((*rows)->is_null(0)) continue;
        auto queued = queued_consecutive((*rows)->text(0));
        if (!queued) return queued.error();
        consecutives.push_back(*queued);
    }
}

Result<bool> company_exists(db::Connection& db, const std::string& company_1252) {
    auto statement = db.prepare("SELECT 1 FROM VSV WHERE CIAUSR = ? UNION ALL SELECT 1 FROM IPF WHERE CIAUSR = ?");
    if (!statement) return statement.error();
    const std::string company = cp1252_to_utf8(company_1252);
    auto rows = (*statement)->run({company, company});
    if (!rows) return rows.error();
    const Result<bool> exists = (*rows)->next();
    (*statement)->finish();
    return exists;
}

}  // namespace vta
