// SPDX-License-Identifier: Apache-2.0
#include "host/database.h"

#include <charconv>
#include <cmath>

#include "platform/files/whole_file.h"

namespace vta::db {

Result<std::unique_ptr<Connection>> open_database(const std::string& source, OpenMode mode) {
    if (source.empty()) return Error{"No se indicó la base de datos de la empresa.", {}};
    const bool server = is_server_source(source);
    auto opened = server ? open_postgres(source, mode) : open_sqlite(source, mode);
    // The runs on this thread read this company: their outputs never take its file's place.
    keep_from_outputs(opened && !server ? source : std::string());
    return opened;
}

Error statement_error(const std::string& shown, std::string_view detail) {
    return error_with_detail("La base de datos «" + shown + "» no aceptó la orden", shown, detail);
}

Error read_error(const std::string& shown, std::string_view detail, bool locked) {
    if (locked)
        return Error{"La base de datos está bloqueada por otro programa: «" + shown +
                         "» no se pudo leer; vuelva a intentarlo cuando ese programa termine.",
                     shown};
    return error_with_detail("No se pudo leer la base de datos «" + shown + "»", shown, detail);
}

std::optional<double> number_in_text(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [at, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || at != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace vta::db
