// SPDX-License-Identifier: Apache-2.0
// The vta51 command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/host_setup.h"
#include "platform/base/result.h"

namespace vta {

enum class Command { help, version, print, create_database, demo, import };

struct Options {
    Command command = Command::help;
    Command help_for = Command::help;  // the command whose help was asked for; help: all of them
    std::string target;             // crear-bd FILE, demo DIR, importar's CSV file
    std::string table;              // importar TABLE
    std::string database;
    std::string company = "01";
    std::string user;               // empty: the account name
    std::string application = "VTA";
    std::string application_type;
    bool destination_given = false; // no output-device dialog: the command line chose
    DeviceAnswers device;
    bool print_from_preview = false;
    bool quiet = false;             // -q: no window titles nor progress texts on standard error
    std::optional<bool> windows;    // unset: real windows when there is a display
    bool all_invoices = false;
    std::vector<std::string> consecutives;
    // The package each electronic invoice's buyer receives: the folder of the
    // ZIPs (UTF-8, as typed; empty: none), the folder of the provider's
    // AttachedDocuments, and a mail message per invoice besides.
    std::string package_folder;
    std::string documents_folder;
    bool mail = false;
};

// Parses argv (UTF-8) in the usual way: options and arguments in any order,
// --opt=value or --opt value, "--" ends the options, -h/--help anywhere.
// Texts that reach the module are converted to Windows-1252. A usage error
// is an error in Spanish.
Result<Options> parse_options(int argc, char** argv);

// The help of one command, or of all of them (Command::help).
std::string usage(Command topic);
// What --version shows.
std::string version_text();

// The name of the account the command runs as (UTF-8); nothing when the
// system knows no name for it.
std::optional<std::string> account_name();

}  // namespace vta
