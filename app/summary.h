// SPDX-License-Identifier: Apache-2.0
// What the command says about a run, all of it read from the run's outcome:
// the messages for standard error, the closing line and the exit status.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/run_outcome.h"

namespace vta {

// The exit statuses of the command; the README and --help list them.
enum ExitStatus : int {
    exit_done = 0,            // everything asked for was produced
    exit_usage = 1,           // options, database, company or output folder wrong; no run
    exit_not_run = 2,         // right refused or output dialog not completed
    exit_run_failed = 3,      // the run failed (a read, a page that could not be stored): no output
    exit_output_failed = 4,   // the run went through but printing, the PDF, the export or the plain file failed
    exit_some_unprinted = 5,  // output complete, but a selected invoice printed nothing, or none was selected
    exit_interrupted = 128,   // plus the signal that stopped the run: 130 SIGINT, 143 SIGTERM, 129 SIGHUP
};

// The statuses as --help lists them.
extern const char* const kExitStatuses;

// The closing line of a run that went through; UTF-8.
std::string closing_line(const RunOutcome& outcome);

ExitStatus exit_status(const RunOutcome& outcome);

// What the command's window tells the person at the screen, UTF-8: what went
// wrong and what was produced; the whole list in details when it is too long
// for a box. Nothing when everything asked for was produced, the person
// cancelled the output dialog, or a signal stopped the run (nobody waits).
struct WindowReport {
    std::string text, details;
};
// The user and application (Windows-1252) are the ones whose right was asked;
// more are what the command itself said after the run (UTF-8), failures too.
std::optional<WindowReport> window_report(const RunOutcome& outcome, std::string_view user,
                                          std::string_view application, const std::vector<std::string>& more = {});

// The report of a run refused before it started, or of a refused right.
WindowReport window_report(const std::string& refusal);

}  // namespace vta
