#include "platform/printer.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/encoding.h"
#include "platform/page.h"
#include "platform/pdf_info.h"
#include "platform/qt_app.h"
#include "platform/qt_page_painter.h"
#include "platform/safe_name.h"
#include "platform/wmf_player.h"

namespace vta {

std::string PrinterSettings::current_printer() {
    const std::lock_guard lock(mutex_);
    if (!printer_known_) {
        ensure_gui_application();
        printer_ = utf8_to_cp1252(QPrinterInfo::defaultPrinterName().toStdString());
        printer_known_ = true;
    }
    return printer_;
}

void PrinterSettings::set_current_printer(std::string_view name) {
    const std::lock_guard lock(mutex_);
    printer_ = name;
    printer_known_ = true;
}

bool PrinterSettings::print_to_file() {
    const std::lock_guard lock(mutex_);
    return to_file_;
}

void PrinterSettings::set_print_to_file(bool on) {
    const std::lock_guard lock(mutex_);
    to_file_ = on;
}

std::string PrinterSettings::print_file_name() {
    const std::lock_guard lock(mutex_);
    return file_name_;
}

void PrinterSettings::set_print_file_name(std::string_view name) {
    const std::lock_guard lock(mutex_);
    file_name_ = name;
}

std::string PrinterSettings::print_folder() {
    const std::lock_guard lock(mutex_);
    return folder_;
}

void PrinterSettings::set_print_folder(std::string_view name) {
    const std::lock_guard lock(mutex_);
    folder_ = name;
}

bool PrinterSettings::pdf_a() {
    const std::lock_guard lock(mutex_);
    return pdf_a_;
}

void PrinterSettings::set_pdf_a(bool on) {
    const std::lock_guard lock(mutex_);
    pdf_a_ = on;
}

int PrinterSettings::copies() {
    const std::lock_guard lock(mutex_);
    return copies_;
}

void PrinterSettings::set_copies(int n) {
    const std::lock_guard lock(mutex_);
    copies_ = std::max(n, 1);
}

PrinterSettings& printer_settings() {
    static PrinterSettings settings;
    return settings;
}

std::vector<std::string> printer_names() {
    ensure_gui_application();
    std::vector<std::string> names;
    for (const QString& name : QPrinterInfo::availablePrinterNames()) names.push_back(utf8_to_cp1252(name.toStdString()));
    return names;
}

namespace {

// Dots per inch of a high-resolution printer, and of the PDF file.
constexpr int kHighResolution = 1200;

// Paper in portrait measure; a page wider than high turns it to landscape.
QPageLayout layout_for(const Page& page) {
    const double w = page.width / 1000.0, h = page.height / 1000.0;
    const QPageSize size(QSizeF(std::min(w, h), std::max(w, h)), QPageSize::Inch);
    return QPageLayout(size, w > h ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
}

// Paints the files in order onto device, `rounds` times over. The painter
// starts once the first page's layout is set, as paged devices require.
bool paint_files(QPagedPaintDevice& device, const std::vector<std::string>& files, int rounds,
                 std::string& error) {
    QPainter painter;
    // A printer job already started is withdrawn rather than sent half done.
    const auto withdraw = [&] {
        if (auto* printer = dynamic_cast<QPrinter*>(&device); printer && painter.isActive()) printer->abort();
    };
    Page page;
    std::string read_error;
    for (int round = 0; round < rounds; ++round) {
        for (const std::string& file : files) {
            if (!read_wmf_file(file, page, read_error)) {
                error = "No se pudo leer la página " + cp1252_to_utf8(file) + ": " + read_error;
                withdraw();
                return false;
            }
            device.setPageLayout(layout_for(page));
            if (!painter.isActive()) {
                if (!painter.begin(&device)) {
                    error = "No se pudo iniciar la impresión.";
                    return false;
                }
            } else if (!device.newPage()) {
                error = "No se pudo comenzar una página nueva en la impresión.";
                withdraw();
                return false;
            }
            // What the device accepted: a printer may round the paper to one it has.
            const QRect full = device.pageLayout().fullRectPixels(device.logicalDpiX());
            paint_page(page, painter, QRectF(0, 0, full.width(), full.height()));
        }
    }
    painter.end();
    return true;
}

// The PDF is made in memory, completed with its information, written beside
// its final name under a name of its own and renamed over the final name only
// when whole. Only a regular file is replaced.
bool print_to_pdf(const std::string& path, const PdfInfo& info, int copies, const std::vector<std::string>& files,
                  std::string& error) {
    const std::string cannot_create = "No se puede crear el archivo de impresión " + path + ".";
    std::error_code ec;
    const auto existing = std::filesystem::symlink_status(path, ec);
    if (std::filesystem::exists(existing) && !std::filesystem::is_regular_file(existing)) {
        error = cannot_create + " Ya existe con ese nombre algo que no es un archivo.";
        return false;
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&buffer);
        pdf.setResolution(kHighResolution);
        pdf.setCreator(QString::fromStdString(info.creator));
        pdf.setTitle(QString::fromStdString(info.title));
        if (info.pdf_a) pdf.setPdfVersion(QPagedPaintDevice::PdfVersion_A1b);
        // The PDF engine knows no copy count: each copy repeats the pages.
        if (!paint_files(pdf, files, copies, error)) return false;
    }
    std::string partial = path + ".XXXXXX";
    const int fd = ::mkstemp(partial.data());
    if (fd < 0) {
        error = cannot_create;
        return false;
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    const QByteArray& bytes = buffer.data();
    bool ok = write_pdf_with_info({bytes.constData(), static_cast<std::size_t>(bytes.size())}, info, fd, error);
    if (::close(fd) != 0 && ok) {
        error = "No se pudo escribir el archivo de impresión " + path + ".";
        ok = false;
    }
    if (ok && std::rename(partial.c_str(), path.c_str()) != 0) {
        error = "No se pudo escribir el archivo de impresión " + path + ".";
        ok = false;
    }
    if (!ok) ::unlink(partial.c_str());
    return ok;
}

PdfInfo pdf_info(const PrintJob& job, std::string_view subject, bool pdf_a) {
    return {cp1252_to_utf8(job.title), cp1252_to_utf8(job.author), cp1252_to_utf8(subject), "vta51", pdf_a};
}

std::vector<std::string> all_files(const PrintJob& job) {
    std::vector<std::string> files;
    for (const PrintDocument& d : job.documents) files.insert(files.end(), d.files.begin(), d.files.end());
    return files;
}

// One PDF per document in the folder, each document once: the files are for
// the archive and for mail, the copies for paper.
bool print_to_folder(const std::string& folder, const PrintJob& job, bool pdf_a, std::string& error) {
    SafeNames names;
    const std::string dir = os_path(folder);
    for (const PrintDocument& d : job.documents) {
        if (d.files.empty()) continue;
        const std::string path = (std::filesystem::path(dir) / names.next(d.name, ".pdf", "documento")).string();
        if (!print_to_pdf(path, pdf_info(job, d.subject, pdf_a), 1, d.files, error)) return false;
    }
    return true;
}

bool print_to_printer(const std::string& name, const std::string& title, int copies,
                      const std::vector<std::string>& files, std::string& error) {
    const QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdString(cp1252_to_utf8(name)));
    if (name.empty() || info.isNull()) {
        error = name.empty() ? std::string("No hay una impresora predeterminada.")
                             : "No hay impresora disponible: " + cp1252_to_utf8(name) + ".";
        return false;
    }
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setFullPage(true);
    printer.setDocName(from_1252(title));
    printer.setCopyCount(copies);
    printer.setCollateCopies(true);
    // A driver that cannot make copies itself gets the pages repeated.
    const int rounds = printer.supportsMultipleCopies() ? 1 : copies;
    if (rounds > 1) printer.setCopyCount(1);
    return paint_files(printer, files, rounds, error);
}

}  // namespace

bool print_page_files(const PrintJob& job, std::string& error) {
    const std::vector<std::string> files = all_files(job);
    if (files.empty()) return true;
    ensure_gui_application();
    PrinterSettings& settings = printer_settings();
    const int copies = settings.copies();
    if (!settings.print_to_file()) return print_to_printer(settings.current_printer(), job.title, copies, files, error);
    const std::string name = settings.print_file_name();
    const std::string folder = settings.print_folder();
    if (name.empty() && folder.empty()) {
        error = "No se indicó el nombre del archivo de impresión.";
        return false;
    }
    if (!name.empty() && !print_to_pdf(os_path(name), pdf_info(job, job.subject, settings.pdf_a()), copies, files, error))
        return false;
    return folder.empty() || print_to_folder(folder, job, settings.pdf_a(), error);
}

}  // namespace vta
