#include "app/selection.h"

#include "host/database.h"
#include "platform/encoding.h"

namespace vta {

bool all_invoice_consecutives(const std::string& source, std::vector<std::string>& out, std::string& error) {
    auto db = db::open_database(source, error);
    if (!db) return false;
    auto rows = db->query("SELECT CNSFCT FROM FCT GROUP BY CNSFCT ORDER BY LENGTH(CNSFCT), CNSFCT");
    if (!rows) {
        error = "No se pudieron leer las facturas: " + db->last_error();
        return false;
    }
    while (rows->next())
        if (!rows->is_null(0)) out.push_back(utf8_to_cp1252(rows->text(0)));
    return true;
}

bool company_exists(const std::string& source, const std::string& company_1252, bool& exists, std::string& error) {
    auto db = db::open_database(source, error);
    if (!db) return false;
    auto statement = db->prepare("SELECT 1 FROM VSV WHERE CIAUSR = ? UNION ALL SELECT 1 FROM IPF WHERE CIAUSR = ?");
    const std::string company = cp1252_to_utf8(company_1252);
    db::Rows* rows = statement ? statement->run({company, company}) : nullptr;
    if (!rows) {
        error = "No se pudo consultar la compañía: " + db->last_error();
        return false;
    }
    exists = rows->next();
    statement->finish();
    return true;
}

}  // namespace vta
