// SPDX-License-Identifier: Apache-2.0
#include "run/destinations.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "host/globals.h"
#include "host/run_outcome.h"
#include "platform/base/encoding.h"
#include "platform/files/interrupt.h"
#include "platform/files/print_job.h"
#include "platform/files/whole_file.h"

namespace vta {

namespace {

// The first line of the page-image list file: a report area at (271, 479),
// 7927 by 10063, on a user-defined paper of 8500 by 11000 thousandths of an
// inch, and a detail section without a position.
constexpr std::string_view kListHeader = "#REPORT,AT(271,479,7927,10063),PAPER(PAPER:USER,8500,11000)#DETAIL,AT()";

// Room for the 60-byte base and the longest suffix.
constexpr std::size_t kNameBytes = 96;

struct FileName {
    char bytes[kNameBytes];
    std::size_t size = 0;
    std::string_view view() const { return {bytes, size}; }
};

// base & the ordinal in three digits & ".wmf"; past 999 the number grows a digit.
FileName copy_name(std::string_view base, std::int32_t ordinal) {
    char digits[16];
    const int n = std::snprintf(digits, sizeof digits, "%03d", static_cast<int>(ordinal));
    FileName name;
    TextBuilder b(name.bytes, kNameBytes);
    b << base << std::string_view(digits, static_cast<std::size_t>(n)) << ".wmf";
    name.size = b.size();
    return name;
}

FileName base_with(std::string_view suffix) {
    FileName n;
    TextBuilder b(n.bytes, kNameBytes);
    b << KRX.TMPFILE.clip() << suffix;
    n.size = b.size();
    return n;
}

// Line ends of the list file's records.
constexpr std::string_view kLineEnd = "\r\n";

constexpr std::size_t kListPieceBytes = 64 * 1024;

Error export_interrupted() { return {"Se interrumpió la exportación de las páginas.", {}}; }

}  // namespace

void setup_print_to_file() {
    PrinterSettings& printer = printer_settings();
    KRX.SAVPRINTER = printer.current_printer();
    printer.set_current_printer(KRX.GENPRINT.view());
    printer.set_print_to_file(true);
    printer.set_print_file_name(KRX.TMPFILE.clip());
}

void set_copies(int copies) { printer_settings().set_copies(copies); }

void prepare_plain_file(TextFile& file, RunOutcome& outcome) {
    const FileName name = base_with(".krt");
    file.set_name(name.view());
    WholeFile empty;
    Result<void> made = empty.create(name.view());
    if (made) made = empty.finish();
    if (made) made = put_in_place({&empty, 1});
    if (made)
        if (const int e = file.open(TextFile::Access::read_write_deny_write); e != 0) {
            const std::string shown = cp1252_to_utf8(name.view());
            made = system_error("No se pudo abrir el archivo " + shown, shown, e);
        }
    if (!made) {
        outcome.output_errors.push_back(made.error());
        return;
    }
    outcome.plain_file = file.name();
}

void close_plain_file(TextFile& file) { file.close(); }

PreparedCopies::PreparedCopies() : base_(KRX.TMPFILE.clip()) {}

PreparedCopies::~PreparedCopies() {
    for (std::size_t i = 0; i < made_.size(); ++i) drop(first_ + i, made_[i]);
}

void PreparedCopies::drop(std::size_t entry, std::optional<std::uint32_t> suffix) const {
    if (suffix) remove_temporary(copy_name(base_, static_cast<std::int32_t>(entry + 1)).view(), *suffix);
}

void PreparedCopies::make(std::size_t entry, const std::string& page) {
    {
        const std::lock_guard lock(mutex_);
        if (ended_ || entry < first_) return;
    }
    WholeFile copy;
    const bool made = static_cast<bool>(copy.create_copy(copy_name(base_, static_cast<std::int32_t>(entry + 1)).view(), page));
    const std::lock_guard lock(mutex_);
    if (!made) {
        ended_ = true;
        return;
    }
    const std::size_t at = entry - first_;
    if (made_.size() <= at) made_.resize(at + 1);
    made_[at] = copy.release();
}

std::optional<std::uint32_t> PreparedCopies::take(std::size_t entry) {
    const std::lock_guard lock(mutex_);
    // The export goes forward: the entries before this one are not asked for
    // again, and what they hold goes now, so that the export's own list of
    // names grows as this one shrinks.
    while (first_ < entry && !made_.empty()) {
        drop(first_, made_.front());
        made_.pop_front();
        ++first_;
    }
    if (first_ != entry || made_.empty()) return std::nullopt;
    const std::optional<std::uint32_t> suffix = made_.front();
    made_.pop_front();
    ++first_;
    return suffix;
}

std::int32_t export_page_images(const PageImageQueue& pages, TextFile& file, RunOutcome& outcome,
                                PreparedCopies* prepared, const std::function<void()>& pages_read) {
    const std::string_view base = KRX.TMPFILE.clip();
    // Copies made for another base are not this export's.
    if (prepared && prepared->base_ != base) prepared = nullptr;
    WholeFileSet copies;
    const std::size_t n = pages.size();
    const auto failed = [&outcome](const Error& error) {
        outcome.output_errors.push_back(error);
        return 0;
    };
    for (std::size_t i = 0; i < n; ++i) {
        if (interrupted()) return failed(export_interrupted());
        const std::string page = pages.name(i);
        file.set_name(page);
        if (file.open(TextFile::Access::read_only_deny_all) != 0) {
            file.close();
            continue;
        }
        if (file.size() == 0) {
            file.close();
            continue;
        }
        file.close();
        const auto ordinal = static_cast<std::int32_t>(copies.size() + 1);
        const FileName name = copy_name(base, ordinal);
        // A copy made beforehand serves when this page is that many-th copy.
        if (prepared && static_cast<std::size_t>(ordinal) == i + 1)
            if (const auto suffix = prepared->take(i)) {
                copies.add_made(name.view(), *suffix);
                continue;
            }
        const Result<void> written = copies.add_copy(name.view(), page);
        // A list of some of the pages would pass for the whole export.
        if (!written) return failed(written.error());
    }
    if (pages_read) pages_read();
    const std::size_t count = copies.size();
    if (count == 0) return 0;

    WholeFile list_file;
    Result<void> written = list_file.create(base_with(".wkr").view());
    // The list goes out in pieces: a batch's list is as long as its pages.
    std::string piece;
    piece.append(kListHeader).append(kLineEnd);
    for (std::size_t k = 0; written && k <= count; ++k) {
        if (k < count) piece.append(copies.name(k)).append(kLineEnd);
        if (piece.size() >= kListPieceBytes || k == count) {
            written = list_file.write(piece.data(), piece.size());
            piece.clear();
        }
    }
    if (written) written = list_file.finish();
    if (written && interrupted()) written = export_interrupted();
    // The list goes last: a reader who finds the new list finds its copies.
    if (written) written = copies.add(list_file);
    if (!written) return failed(written.error());
    ExportedCopies exported{copies.name(0), copies.name(count - 1), static_cast<int>(count)};
    if (written = copies.put_in_place(WholeFileSet::Last::list_of_the_others); !written) return failed(written.error());
    outcome.exported = std::move(exported);
    outcome.export_list = list_file.name();
    return static_cast<std::int32_t>(count);
}

std::uint8_t run_preview(PrintPreviewClass& preview, PageImageQueue& pages) {
    preview.init(pages);
    preview.allow_user_zoom = true;
    preview.maximize = true;
    const std::uint8_t result = preview.display(0, 1, 1, 1);
    preview.close();
    return result;
}

namespace {

// "FACTURA DE VENTA" of the company, one document per invoice titled with its number.
PrintJob invoice_job(std::string_view company, bool electronic) {
    // The title the form itself prints (Windows-1252).
    const std::string title = electronic ? "FACTURA ELECTR\xD3NICA DE VENTA" : "FACTURA DE VENTA";
    return {title, std::string(clip(company)), {}, "Factura de venta ", title + " ", "Facturas de venta ", nullptr, {}};
}

// The job's documents and subject for its pages: page_invoices holds the
// invoice number of each page, invoice_first_pages whether it begins its
// invoice. The pages of one invoice follow each other: the invoice break
// starts every invoice on a new page. Counted first, the documents take no
// more room than they fill.
void describe_documents(PrintJob& job, std::size_t pages, const TextList& page_invoices,
                        const std::vector<bool>& invoice_first_pages) {
    const auto number = [&](std::size_t i) {
        return clip(i < page_invoices.size() ? page_invoices[i] : std::string_view());
    };
    const auto first = [&](std::size_t i) { return i < invoice_first_pages.size() && invoice_first_pages[i]; };
    std::size_t documents = 0;
    DocumentBreaks counted;
    for (std::size_t i = 0; i < pages; ++i) documents += counted.begins(number(i), first(i));
    job.documents.reserve(documents);
    DocumentBreaks breaks;
    for (std::size_t i = 0; i < pages; ++i) {
        if (breaks.begins(number(i), first(i))) job.documents.push_back({std::string(number(i)), i, 0});
        ++job.documents.back().count;
    }
    if (!job.documents.empty())
        job.subject = job_subject(job, job.documents.size(), job.documents.front().name, job.documents.back().name);
}

void printed_to(Result<PrintTarget> printed, std::size_t pages, RunOutcome& outcome) {
    if (!printed)
        outcome.output_errors.push_back(printed.error());
    else if (pages != 0)
        outcome.printed = *std::move(printed);
}

}  // namespace

void print_pages(const PageImageQueue& pages, const TextList& page_invoices,
                 const std::vector<bool>& invoice_first_pages, std::string_view company, bool electronic,
                 RunOutcome& outcome) {
    PrintJob job = invoice_job(company, electronic);
    job.files = &pages.names();
    describe_documents(job, pages.size(), page_invoices, invoice_first_pages);
    printed_to(print_page_files(job), pages.size(), outcome);
}

std::unique_ptr<PagePrinter> start_invoice_printing(std::string_view company, const bool& electronic) {
    return start_printing([company = std::string(company), &electronic] { return invoice_job(company, electronic); });
}

void finish_printing(PagePrinter& printer, RunOutcome& outcome) { printed_to(printer.finish(), printer.pages(), outcome); }

}  // namespace vta
