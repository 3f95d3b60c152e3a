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

}  // namespace vta
