// SPDX-License-Identifier: Apache-2.0
#include "platform/files/print_job.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace vta {

namespace {

// Keeps print settings for each thread and passes the printing itself to one print system that is
// installed at run time. The settings object only stores values; listing printers, printing stored
// pages and starting a page-by-page job all go through print_system(), which ends the process when
// nothing is installed. Installation therefore comes before the first of these calls, and before
// the first read of a current printer that was not set.
constinit std::atomic<const PrintSystem*> installed{nullptr};

// A runtime built without its printing room cannot print at all.
const PrintSystem& print_system() {
    const PrintSystem* system = installed.load();
    if (!system) {
        std::fputs("vta51: no hay con qué imprimir\n", stderr);
        std::abort();
    }
    return *system;
}

}  // namespace

void set_print_system(const PrintSystem& system) { installed.store(&system); }

// The default is asked for once and then remembered, even when the answer is empty, so this thread
// does not notice a later change of default. Setting a printer first avoids the question
// altogether.
std::string PrinterSettings::current_printer() {
    if (!printer_known_) {
        printer_ = print_system().default_printer();
        printer_known_ = true;
    }
    return printer_;
}

void PrinterSettings::set_current_printer(std::string_view name) {
    printer_ = name;
    printer_known_ = true;
}

bool PrinterSettings::print_to_file() {
    return to_file_;
}

void PrinterSettings::set_print_to_file(bool on) {
    to_file_ = on;
}

std::string PrinterSettings::print_file_name() {
    return file_name_;
}

void PrinterSettings::set_print_file_name(std::string_view name) {
    file_name_ = name;
}

std::string PrinterSettings::print_folder() {
    return folder_;
}

void PrinterSettings::set_print_folder(std::string_view name) {
    folder_ = name;
}

bool PrinterSettings::pdf_a() {
    return pdf_a_;
}

void PrinterSettings::set_pdf_a(bool on) {
    pdf_a_ = on;
}

int PrinterSettings::copies() {
    return copies_;
}

void PrinterSettings::set_copies(int n) {
    copies_ = std::max(n, 1);
}

// Each thread's runs print with their own settings: another thread's run
// never changes the printer, the file or the copies of this one.
PrinterSettings& printer_settings() {
    thread_local PrinterSettings settings;
    return settings;
}

std::vector<std::string> printer_names() { return print_system().printer_names(); }

// With 3 documents from "A1" to "A9" the result is documents_subject followed by "A1 a A9". With
// one, last is ignored; with none, even the prefix is left out.
std::string job_subject(const PrintJob& job, std::size_t documents, std::string_view first, std::string_view last) {
    if (documents == 0) return {};
    if (documents == 1) return job.document_subject + std::string(first);
    return job.documents_subject + std::string(first) + " a " + std::string(last);
}

Result<PrintTarget> print_page_files(const PrintJob& job) { return print_system().print(job, printer_settings()); }

std::unique_ptr<PagePrinter> start_printing(std::function<PrintJob()> describe) {
    return print_system().start(std::move(describe), printer_settings());
}

}  // namespace vta
