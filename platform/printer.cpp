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

// The PDF writer's output device: every write goes to the whole file, and the
// first failure is kept, naming the file, for the person. The engine writes in
// pieces of a few dozen bytes; they reach the file in pieces of kPiece.
class WholeFileDevice final : public QIODevice {
public:
    explicit WholeFileDevice(WholeFile& file) : file_(file) {
        open(QIODevice::WriteOnly);
        pending_.reserve(kPiece);
    }
    // Writes what is still pending; the first failure of any write.
    const Result<void>& finish() {
        put();
        return result_;
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        if (!result_) return -1;
        pending_.append(data, static_cast<std::size_t>(size));
        if (pending_.size() >= kPiece) put();
        return result_ ? size : -1;
    }

private:
    static constexpr std::size_t kPiece = 64 * 1024;
    void put() {
        if (result_ && !pending_.empty()) result_ = file_.write(pending_.data(), pending_.size());
        pending_.clear();
    }

    WholeFile& file_;
    Result<void> result_;
    std::string pending_;
};

// The PDF goes beside its final name first and replaces it only when complete.
Result<void> print_to_pdf(const std::string& name, int copies, const std::vector<std::string>& files) {
    WholeFile file;
    Result<void> printed = file.create(name);
    if (printed) {
        WholeFileDevice out(file);
        {
            QPdfWriter pdf(&out);
            pdf.setResolution(kPdfResolution);
            pdf.setCreator(QStringLiteral("vta51"));
            // The PDF engine knows no copy count: each copy repeats the pages.
            printed = paint_files(pdf, files, copies, cp1252_to_utf8(name));
        }
        if (printed) printed = out.finish();
    }
    if (printed) printed = file.finish();
    if (printed) printed = put_in_place({&file, 1});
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
