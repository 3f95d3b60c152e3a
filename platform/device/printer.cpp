// SPDX-License-Identifier: Apache-2.0
#include "platform/files/print_job.h"

#include <cups/cups.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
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
std::string document_title(const PrintJob& job, const PrintDocument& d) {
    return job.document_title.empty() ? job.title : job.document_title + d.name;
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

// The job is written by the PDF writer into a file of its own and handed to the
// queue only whole: a page that cannot be read halfway must not send the pages
// before it, and a job once with the queue cannot be taken back. The queue makes
// the copies, collated.
Result<void> print_to_printer(const PrintJob& job, const std::string& name, int copies, PathSpan files) {
    const std::string shown = cp1252_to_utf8(name);
    if (name.empty()) return Error{"No hay una impresora predeterminada.", {}};
    // A queue's instance ("queue/instance") prints on the queue.
    const std::size_t slash = shown.find('/');
    const std::string queue = shown.substr(0, slash);
    const std::string instance = slash == std::string::npos ? std::string() : shown.substr(slash + 1);
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.c_str(), instance.empty() ? nullptr : instance.c_str());
    if (!dest) return Error{"No hay impresora disponible: " + shown + ".", shown};
    cupsFreeDests(1, dest);
    const std::string target = "la impresora " + shown;

    const std::string folder = temporary_folder();
    WholeFile file;
    if (!file.create(utf8_to_cp1252(folder + "/vta51-" + std::to_string(::getpid()) + ".pdf")))
        return Error{"No se pudo preparar el trabajo para " + target + ".", shown};
    PdfWriter pdf(file, pdf_info(job, job.title, job.subject, false));
    if (auto drawn = draw_pages(pdf, files, 1, target); !drawn) return drawn;
    const auto written = pdf.finish();
    if (!written && !pdf.write_failed()) return written;
    if (!written || !file.finish())
        return Error{"No se pudo escribir el trabajo para " + target + " en la carpeta temporal " + folder + ".", shown};

    Page first;
    const std::string media = read_wmf_file(files[0], first) ? media_for(first) : std::string("Letter");
    cups_option_t* options = nullptr;
    int count = cupsAddOption("media", media.c_str(), 0, &options);
    if (copies > 1) {
        count = cupsAddOption("copies", std::to_string(copies).c_str(), count, &options);
        count = cupsAddOption("Collate", "True", count, &options);
    }
    const int id = cupsPrintFile(queue.c_str(), file.temporary().c_str(), cp1252_to_utf8(job.title).c_str(), count, options);
    cupsFreeOptions(count, options);
    if (id == 0) return error_with_detail("La impresora " + shown + " no aceptó el trabajo", shown, refusal_reason());
    return {};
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
            const PdfInfo info = pdf_info(job, document_title(job, d), job.document_subject + d.name, pdf_a);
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
