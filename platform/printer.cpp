#include "platform/printer.h"

#include <QIODevice>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <cstdio>

#include "platform/encoding.h"
#include "platform/interrupt.h"
#include "platform/page.h"
#include "platform/qt_app.h"
#include "platform/qt_page_painter.h"
#include "platform/whole_file.h"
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

PrinterSettings& printer_settings() {
    static PrinterSettings settings;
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
            if (interrupted()) {
                error = "Se interrumpió la impresión.";
                withdraw();
                return false;
            }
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

// The PDF writer's output device: every write goes to the whole file and the
// first failure is kept, with the file's name, for the person.
class WholeFileDevice final : public QIODevice {
public:
    explicit WholeFileDevice(WholeFile& file) : file_(file) { open(QIODevice::WriteOnly); }
    const FileResult& result() const { return result_; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        if (result_) result_ = file_.write(data, static_cast<std::size_t>(size));
        return result_ ? size : -1;
    }

private:
    WholeFile& file_;
    FileResult result_;
};

// The PDF goes beside its final name first and replaces it only when complete.
bool print_to_pdf(const std::string& name, int copies, const std::vector<std::string>& files,
                  std::string& error) {
    WholeFile file;
    FileResult written = file.create(name);
    if (written) {
        WholeFileDevice out(file);
        {
            QPdfWriter pdf(&out);
            pdf.setResolution(kHighResolution);
            pdf.setCreator(QStringLiteral("vta51"));
            // The PDF engine knows no copy count: each copy repeats the pages.
            if (!paint_files(pdf, files, copies, error)) written = {error};
        }
        if (written) written = out.result();
    }
    if (written) written = file.finish();
    if (written) written = put_in_place({&file, 1});
    error = written.message;
    return static_cast<bool>(written);
}

bool print_to_printer(const std::string& name, int copies, const std::vector<std::string>& files,
                      std::string& error) {
    const QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdString(cp1252_to_utf8(name)));
    if (name.empty() || info.isNull()) {
        error = name.empty() ? std::string("No hay una impresora predeterminada.")
                             : "No hay impresora disponible: " + cp1252_to_utf8(name) + ".";
        return false;
    }
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setFullPage(true);
    printer.setDocName(QStringLiteral("FACTURA DE VENTA"));
    printer.setCopyCount(copies);
    printer.setCollateCopies(true);
    // A driver that cannot make copies itself gets the pages repeated.
    const int rounds = printer.supportsMultipleCopies() ? 1 : copies;
    if (rounds > 1) printer.setCopyCount(1);
    return paint_files(printer, files, rounds, error);
}

}  // namespace

bool print_page_files(const std::vector<std::string>& files, std::string& error) {
    if (files.empty()) return true;
    ensure_gui_application();
    PrinterSettings& settings = printer_settings();
    const int copies = settings.copies();
    if (settings.print_to_file()) {
        const std::string name = settings.print_file_name();
        if (name.empty()) {
            error = "No se indicó el nombre del archivo de impresión.";
            return false;
        }
        return print_to_pdf(name, copies, files, error);
    }
    return print_to_printer(settings.current_printer(), copies, files, error);
}

}  // namespace vta
