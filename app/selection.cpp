#include "app/selection.h"

#include "host/database.h"
#include "platform/encoding.h"

namespace vta {

Result<TextList> all_invoice_consecutives(db::Connection& db) {
    auto rows = db.query("SELECT CNSFCT FROM FCT GROUP BY CNSFCT ORDER BY LENGTH(CNSFCT), CNSFCT");
    if (!rows) return rows.error();
    TextList consecutives;
    for (;;) {
        const Result<bool> row = (*rows)->next();
        if (!row) return row.error();
        if (!*row) return consecutives;
        if (!(*rows)->is_null(0)) consecutives.push_back(utf8_to_cp1252((*rows)->text(0)));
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
