// The vta51 command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/host_setup.h"

namespace vta {

enum class Command { help, print, create_database, demo };

struct Options {
    Command command = Command::help;
    std::string target;             // crear-bd FILE, demo DIR
    std::string database;
    std::string company = "01";
    std::string user;               // empty: the login name
    std::string application = "VTA";
    std::string application_type;
    bool destination_given = false;
    DeviceAnswers device;
    bool print_from_preview = false;
    std::optional<bool> windows;    // unset: real windows when there is a display
    bool all_invoices = false;
    std::vector<std::string> consecutives;
};

// Parses argv (UTF-8); texts that reach the module are converted to Windows-1252.
// On a usage error returns nothing and sets error (Spanish).
std::optional<Options> parse_options(int argc, char** argv, std::string& error);

extern const char* const kUsage;

// The person running the command: $USER, else the session's login name, else "admin".
std::string login_name();

}  // namespace vta
