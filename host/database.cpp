#include "host/database.h"

namespace vta::db {

bool is_server_source(const std::string& source) {
    return source.starts_with("postgresql://") || source.starts_with("postgres://");
}

Result<std::unique_ptr<Connection>> open_database(const std::string& source, OpenMode mode) {
    if (source.empty()) return Error{"No se indicó la base de datos de la empresa.", {}};
    if (is_server_source(source)) return open_postgres(source, mode);
    return open_sqlite(source, mode);
}

Error statement_error(const std::string& shown, std::string_view detail) {
    return error_with_detail("La base de datos «" + shown + "» no aceptó la orden", shown, detail);
}

}  // namespace vta::db
