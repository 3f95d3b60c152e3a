// SPDX-License-Identifier: Apache-2.0
// What the last call of VTA51 on the calling thread produced, for a host
// program that must tell its user the truth: VTA51 itself returns nothing,
// and GLOBALRESPONSE only says whether the run got past its output dialog.
//
//     VTA51();
//     const vta::LastRun run = vta::last_run();
//     for (const std::string& m : run.messages) std::fprintf(stderr, "%s\n", m.c_str());
//     if (run.end != vta::RunEnd::done) return 1;
//
// Texts are UTF-8, whole Spanish sentences. Each thread has its own last run:
// runs on other threads never change what this one reads.
#pragma once

#include <string>
#include <vector>

namespace vta {

// How the run ended, from the worst: the first that applies.
enum class RunEnd {
    not_run,          // no run of VTA51 on this thread yet
    interrupted,      // a signal (SIGINT, SIGTERM, SIGHUP) stopped it: no output
    stopped,          // the user has no right to the process, or the output dialog was not completed
    failed,           // a fault of the database or the machine: nothing was exported or printed
    output_failed,    // the pages were composed, but an output failed (printer, PDF, export, plain file)
    some_unprinted,   // the output is complete, but a queued invoice printed nothing, or none was queued
    done,             // everything asked for was produced
};

// A queued consecutive that printed nothing, and why.
struct InvoiceNotPrinted {
    std::string consecutive;
    std::string reason;  // "No existe la factura 99.", "La factura 3 no se imprimió: tercero no encontrado."
};

struct LastRun {
    RunEnd end = RunEnd::not_run;
    int invoices_printed = 0;  // invoices drawn to their totals
    int pages = 0;             // pages composed
    std::vector<InvoiceNotPrinted> unprinted;
    std::string stop;                        // why the run stopped before composing; empty when it did not
    std::string failure;                     // the fault that failed the run; empty when none
    std::vector<std::string> output_errors;  // each output that failed, once
    // Every sentence above in this order, for the person: the stop, each
    // unprinted invoice, the failure, each output error.
    std::vector<std::string> messages;
};

// A copy of the calling thread's last run.
LastRun last_run();

}  // namespace vta
