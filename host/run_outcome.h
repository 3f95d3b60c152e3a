// SPDX-License-Identifier: Apache-2.0
// What one print run produced, filled by the run from the results of its own
// steps and handed to the host as the run returns, on the calling thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.h"
#include "platform/files/print_job.h"

namespace vta {

// Why a consecutive of the queue, or one invoice of it, printed nothing.
enum class Unprinted {
    not_found,         // no invoice header has the consecutive
    customer_missing,  // every header of it names a customer that does not exist
    data_fault,        // one invoice of it: its header, items or master rows hold a value they cannot (error)
};

struct UnprintedInvoice {
    std::string consecutive;  // Windows-1252, as queued
    Unprinted reason;
    Error error = {};  // the fault of the invoice's data, for data_fault
};

// Why the run ended before composing pages.
enum class Stop {
    none,
    right_refused,                // the user may not run the process
    device_dialog_not_completed,  // the output-device dialog was cancelled
};

// A failure that ends the run: the consecutive being printed (empty when
// the run was not at one) and what went wrong.
struct RunFailure {
    std::string consecutive;  // Windows-1252
    Error error;
};

// The page copies of an export, Windows-1252. A batch may make hundreds of
// thousands, numbered in order: the first and the last name them all.
struct ExportedCopies {
    std::string first, last;
    int count = 0;
    bool empty() const { return count == 0; }
};

// An electronic invoice the run printed, as its page shows it, for the
// package its buyer receives (Windows-1252).
struct PrintedElectronicInvoice {
    std::string number;    // FCT.N_FACTURA
    std::string date;      // the invoice date, YYYY-MM-DD
    std::string cufe;      // the CUFE the page prints
    std::string customer;  // FCT.IDTERCERO
};

// The issuer of a run's electronic invoices, from the company's settings.
struct ElectronicIssuer {
    std::string nit;        // digits without the check digit
    std::string name;       // the legal name
    std::string trade_name; // the alternate name
};

struct RunOutcome {
    Stop stopped = Stop::none;
    int invoices_printed = 0;  // invoice headers drawn to their totals
    std::vector<UnprintedInvoice> unprinted;
    // The run's first failure, a fault of the database or the machine;
    // nothing is exported or printed after one. A fault of one invoice's data
    // leaves out that invoice only, among the unprinted.
    std::optional<RunFailure> failure;

    int pages_composed = 0;
    int pages_not_stored = 0;  // the first one's error is the run's failure

    ExportedCopies exported;
    std::string export_list;            // the list file naming them; empty when none
    std::string plain_file;             // the empty plain file left open for the run
    bool print_asked = false;           // the preview answered "print"
    std::optional<PrintTarget> printed;
    // The outputs that failed (export, plain file, printing), each once.
    std::vector<Error> output_errors;
    // The electronic invoices printed, in the order of their pages; empty when
    // the company does not issue electronic invoices.
    std::vector<PrintedElectronicInvoice> electronic;
    ElectronicIssuer issuer;
    int interrupted_by = 0;  // the signal (SIGINT, SIGTERM, SIGHUP) that stopped the run; 0 when none

    // Records the first failure; later ones are consequences of it.
    void fail(std::string_view consecutive, Error error);
    bool failed() const { return failure.has_value(); }
};

// The host's hook: the run hands over its outcome as it returns. Each thread
// keeps its own, so runs on several threads at once never see each other's.
void receive_run_outcome(RunOutcome outcome);
// The outcome of the calling thread's last run; nullptr before its first.
const RunOutcome* last_run_outcome();

}  // namespace vta
