#include "platform/printer.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

#include "platform/encoding.h"
#include "platform/page.h"
#include "platform/qt_app.h"
#include "platform/qt_page_painter.h"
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

int PrinterSettings::copies() {
    const std::lock_guard lock(mutex_);
    return copies_;
}

void PrinterSettings::set_copies(int n) {
    const std::lock_guard lock(mutex_);
    copies_ = std::max(n, 1);
}

// Each thread's runs print with their own settings: another thread's run
// never changes the printer, the file or the copies of this one.
PrinterSettings& printer_settings() {
    thread_local PrinterSettings settings;
    return settings;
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

// The PDF goes beside its final name first and replaces it only when complete.
Result<void> print_to_pdf(const std::string& name, int copies, const std::vector<std::string>& files) {
    const std::string final_path = os_path(name);
    const std::string partial = final_path + ".tmp";
    const std::string shown = cp1252_to_utf8(name);
    const int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return system_error("No se puede crear el archivo de impresión " + shown, shown, errno);
    Result<void> printed;
    {
        QFile out;
        if (!out.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            ::unlink(partial.c_str());
            return Error{"No se puede crear el archivo de impresión " + shown + ".", shown};
        }
        QPdfWriter pdf(&out);
        pdf.setResolution(kHighResolution);
        pdf.setCreator(QStringLiteral("vta51"));
        // The PDF engine knows no copy count: each copy repeats the pages.
        printed = paint_files(pdf, files, copies, shown);
        if (printed && !out.flush())
            printed = error_with_detail("No se pudo escribir el archivo de impresión " + shown, shown,
                                        out.errorString().toStdString());
    }
    if (printed && std::rename(partial.c_str(), final_path.c_str()) != 0)
        printed = system_error("No se pudo escribir el archivo de impresión " + shown, shown, errno);
    if (!printed) ::unlink(partial.c_str());
    return printed;
}

Result<void> print_to_printer(const std::string& name, int copies, const std::vector<std::string>& files) {
    const std::string shown = cp1252_to_utf8(name);
    const QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdString(shown));
    if (name.empty()) return Error{"No hay una impresora predeterminada.", {}};
    if (info.isNull()) return Error{"No hay impresora disponible: " + shown + ".", shown};
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setFullPage(true);
    printer.setDocName(QStringLiteral("FACTURA DE VENTA"));
    printer.setCopyCount(copies);
    printer.setCollateCopies(true);
    // A driver that cannot make copies itself gets the pages repeated.
    const int rounds = printer.supportsMultipleCopies() ? 1 : copies;
    if (rounds > 1) printer.setCopyCount(1);
    return paint_files(printer, files, rounds, "la impresora " + shown);
}

}  // namespace

Result<PrintTarget> print_page_files(const std::vector<std::string>& files) {
    PrinterSettings& settings = printer_settings();
    const int copies = settings.copies();
    PrintTarget target;
    target.to_file = settings.print_to_file();
    if (files.empty()) return target;
    ensure_gui_application();
    if (target.to_file) {
        target.name = settings.print_file_name();
        if (target.name.empty()) return Error{"No se indicó el nombre del archivo de impresión.", {}};
        if (auto printed = print_to_pdf(target.name, copies, files); !printed) return printed.error();
        return target;
    }
    target.name = settings.current_printer();
    if (auto printed = print_to_printer(target.name, copies, files); !printed) return printed.error();
    return target;
}

}  // namespace vta
