#include "platform/printer.h"

#include <QIODevice>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "platform/encoding.h"
#include "platform/interrupt.h"
#include "platform/page.h"
#include "platform/pdf_info.h"
#include "platform/qt_app.h"
#include "platform/qt_page_painter.h"
#include "platform/safe_name.h"
#include "platform/whole_file.h"
#include "platform/wmf_player.h"

namespace vta {

std::string PrinterSettings::current_printer() {
    if (!printer_known_) {
        ensure_gui_application();
        printer_ = utf8_to_cp1252(QPrinterInfo::defaultPrinterName().toStdString());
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

std::vector<std::string> printer_names() {
    ensure_gui_application();
    std::vector<std::string> names;
    for (const QString& name : QPrinterInfo::availablePrinterNames()) names.push_back(utf8_to_cp1252(name.toStdString()));
    return names;
}

namespace {

// Paper in portrait measure; a page wider than high turns it to landscape.
QPageLayout layout_for(const Page& page) {
    const double w = page.width / 1000.0, h = page.height / 1000.0;
    const QPageSize size(QSizeF(std::min(w, h), std::max(w, h)), QPageSize::Inch);
    return QPageLayout(size, w > h ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
}

// Paints the files in order onto device, `rounds` times over. The painter
// starts once the first page's layout is set, as paged devices require.
Result<void> paint_files(QPagedPaintDevice& device, const std::vector<std::string>& files, int rounds,
                         const std::string& target) {
    QPainter painter;
    // A printer job already started is withdrawn rather than sent half done.
    const auto withdraw = [&] {
        if (auto* printer = dynamic_cast<QPrinter*>(&device); printer && painter.isActive()) printer->abort();
    };
    Page page;
    std::string read_error;
    for (int round = 0; round < rounds; ++round) {
        for (const std::string& file : files) {
            if (interrupted()) {
                withdraw();
                return Error{"Se interrumpió la impresión en " + target + ".", target};
            }
            if (!read_wmf_file(file, page, read_error)) {
                withdraw();
                const std::string shown = cp1252_to_utf8(file);
                return error_with_detail("No se pudo leer la página " + shown, shown, read_error);
            }
            device.setPageLayout(layout_for(page));
            if (!painter.isActive()) {
                if (!painter.begin(&device)) return Error{"No se pudo iniciar la impresión en " + target + ".", target};
            } else if (!device.newPage()) {
                withdraw();
                return Error{"No se pudo comenzar una página nueva en la impresión en " + target + ".", target};
            }
            // What the device accepted: a printer may round the paper to one it has.
            const QRect full = device.pageLayout().fullRectPixels(device.logicalDpiX());
            paint_page(page, painter, QRectF(0, 0, full.width(), full.height()));
        }
    }
    painter.end();
    return {};
}

// Passes what the PDF engine writes on to a file in pieces of 64 KB, so that
// a PDF of any size takes no more memory than a page, and keeps the first
// piece (the engine's catalog and information) and the last few KB (its
// trailer) for the update that completes it.
class WholeFileDevice final : public QIODevice {
public:
    explicit WholeFileDevice(WholeFile& file) : file_(file) {
        open(QIODevice::WriteOnly);
        pending_.reserve(kPiece);
    }
    // Writes what is still pending; the first failure of any write.
    const Result<void>& flush() {
        put();
        return result_;
    }
    std::string_view head() const { return head_; }
    std::string_view tail() const { return tail_; }
    std::uint64_t written() const { return written_ + pending_.size(); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        if (!result_) return -1;
        pending_.append(data, static_cast<std::size_t>(size));
        if (pending_.size() >= kPiece) put();
        return result_ ? size : -1;
    }

private:
    static constexpr std::size_t kPiece = 64 * 1024, kTail = 4 * 1024;
    void put() {
        if (!result_ || pending_.empty()) return;
        if (head_.size() < kPiece) head_.append(pending_, 0, kPiece - head_.size());
        tail_ += pending_.size() >= kTail ? std::string_view(pending_).substr(pending_.size() - kTail) : pending_;
        if (tail_.size() > kTail) tail_.erase(0, tail_.size() - kTail);
        result_ = file_.write(pending_.data(), pending_.size());
        written_ += pending_.size();
        pending_.clear();
    }

    WholeFile& file_;
    Result<void> result_;
    std::string pending_, head_, tail_;
    std::uint64_t written_ = 0;
};

// Writes the PDF of the files straight into file, created for name
// (Windows-1252), and completes it with its information; the destination is
// replaced only when the caller puts the file in place.
Result<void> make_pdf(WholeFile& file, const std::string& name, const PdfInfo& info, int copies,
                      const std::vector<std::string>& files) {
    const std::string shown = cp1252_to_utf8(name);
    if (auto created = file.create(name); !created) return created;
    WholeFileDevice out(file);
    {
        QPdfWriter pdf(&out);
        pdf.setResolution(kPdfResolution);
        pdf.setCreator(QString::fromStdString(info.creator));
        pdf.setTitle(QString::fromStdString(info.title));
        if (info.pdf_a) pdf.setPdfVersion(QPagedPaintDevice::PdfVersion_A1b);
        // The PDF engine knows no copy count: each copy repeats the pages.
        if (auto painted = paint_files(pdf, files, copies, shown); !painted) return painted;
    }
    if (auto flushed = out.flush(); !flushed) return flushed;
    auto update = pdf_info_update(out.head(), out.tail(), out.written(), info, shown);
    if (!update) return update.error();
    if (auto written = file.write(update->data(), update->size()); !written) return written;
    return file.finish();
}

PdfInfo pdf_info(const PrintJob& job, std::string_view subject, bool pdf_a) {
    return {cp1252_to_utf8(job.title), cp1252_to_utf8(job.author), cp1252_to_utf8(subject), "vta51", pdf_a};
}

std::vector<std::string> all_files(const PrintJob& job) {
    std::vector<std::string> files;
    for (const PrintDocument& d : job.documents) files.insert(files.end(), d.files.begin(), d.files.end());
    return files;
}

Result<void> print_to_printer(const std::string& name, const std::string& title, int copies,
                              const std::vector<std::string>& files) {
    const std::string shown = cp1252_to_utf8(name);
    const QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdString(shown));
    if (name.empty()) return Error{"No hay una impresora predeterminada.", {}};
    if (info.isNull()) return Error{"No hay impresora disponible: " + shown + ".", shown};
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setFullPage(true);
    printer.setDocName(from_1252(title));
    printer.setCopyCount(copies);
    printer.setCollateCopies(true);
    // A driver that cannot make copies itself gets the pages repeated.
    const int rounds = printer.supportsMultipleCopies() ? 1 : copies;
    if (rounds > 1) printer.setCopyCount(1);
    return paint_files(printer, files, rounds, "la impresora " + shown);
}

// The print file with every page, and one PDF per document in the folder,
// each document once (those are for the archive and for mail, the copies for
// paper); all of them are put in place together or none is.
Result<void> print_to_files(const PrintTarget& target, const PrintJob& job, int copies, bool pdf_a) {
    std::vector<WholeFile> made;
    made.reserve(job.documents.size() + 1);
    if (!target.name.empty()) {
        made.emplace_back();
        if (auto pdf = make_pdf(made.back(), target.name, pdf_info(job, job.subject, pdf_a), copies, all_files(job)); !pdf)
            return pdf;
    }
    if (!target.folder.empty()) {
        SafeNames names;
        for (const PrintDocument& d : job.documents) {
            if (d.files.empty()) continue;
            const std::string name = target.folder + "/" + names.next(d.name, ".pdf", "documento");
            made.emplace_back();
            if (auto pdf = make_pdf(made.back(), name, pdf_info(job, d.subject, pdf_a), 1, d.files); !pdf) return pdf;
        }
    }
    if (made.empty()) return {};
    return put_in_place(made);
}

}  // namespace

Result<PrintTarget> print_page_files(const PrintJob& job) {
    PrinterSettings& settings = printer_settings();
    const int copies = settings.copies();
    PrintTarget target;
    target.to_file = settings.print_to_file();
    const std::vector<std::string> files = all_files(job);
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

}  // namespace vta
