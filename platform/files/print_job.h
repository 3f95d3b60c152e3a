// SPDX-License-Identifier: Apache-2.0
// The printer settings the runtime keeps for each thread, and printing
// of stored page images. Settings apply to printing started after they change.
// Printer and file names are Windows-1252 bytes. The printing itself is the
// print system's, which the device room installs.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/path_list.h"
#include "platform/base/result.h"
#include "platform/page/page.h"

namespace vta {

class PrinterSettings {
public:
    // Initially the system's default printer; empty when there is none.
    std::string current_printer();
    void set_current_printer(std::string_view name);
    bool print_to_file();
    void set_print_to_file(bool on);
    std::string print_file_name();
    void set_print_file_name(std::string_view name);
    // With printing to a file: a folder that receives one PDF per document
    // besides (or, without a print file name, instead of) the print file.
    std::string print_folder();
    void set_print_folder(std::string_view name);
    // PDF files as PDF/A-1b.
    bool pdf_a();
    void set_pdf_a(bool on);
    int copies();
    // Fewer than one copy prints one.
    void set_copies(int n);

private:
    bool printer_known_ = false;
    std::string printer_;
    bool to_file_ = false;
    std::string file_name_;
    std::string folder_;
    bool pdf_a_ = false;
    int copies_ = 1;
};

PrinterSettings& printer_settings();

// Pages that belong together, such as one invoice's: count of the job's page
// images from first. Its name names its own PDF in the print folder (made safe
// for the file system, never twice).
struct PrintDocument {
    std::string name;
    std::size_t first = 0, count = 0;
};

// Tells, page by page in order, which pages begin a document: the first, one
// of another invoice than the page before, and the first page of an invoice
// (two invoices side by side may carry one number).
class DocumentBreaks {
public:
    // number: the page's invoice, without trailing blanks.
    bool begins(std::string_view number, bool invoice_first) {
        const bool begins = first_ || number != last_ || invoice_first;
        first_ = false;
        if (number != last_) last_.assign(number);
        return begins;
    }

private:
    bool first_ = true;
    std::string last_;
};

// The page images in order, held by the caller, and what a PDF says about
// itself; texts are Windows-1252. A batch's job holds no copy of its page
// names and a few dozen bytes per document.
struct PrintJob {
    std::string title, author, subject;
    std::string document_subject;   // a document's subject is this followed by its name
    std::string document_title;     // and its own PDF's title; the job's title when empty
    std::string documents_subject;  // several's: this, the first's name, " a " and the last's
    const PathList* files = nullptr;
    std::vector<PrintDocument> documents;
};

// The subject of a job's pages that make `documents` documents, the first and
// the last of them named so.
std::string job_subject(const PrintJob& job, std::size_t documents, std::string_view first, std::string_view last);

// Where printing sent the pages: the print file and the folder of one PDF per
// document, or the printer (Windows-1252).
struct PrintTarget {
    bool to_file = false;
    std::string name;    // the print file (empty when only the folder was asked for) or the printer
    std::string folder;  // the per-document PDFs; empty when none
};

// Reads each page image and prints the pages in order, the whole set as many
// times as the copies say: with printing to a file on, into the print file
// and, when a print folder is set, one file per document there; else as one
// job named by the title on the current printer. An error naming the file or
// printer when something could not be printed or a page could not be read.
Result<PrintTarget> print_page_files(const PrintJob& job);

// A print job that takes its pages while they are composed, so that they need
// no file of their own: each page goes into the PDFs as it comes.
class PagePrinter {
public:
    virtual ~PagePrinter() = default;
    // The next page: number is its invoice's (without trailing blanks),
    // invoice_first whether it begins that invoice.
    virtual void add(const Page& page, std::string_view number, bool invoice_first) = 0;
    virtual std::size_t pages() const = 0;
    // Prints the pages added as print_page_files prints the job of the same
    // pages. Without this call nothing is printed and nothing of the job
    // stays behind.
    virtual Result<PrintTarget> finish() = 0;
};

// Starts printing as the thread's settings say now, for a job that says of
// itself what describe tells when the first page comes (its subject,
// documents and files aside); null when the pages are needed more than once
// (copies into a file), which print_page_files then prints.
std::unique_ptr<PagePrinter> start_printing(std::function<PrintJob()> describe);

// The machine's printers (its CUPS queues), by name.
std::vector<std::string> printer_names();

// What prints: the machine's printers and what a job is printed with.
class PrintSystem {
public:
    virtual ~PrintSystem() = default;
    // The system's default printer; empty when there is none.
    virtual std::string default_printer() const = 0;
    virtual std::vector<std::string> printer_names() const = 0;
    virtual Result<PrintTarget> print(const PrintJob& job, PrinterSettings& settings) const = 0;
    virtual std::unique_ptr<PagePrinter> start(std::function<PrintJob()> describe, PrinterSettings& settings) const = 0;
};

// Installed once, before anything prints, by the room that prints; it must
// live as long as the process.
void set_print_system(const PrintSystem& system);

}  // namespace vta
