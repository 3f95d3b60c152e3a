#include "platform/result.h"

#include <cstring>

namespace vta {

Error error_with_detail(std::string lead, std::string subject, std::string_view detail) {
    // libpq ends its messages with a newline, some systems with a full stop.
    while (!detail.empty() && (detail.back() == '\n' || detail.back() == ' ' || detail.back() == '.'))
        detail.remove_suffix(1);
    Error e{std::move(lead), std::move(subject)};
    if (!detail.empty()) {
        e.message += ": ";
        e.message += detail;
    }
    e.message += '.';
    return e;
}

Error system_error(std::string lead, std::string subject, int errnum) {
    return error_with_detail(std::move(lead), std::move(subject), std::strerror(errnum));
}

}  // namespace vta
