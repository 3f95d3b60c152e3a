// SPDX-License-Identifier: Apache-2.0
#include "platform/files/print_job.h"

#include <cups/cups.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>
#include <unistd.h>

#include "platform/base/encoding.h"
#include "platform/files/interrupt.h"
#include "platform/files/safe_name.h"
#include "platform/files/whole_file.h"
#include "platform/page/page.h"
#include "platform/pdf/pdf_info.h"
#include "platform/pdf/pdf_writer.h"
#include "platform/wmf/page_reader.h"
#include "platform/wmf/wmf_player.h"

namespace vta {

namespace {

// Reads each page and adds it to pdf, the whole set `copies` times over; target
// names where the pages go, for a person (UTF-8). The pages are read ahead on a
// thread of their own.
Result<void> draw_pages(PdfWriter& pdf, PathSpan files, int copies, const std::string& target) {
    PageReader pages(files, copies);
    Page page;
    for (std::size_t n = 0; n < files.size() * static_cast<std::size_t>(copies); ++n) {
        if (interrupted()) return Error{"Se interrumpió la impresión en " + target + ".", target};
        // The reader gives exactly this many pages, or the error of the one it could not read.
        if (const Result<bool> read = pages.next(page); !read) {
            const std::string page_name = cp1252_to_utf8(pages.file());
            return error_with_detail("No se pudo leer la página " + page_name, page_name, read.error().message);
        }
        pdf.add(page);
        // A file that stopped taking bytes (a full disk) is not drawn to the end.
        if (pdf.failed()) break;
    }
    return {};
}

// Writes the PDF of the files straight into file, created for name
// (Windows-1252), `copies` times over; the destination is replaced only when
// the caller puts the file in place.
Result<void> make_pdf(WholeFile& file, const std::string& name, const PdfInfo& info, int copies, PathSpan files) {
    if (auto created = file.create(name); !created) return created;
    PdfWriter pdf(file, info);
    if (auto drawn = draw_pages(pdf, files, copies, cp1252_to_utf8(name)); !drawn) return drawn;
    if (auto written = pdf.finish(); !written) return written;
    return file.finish();
}

PdfInfo pdf_info(const PrintJob& job, std::string_view title, std::string_view subject, bool pdf_a) {
    return {cp1252_to_utf8(title), cp1252_to_utf8(job.author), cp1252_to_utf8(subject), "vta51", pdf_a};
}

// A document's own PDF is titled by its name, for the archive and the mail it goes in.
std::string document_title(const PrintJob& job, std::string_view name) {
    return job.document_title.empty() ? job.title : job.document_title + std::string(name);
}

PathSpan all_files(const PrintJob& job) {
    return {job.files, 0, job.files ? job.files->size() : 0};
}

// Why a queue refused a job: in Spanish for the reasons a person meets most,
// in the daemon's own words otherwise.
std::string refusal_reason() {
    switch (cupsLastError()) {
        case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS: return "la cola no acepta trabajos";
        case IPP_STATUS_ERROR_NOT_FOUND: return "la cola ya no existe";
        case IPP_STATUS_ERROR_FORBIDDEN:
        case IPP_STATUS_ERROR_NOT_AUTHORIZED: return "no hay permiso para imprimir en ella";
        case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE: return "el servicio de impresión no responde";
        default: return cupsLastErrorString();
    }
}

// The folder of temporary files, as the system names it: $TMPDIR, else /tmp.
std::string temporary_folder() {
    const char* dir = std::getenv("TMPDIR");
    std::string folder = dir && *dir ? dir : "/tmp";
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

// The paper of a page, by its name in the IPP media of CUPS: the form's is letter.
std::string media_for(const Page& page) {
    const int w = std::min(page.width, page.height), h = std::max(page.width, page.height);
    if (w == kLetterWidth && h == kLetterHeight) return "Letter";
    char custom[64];
    std::snprintf(custom, sizeof custom, "Custom.%gx%gin", w / 1000.0, h / 1000.0);
    return custom;
}

// A printer's queue as the print server knows it; name is Windows-1252.
struct Queue {
    std::string shown;  // the name, UTF-8
    std::string queue, instance;
    std::string target;  // for a person
};

Result<Queue> find_queue(const std::string& name) {
    Queue q;
    q.shown = cp1252_to_utf8(name);
    if (name.empty()) return Error{"No hay una impresora predeterminada.", {}};
    // A queue's instance ("queue/instance") prints on the queue.
    const std::size_t slash = q.shown.find('/');
    q.queue = q.shown.substr(0, slash);
    q.instance = slash == std::string::npos ? std::string() : q.shown.substr(slash + 1);
    cups_dest_t* dest =
        cupsGetNamedDest(CUPS_HTTP_DEFAULT, q.queue.c_str(), q.instance.empty() ? nullptr : q.instance.c_str());
    if (!dest) return Error{"No hay impresora disponible: " + q.shown + ".", q.shown};
    cupsFreeDests(1, dest);
    q.target = "la impresora " + q.shown;
    return q;
}

// The job's PDF goes into a file of its own in the temporary folder.
Result<void> create_job_file(WholeFile& file) {
    return file.create(utf8_to_cp1252(temporary_folder() + "/vta51-" + std::to_string(::getpid()) + ".pdf"));
}

Error job_not_prepared(const Queue& q) { return {"No se pudo preparar el trabajo para " + q.target + ".", q.shown}; }

// Completes the job's PDF: a page the PDF cannot show is the page's fault, any
// other failure the temporary folder's.
Result<void> finish_job_file(PdfWriter& pdf, WholeFile& file, const Queue& q) {
    const auto written = pdf.finish();
    if (!written && !pdf.write_failed()) return written;
    if (!written || !file.finish())
        return Error{"No se pudo escribir el trabajo para " + q.target + " en la carpeta temporal " + temporary_folder() +
                         ".",
                     q.shown};
    return {};
}

// Hands the finished job to the queue, which makes the copies, collated.
Result<void> send_to_queue(const Queue& q, const WholeFile& file, const std::string& media, int copies,
                           const PrintJob& job) {
    cups_option_t* options = nullptr;
    int count = cupsAddOption("media", media.c_str(), 0, &options);
    if (copies > 1) {
        count = cupsAddOption("copies", std::to_string(copies).c_str(), count, &options);
        count = cupsAddOption("Collate", "True", count, &options);
    }
    const int id =
        cupsPrintFile(q.queue.c_str(), file.temporary().c_str(), cp1252_to_utf8(job.title).c_str(), count, options);
    cupsFreeOptions(count, options);
    if (id == 0) return error_with_detail("La impresora " + q.shown + " no aceptó el trabajo", q.shown, refusal_reason());
    return {};
}

// The job is written by the PDF writer into a file of its own and handed to the
// queue only whole: a page that cannot be read halfway must not send the pages
// before it, and a job once with the queue cannot be taken back.
Result<void> print_to_printer(const PrintJob& job, const std::string& name, int copies, PathSpan files) {
    const Result<Queue> q = find_queue(name);
    if (!q) return q.error();
    WholeFile file;
    if (!create_job_file(file)) return job_not_prepared(*q);
    PdfWriter pdf(file, pdf_info(job, job.title, job.subject, false));
    if (auto drawn = draw_pages(pdf, files, 1, q->target); !drawn) return drawn;
    if (auto finished = finish_job_file(pdf, file, *q); !finished) return finished;
    Page first;
    const std::string media = read_wmf_file(files[0], first) ? media_for(first) : std::string("Letter");
    return send_to_queue(*q, file, media, copies, job);
}

// The print file with every page, and one PDF per document in the folder,
// each document once (those are for the archive and for mail, the copies for
// paper); all of them are put in place together or none is.
Result<void> print_to_files(const PrintTarget& target, const PrintJob& job, int copies, bool pdf_a) {
    std::vector<WholeFile> made;
    made.reserve(target.folder.empty() ? 1 : job.documents.size() + 1);
    if (!target.name.empty()) {
        made.emplace_back();
        const PdfInfo info = pdf_info(job, job.title, job.subject, pdf_a);
        if (auto pdf = make_pdf(made.back(), target.name, info, copies, all_files(job)); !pdf) return pdf;
    }
    if (!target.folder.empty()) {
        SafeNames names;
        for (const PrintDocument& d : job.documents) {
            const PathSpan files{job.files, d.first, d.count};
            if (files.empty()) continue;
            const std::string name = target.folder + "/" + names.next(d.name, ".pdf", "documento");
            made.emplace_back();
            const PdfInfo info = pdf_info(job, document_title(job, d.name), job.document_subject + d.name, pdf_a);
            if (auto pdf = make_pdf(made.back(), name, info, 1, files); !pdf) return pdf;
        }
    }
    if (made.empty()) return {};
    return put_in_place(made);
}

Result<PrintTarget> print_job(const PrintJob& job, PrinterSettings& settings) {
    const int copies = settings.copies();
    PrintTarget target;
    target.to_file = settings.print_to_file();
    const PathSpan files = all_files(job);
    if (files.empty()) return target;
    if (!target.to_file) {
        target.name = settings.current_printer();
        if (auto printed = print_to_printer(job, target.name, copies, files); !printed) return printed.error();
        return target;
    }
    target.name = settings.print_file_name();
    target.folder = settings.print_folder();
    if (target.name.empty() && target.folder.empty())
        return Error{"No se indicó el nombre del archivo de impresión.", {}};
    if (auto printed = print_to_files(target, job, copies, settings.pdf_a()); !printed) return printed.error();
    return target;
}

// A job drawn while its pages are composed: each page goes into the PDFs the
// settings ask for as it comes, and they are put in place (or handed to the
// queue) as print_job does with the same pages read from their files. The
// files are created at the start, under their temporary names.
class StreamedJob final : public PagePrinter {
public:
    StreamedJob(std::function<PrintJob()> describe, PrinterSettings& settings)
        : describe_(std::move(describe)), copies_(settings.copies()), to_file_(settings.print_to_file()),
          pdf_a_(to_file_ && settings.pdf_a()) {
        name_ = to_file_ ? settings.print_file_name() : settings.current_printer();
        if (to_file_) folder_ = settings.print_folder();
        if (name_.empty()) return;
        created_ = to_file_ ? whole_.create(name_) : create_job_file(whole_);
        // What it says of itself is told when it is finished.
        if (created_) whole_pdf_.emplace(whole_, PdfInfo{});
    }

    void add(const Page& page, std::string_view number, bool invoice_first) override {
        if (pages_++ == 0) {
            job_ = describe_();
            media_ = media_for(page);
        }
        const bool begins = breaks_.begins(number, invoice_first);
        if (begins && document_count_++ == 0) first_document_.assign(number);
        if (begins) last_document_.assign(number);
        // A file that stopped taking bytes (a full disk) is not drawn to the end.
        if (whole_pdf_ && !whole_pdf_->failed()) whole_pdf_->add(page);
        if (folder_.empty()) return;
        if (begins) {
            end_document();
            begin_document(number);
        }
        if (document_pdf_ && !document_pdf_->failed()) document_pdf_->add(page);
    }

    std::size_t pages() const override { return pages_; }

    Result<PrintTarget> finish() override {
        const PdfInfo info =
            pdf_info(job_, job_.title, job_subject(job_, document_count_, first_document_, last_document_), pdf_a_);
        PrintTarget target;
        target.to_file = to_file_;
        if (pages_ == 0) return target;
        target.name = name_;
        if (!to_file_) {
            const Result<Queue> q = find_queue(name_);
            if (!q) return q.error();
            if (!created_) return job_not_prepared(*q);
            if (interrupted()) return Error{"Se interrumpió la impresión en " + q->target + ".", q->target};
            whole_pdf_->set_info(info);
            if (auto finished = finish_job_file(*whole_pdf_, whole_, *q); !finished) return finished.error();
            if (auto sent = send_to_queue(*q, whole_, media_, copies_, job_); !sent) return sent.error();
            return target;
        }
        target.folder = folder_;
        if (name_.empty() && folder_.empty()) return Error{"No se indicó el nombre del archivo de impresión.", {}};
        if (interrupted()) return interrupted_in(name_.empty() ? folder_ : name_);
        // The print file first, as print_job puts them: its folder's lock keeps two runs' files apart.
        WholeFileSet made;
        if (!name_.empty()) {
            if (!created_) return created_.error();
            whole_pdf_->set_info(info);
            Result<void> written = whole_pdf_->finish();
            if (written) written = whole_.finish();
            if (written) written = made.add(whole_);
            if (!written) return written.error();
        }
        end_document();
        if (document_error_) return *document_error_;
        made.add_all(documents_);
        if (auto placed = made.put_in_place(); !placed) return placed.error();
        return target;
    }

private:
    static Error interrupted_in(const std::string& name) {
        const std::string shown = cp1252_to_utf8(name);
        return {"Se interrumpió la impresión en " + shown + ".", shown};
    }

    // The document's own PDF in the folder; after the first that fails no other is begun.
    void begin_document(std::string_view number) {
        if (document_error_) return;
        document_file_ = std::make_unique<WholeFile>();
        if (auto created = document_file_->create(folder_ + "/" + names_.next(number, ".pdf", "documento")); !created) {
            document_error_ = created.error();
            document_file_.reset();
            return;
        }
        document_pdf_ = std::make_unique<PdfWriter>(
            *document_file_,
            pdf_info(job_, document_title(job_, number), job_.document_subject + std::string(number), pdf_a_));
    }
    void end_document() {
        if (!document_pdf_) return;
        Result<void> written = document_pdf_->finish();
        if (written) written = document_file_->finish();
        document_pdf_.reset();
        if (written) written = documents_.add(*document_file_);
        if (!written && !document_error_) document_error_ = written.error();
        document_file_.reset();
    }

    // What the job says of itself, asked for when its first page comes.
    const std::function<PrintJob()> describe_;
    PrintJob job_;
    const int copies_;
    const bool to_file_, pdf_a_;
    std::string name_;    // the print file or the printer
    std::string folder_;  // of one PDF per document
    std::size_t pages_ = 0;
    std::string media_;
    DocumentBreaks breaks_;
    std::size_t document_count_ = 0;
    std::string first_document_, last_document_;

    // Every page, into the print file or the queue's job.
    WholeFile whole_;
    Result<void> created_;  // read only when there is a name to create
    std::optional<PdfWriter> whole_pdf_;

    // One PDF per document, each once.
    SafeNames names_;
    std::unique_ptr<WholeFile> document_file_;
    std::unique_ptr<PdfWriter> document_pdf_;
    WholeFileSet documents_;  // finished, a few dozen bytes each
    std::optional<Error> document_error_;
};

// The printers of the CUPS server and their default, the user's choices
// (lpoptions, $PRINTER) included.
class CupsPrintSystem final : public PrintSystem {
public:
    std::string default_printer() const override {
        cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
        if (!dest) return {};
        const std::string name = dest_name(*dest);
        cupsFreeDests(1, dest);
        return name;
    }
    std::vector<std::string> printer_names() const override {
        cups_dest_t* dests = nullptr;
        const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
        std::vector<std::string> names;
        for (int i = 0; i < n; ++i) names.push_back(dest_name(dests[i]));
        cupsFreeDests(n, dests);
        return names;
    }
    Result<PrintTarget> print(const PrintJob& job, PrinterSettings& settings) const override {
        return print_job(job, settings);
    }
    std::unique_ptr<PagePrinter> start(std::function<PrintJob()> describe, PrinterSettings& settings) const override {
        // The print file holds the whole set as many times as the copies say: those pages are read from their files.
        if (settings.print_to_file() && settings.copies() > 1 && !settings.print_file_name().empty()) return nullptr;
        return std::make_unique<StreamedJob>(std::move(describe), settings);
    }

private:
    // "queue" or "queue/instance", Windows-1252.
    static std::string dest_name(const cups_dest_t& dest) {
        std::string name = dest.name;
        if (dest.instance) name.append("/").append(dest.instance);
        return utf8_to_cp1252(name);
    }
};

const CupsPrintSystem print_system;
const bool installed = (set_print_system(print_system), true);

}  // namespace

}  // namespace vta
