#include "platform/files/print_job.h"

#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryFile>

#include <cups/cups.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "platform/base/encoding.h"
#include "platform/device/qt_app.h"
#include "platform/device/qt_page_painter.h"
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

// Paper in portrait measure; a page wider than high turns it to landscape.
QPageLayout layout_for(const Page& page) {
    const double w = page.width / 1000.0, h = page.height / 1000.0;
    const QPageSize size(QSizeF(std::min(w, h), std::max(w, h)), QPageSize::Inch);
    return QPageLayout(size, w > h ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
}

// Paints the files in order onto device. The painter starts once the first
// page's layout is set, as paged devices require.
Result<void> paint_files(QPagedPaintDevice& device, PathSpan files, const std::string& target) {
    QPainter painter;
    Page page;
    std::string read_error;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string file = files[i];
        if (interrupted()) return Error{"Se interrumpió la impresión en " + target + ".", target};
        if (!read_wmf_file(file, page, read_error)) {
            const std::string shown = cp1252_to_utf8(file);
            return error_with_detail("No se pudo leer la página " + shown, shown, read_error);
        }
        device.setPageLayout(layout_for(page));
        if (!painter.isActive()) {
            if (!painter.begin(&device)) return Error{"No se pudo iniciar la impresión en " + target + ".", target};
        } else if (!device.newPage()) {
            return Error{"No se pudo comenzar una página nueva en la impresión en " + target + ".", target};
        }
        // What the device accepted: a printer may round the paper to one it has.
        const QRect full = device.pageLayout().fullRectPixels(device.logicalDpiX());
        paint_page(page, painter, QRectF(0, 0, full.width(), full.height()));
    }
    if (!painter.end()) return Error{"No se pudo terminar la impresión en " + target + ".", target};
    return {};
}

// Writes the PDF of the files straight into file, created for name
// (Windows-1252), `copies` times over; the destination is replaced only when
// the caller puts the file in place.
Result<void> make_pdf(WholeFile& file, const std::string& name, const PdfInfo& info, int copies, PathSpan files) {
    const std::string shown = cp1252_to_utf8(name);
    if (auto created = file.create(name); !created) return created;
    PdfWriter pdf(file, info);
    PageReader pages(files, copies);
    Page page;
    std::string read_error;
    for (std::size_t n = 0; n < files.size() * static_cast<std::size_t>(copies); ++n) {
        if (interrupted()) return Error{"Se interrumpió la impresión en " + shown + ".", shown};
        if (!pages.next(page, read_error)) {
            const std::string page_name = cp1252_to_utf8(pages.file());
            return error_with_detail("No se pudo leer la página " + page_name, page_name, read_error);
        }
        pdf.add(page);
        // A file that stopped taking bytes (a full disk) is not drawn to the end.
        if (pdf.failed()) break;
    }
    if (auto written = pdf.finish(); !written) return written;
    return file.finish();
}

