// SPDX-License-Identifier: Apache-2.0
// What the chosen output destination adds to a print run: the print-to-file
// set-up ("Disco"), the empty plain file ("Archivo"), the numbered page-image
// copies with their list file ("MetaFile"), the preview and the printing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/page_queue.h"
#include "host/preview.h"
#include "host/run_outcome.h"
#include "platform/base/text.h"
#include "platform/base/text_list.h"
#include "platform/files/print_job.h"
#include "platform/files/text_file.h"

namespace vta {

// Switches the printer to KRX.GENPRINT, printing to the file KRX.TMPFILE, and
// keeps the former printer's name in KRX.SAVPRINTER. Nothing restores it.
void setup_print_to_file();

void set_copies(int copies);

// Leaves base & ".krt" empty and open: an empty file replaces an earlier one
// whole, and a destination that is not a regular file is refused. The outcome
// names it, or tells why it could not be made.
void prepare_plain_file(TextFile& file, RunOutcome& outcome);
void close_plain_file(TextFile& file);

// The copies of a "MetaFile" export made while the batch goes on: once a
// page's file is written, the page gets the second name the export would give
// it as that many-th copy, under its temporary name beside base. The export
// takes over those it finds made for the pages it copies; any it does not
// take go with this object. The first that cannot be made ends the making:
// the export then makes that one itself, and tells why it could not.
class PreparedCopies {
public:
    PreparedCopies();  // for base = KRX.TMPFILE as it is now
    ~PreparedCopies();
    PreparedCopies(const PreparedCopies&) = delete;
    PreparedCopies& operator=(const PreparedCopies&) = delete;

    // For the page store's threads: entry (from 0) of the queue is written, as page.
    void make(std::size_t entry, const std::string& page);

private:
    friend std::int32_t export_page_images(const PageImageQueue&, TextFile&, RunOutcome&, PreparedCopies*,
                                           const std::function<void()>&);
    // The temporary made for entry as copy entry + 1, taken out; none when it
    // was not made. Asked for in the order of the entries.
    std::optional<std::uint32_t> take(std::size_t entry);
    void drop(std::size_t entry, std::optional<std::uint32_t> suffix) const;

    const std::string base_;
    std::mutex mutex_;
    std::size_t first_ = 0;                          // the entry of made_'s front
    std::deque<std::optional<std::uint32_t>> made_;  // the suffix of each entry's copy, when made
    bool ended_ = false;
};

// Copies every page image that opens and is not empty to base & NNN & ".wmf"
// and, when at least one was copied, names the copies in base & ".wkr".
// The copies and the list are written under temporary names and put in place
// together once all are whole, so that a failure or a signal to stop leaves an
// earlier export exactly as it was. Returns the number of copies put in place;
// the outcome names them and the list, or tells the first write that failed.
// A copy that prepared holds made is taken over instead of made again.
// pages_read, when given, is called once no page is read any more, before the
// copies are put in place.
std::int32_t export_page_images(const PageImageQueue& pages, TextFile& file, RunOutcome& outcome,
                                PreparedCopies* prepared = nullptr, const std::function<void()>& pages_read = {});

// Shows the pages; nonzero when the user chose to print.
std::uint8_t run_preview(PrintPreviewClass& preview, PageImageQueue& pages);

// Sends every page to the current printer (or its print file) as "FACTURA DE
// VENTA" of the company ("FACTURA ELECTRÓNICA DE VENTA" when electronic), one
// document per invoice, titled with its number: page_invoices holds the
// invoice number of each page, invoice_first_pages whether it begins its
// invoice. The outcome says where they went, or why they could not be printed.
void print_pages(const PageImageQueue& pages, const TextList& page_invoices,
                 const std::vector<bool>& invoice_first_pages, std::string_view company, bool electronic,
                 RunOutcome& outcome);

// The same printing with the pages handed over as they are composed, for a
// run whose pages nothing else reads; null when the printing needs them from
// their files (print_pages then prints them). electronic is read when the
// first page comes, once the batch has read its settings, and must outlive
// the printer.
std::unique_ptr<PagePrinter> start_invoice_printing(std::string_view company, const bool& electronic);
// Ends that printing as print_pages ends it, for the pages handed over.
void finish_printing(PagePrinter& printer, RunOutcome& outcome);

}  // namespace vta
