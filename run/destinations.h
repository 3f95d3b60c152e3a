// What the chosen output destination adds to a print run: the print-to-file
// set-up ("Disco"), the empty plain file ("Archivo"), the numbered page-image
// copies with their list file ("MetaFile"), the preview and the printing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/page_queue.h"
#include "host/preview.h"
#include "host/run_outcome.h"
#include "platform/text.h"
#include "platform/text_file.h"

namespace vta {

// "Disco" is compared exactly; the other two ignore case. All ignore trailing blanks.
bool is_disco(const FixedString<9>& destino);
bool is_archivo(const FixedString<9>& destino);
bool is_metafile(const FixedString<9>& destino);

// Switches the printer to KRX.GENPRINT, printing to the file KRX.TMPFILE, and
// keeps the former printer's name in KRX.SAVPRINTER. Nothing restores it.
void setup_print_to_file();

void set_copies(int copies);

// Leaves base & ".krt" empty and open; the outcome names it, or tells that it
// could not be created.
void prepare_plain_file(TextFile& file, RunOutcome& outcome);
void close_plain_file(TextFile& file);

// Copies every page image that opens and is not empty to base & NNN & ".wmf"
// and, when at least one was copied, names the copies in base & ".wkr".
// Returns the number of copies; the outcome names them and the list, or tells
// the first copy or list write that failed (no list follows a failed copy).
std::int32_t export_page_images(const PageImageQueue& pages, TextFile& file, RunOutcome& outcome);

// Shows the pages; nonzero when the user chose to print.
std::uint8_t run_preview(PrintPreviewClass& preview, PageImageQueue& pages);

// Sends every page to the current printer (or its print file) as "FACTURA DE
// VENTA" of the company, one document per invoice: page_invoices holds the
// invoice number of each page. The outcome says where they went, or why they
// could not be printed.
void print_pages(const PageImageQueue& pages, const std::vector<std::string>& page_invoices,
                 std::string_view company, RunOutcome& outcome);

}  // namespace vta
