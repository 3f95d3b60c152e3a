#include "app/printing_choices.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/encoding.h"
#include "platform/printer.h"

namespace vta {

namespace fs = std::filesystem;

Result<void> printing_choices_ok(const DeviceAnswers& device) {
    if (!device.printer.empty()) {
        const std::vector<std::string> queues = printer_names();
        if (std::find(queues.begin(), queues.end(), device.printer) == queues.end()) {
            std::string list;
            for (const std::string& q : queues) list.append(list.empty() ? "" : ", ").append(cp1252_to_utf8(q));
            const std::string printer = cp1252_to_utf8(device.printer);
            return Error{"No existe la impresora " + printer + ". " +
                             (queues.empty() ? std::string("Esta máquina no tiene impresoras.")
                                             : "Las impresoras de esta máquina son: " + list + "."),
                         printer};
        }
    }
    if (!device.print_file.empty()) {
        const fs::path folder = fs::path(os_path(device.print_file)).parent_path();
        if (!folder.empty() && !fs::is_directory(folder))
            return Error{"No existe la carpeta del PDF: " + folder.string() + ".", folder.string()};
    }
    if (!device.print_folder.empty()) {
        const fs::path folder = os_path(device.print_folder);
        std::error_code ec;
        fs::create_directory(folder, ec);
        if (!fs::is_directory(folder))
            return Error{"No se pudo crear la carpeta de los PDF por factura: " + folder.string() +
                             (ec ? " (" + ec.message() + ")." : "."),
                         folder.string()};
    }
    return {};
}

}  // namespace vta
