// SPDX-License-Identifier: Apache-2.0
#include "platform/base/result.h"

#include <cerrno>
#include <cstring>

namespace vta {

// Builds error messages as a lead, a colon with the detail, and one closing full stop. System
// errors take the same path once their number has been turned into a reason. The lead must come
// without its own full stop, since one is added here.
Error error_with_detail(std::string lead, std::string subject, std::string_view detail) {
    // libpq ends its messages with a newline, some systems with a full stop.
    while (!detail.empty() && (detail.back() == '\n' || detail.back() == ' ' || detail.back() == '.'))
        detail.remove_suffix(1);
    Error e{std::move(lead), std::move(subject)};
    // A detail made up only of newlines, blanks and stops is empty by now, so the message is just
    // the lead and its stop.
    if (!detail.empty()) {
        e.message += ": ";
        e.message += detail;
    }
    e.message += '.';
    return e;
}

namespace {

// The reasons a person meets most, in Spanish; the system's own words otherwise.
const char* reason(int errnum, Attempt attempt) {
    switch (errnum) {
        case ENOSPC:
        case EDQUOT: return "no queda espacio en el disco";
        case EFBIG: return "el archivo supera el tamaño máximo permitido";
        case EROFS: return "el sistema de archivos es de solo lectura";
        case EACCES:
        // The one reason that depends on what was tried; the others read the same for both.
        case EPERM: return attempt == Attempt::read ? "no hay permiso para leerlo" : "no hay permiso para escribir allí";
        case ENOENT: return "no existe el archivo o su carpeta";
        case ENOTDIR: return "una parte de la ruta no es una carpeta";
        case EISDIR: return "es una carpeta";
        case ENAMETOOLONG: return "el nombre es demasiado largo";
        case ELOOP: return "hay un bucle de enlaces simbólicos en la ruta";
        case EEXIST: return "ya existe un archivo con ese nombre";
        case EIO: return "error de lectura o escritura en el disco";
        case EMFILE:
        case ENFILE: return "hay demasiados archivos abiertos";
        case ENOMEM: return "no hay memoria suficiente";
        case EBUSY:
        case ETXTBSY: return "el archivo está en uso";
        case EXDEV: return "está en otro sistema de archivos";
        case EPIPE: return "el programa que la leía la cerró";
        // The text belongs to the C library and a later call may overwrite it; system_error copies
        // it into the message at once.
        default: return std::strerror(errnum);
    }
}

}  // namespace

Error system_error(std::string lead, std::string subject, int errnum, Attempt attempt) {
    return error_with_detail(std::move(lead), std::move(subject), reason(errnum, attempt));
}

}  // namespace vta
