// SPDX-License-Identifier: Apache-2.0
#include "app/printing_choices.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <vector>

#include "app/path_kind.h"
#include "app/print_scheduler.h"
#include "platform/base/encoding.h"
#include "platform/files/print_job.h"

namespace vta {

namespace fs = std::filesystem;

Result<void> printing_choices_ok(const DeviceAnswers& device) {
    if (!device.printer.empty()) {
        const std::vector<std::string> queues = printer_names();
        if (std::find(queues.begin(), queues.end(), device.printer) == queues.end()) {
            std::string list;
            for (const std::string& q : queues) list.append(list.empty() ? "" : ", ").append(cp1252_to_utf8(q));
            const std::string printer = cp1252_to_utf8(device.printer);
            if (queues.empty() && !print_scheduler_answers())
                return Error{"No se puede imprimir en " + printer + ": el servidor de impresión (CUPS) de " +
                                 print_scheduler_name() + " no responde. Inicie el servicio cups (por ejemplo con "
                                 "«systemctl start cups») o nombre otro servidor con CUPS_SERVER.",
                             printer};
            return Error{"No existe la impresora " + printer + ". " +
                             (queues.empty() ? std::string("Esta máquina no tiene impresoras.")
                                             : "Las impresoras de esta máquina son: " + list + "."),
                         printer};
        }
    }
    if (!device.print_file.empty()) {
        const std::string folder = fs::path(os_path(device.print_file)).parent_path().string();
        if (!folder.empty()) {
            const auto found = is_of_type(folder, S_IFDIR, "No se puede usar la carpeta del PDF " + folder);
            if (!found) return found.error();
            if (!*found) return Error{"No existe la carpeta del PDF: " + folder + ".", folder};
        }
    }
    if (!device.print_folder.empty()) {
        const std::string folder = os_path(device.print_folder);
        if (auto made = folder_made(folder, "No se pudo crear la carpeta de los PDF por factura " + folder); !made)
            return made;
    }
    return {};
}

}  // namespace vta
