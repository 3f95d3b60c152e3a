#include "host/database.h"

namespace vta::db {

std::unique_ptr<Connection> open_database(const std::string& source, std::string& error, OpenMode mode) {
    error.clear();
    if (source.empty()) {
        error = "No se indicó la base de datos de la empresa.";
        return nullptr;
    }
    if (is_server_source(source))
        return open_postgres(source, error, mode);
    return open_sqlite(source, error, mode);
}

}  // namespace vta::db