PdfInfo pdf_info(const PrintJob& job, std::string_view subject, bool pdf_a) {
    return {cp1252_to_utf8(job.title), cp1252_to_utf8(job.author), cp1252_to_utf8(subject), "vta51", pdf_a};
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

Result<void> print_to_printer(const std::string& name, const std::string& title, int copies, PathSpan files) {
    const std::string shown = cp1252_to_utf8(name);
    const QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdString(shown));
    if (name.empty()) return Error{"No hay una impresora predeterminada.", {}};
    if (info.isNull()) return Error{"No hay impresora disponible: " + shown + ".", shown};
    const std::string target = "la impresora " + shown;
    // The job is painted into a file of its own and handed to the queue only
    // whole: a page that cannot be read halfway must not send the pages before
    // it, and a job once with the queue cannot be taken back.
    QTemporaryFile pdf(QDir::tempPath() + QStringLiteral("/vta51-XXXXXX.pdf"));
    if (!pdf.open()) return Error{"No se pudo preparar el trabajo para " + target + ".", shown};
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf.fileName());
    printer.setFullPage(true);
    printer.setDocName(from_1252(title));
    if (auto painted = paint_files(printer, files, target); !painted) return painted;
    // Qt's PDF engine keeps quiet about writes that failed (a full disk): a
    // file that does not end as each of its PDFs does is not the whole job.
    if (pdf.size() < 6 || !pdf.seek(pdf.size() - 6) || pdf.read(6) != "%%EOF\n")
        return Error{"No se pudo escribir el trabajo para " + target + " en la carpeta temporal " +
                         QDir::tempPath().toStdString() + ".",
                     shown};

    // The queue makes the copies, collated, on the paper of the pages.
    const QPageLayout layout = printer.pageLayout();
    cups_option_t* options = nullptr;
    int count = cupsAddOption("media", layout.pageSize().key().toUtf8().constData(), 0, &options);
    if (copies > 1) {
        count = cupsAddOption("copies", std::to_string(copies).c_str(), count, &options);
        count = cupsAddOption("Collate", "True", count, &options);
    }
    if (layout.orientation() == QPageLayout::Landscape) count = cupsAddOption("landscape", "", count, &options);
    // A queue's instance ("queue/instance") prints on the queue.
    const std::string queue = shown.substr(0, shown.find('/'));
    const int job = cupsPrintFile(queue.c_str(), QFile::encodeName(pdf.fileName()).constData(),
                                  cp1252_to_utf8(title).c_str(), count, options);
    cupsFreeOptions(count, options);
    if (job == 0) return error_with_detail("La impresora " + shown + " no aceptó el trabajo", shown, refusal_reason());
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
        if (auto pdf = make_pdf(made.back(), target.name, pdf_info(job, job.subject, pdf_a), copies, all_files(job)); !pdf)
            return pdf;
    }
    if (!target.folder.empty()) {
        SafeNames names;
        for (const PrintDocument& d : job.documents) {
            const PathSpan files{job.files, d.first, d.count};
            if (files.empty()) continue;
            const std::string name = target.folder + "/" + names.next(d.name, ".pdf", "documento");
            made.emplace_back();
            if (auto pdf = make_pdf(made.back(), name, pdf_info(job, job.document_subject + d.name, pdf_a), 1, files); !pdf)
                return pdf;
        }
    }
    if (made.empty()) return {};
    return put_in_place(made);
}

Result<PrintTarget> print_with_qt(const PrintJob& job, PrinterSettings& settings) {
    const int copies = settings.copies();
    PrintTarget target;
    target.to_file = settings.print_to_file();
    const PathSpan files = all_files(job);
    if (files.empty()) return target;
    ensure_gui_application();
    if (!target.to_file) {
        target.name = settings.current_printer();
        if (auto printed = print_to_printer(target.name, job.title, copies, files); !printed) return printed.error();
        return target;
    }
    target.name = settings.print_file_name();
    target.folder = settings.print_folder();
    if (target.name.empty() && target.folder.empty())
        return Error{"No se indicó el nombre del archivo de impresión.", {}};
    if (auto printed = print_to_files(target, job, copies, settings.pdf_a()); !printed) return printed.error();
    return target;
}

// Printers and their default as Qt's print support finds them.
class QtPrintSystem final : public PrintSystem {
public:
    std::string default_printer() const override {
        ensure_gui_application();
        return utf8_to_cp1252(QPrinterInfo::defaultPrinterName().toStdString());
    }
    std::vector<std::string> printer_names() const override {
        ensure_gui_application();
        std::vector<std::string> names;
        for (const QString& name : QPrinterInfo::availablePrinterNames())
            names.push_back(utf8_to_cp1252(name.toStdString()));
        return names;
    }
    Result<PrintTarget> print(const PrintJob& job, PrinterSettings& settings) const override {
        return print_with_qt(job, settings);
    }
};

const QtPrintSystem print_system;
const bool installed = (set_print_system(print_system), true);

}  // namespace

}  // namespace vta
