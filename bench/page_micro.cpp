// Micro-benchmarks of one page's way out: writing it as a metafile, reading
// it back, painting it for the preview and into a PDF. The page is the first
// of the demo company, with its logo.
//
//   build/bench/page_micro [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>
#include <unistd.h>

#include "platform/page.h"
#include "platform/qt_app.h"
#include "platform/printer.h"
#include "platform/qt_page_painter.h"
#include "platform/wmf_player.h"
#include "platform/wmf_writer.h"

namespace {

namespace fs = std::filesystem;

const vta::Page& demo_page() {
    static const vta::Page page = [] {
        const fs::path dir = fs::temp_directory_path() / ("vta51-micro-" + std::to_string(::getpid()));
        const std::string command = "QT_QPA_PLATFORM=offscreen '" VTA51_COMMAND "' demo '" + dir.string() +
                                    "' --sin-ventanas >/dev/null 2>&1";
        vta::Page p;
        std::string error;
        if (std::system(command.c_str()) != 0 || !vta::read_wmf_file((dir / "factura001.wmf").string(), p, error)) {
            std::fprintf(stderr, "page_micro: no demo page: %s\n", error.c_str());
            std::exit(1);
        }
        fs::remove_all(dir);
        return p;
    }();
    return page;
}

void WriteMetafile(benchmark::State& state) {
    std::vector<std::uint8_t> bytes;
    for (auto _ : state) {
        vta::write_wmf(demo_page(), bytes);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(WriteMetafile);

void ReadMetafile(benchmark::State& state) {
    std::vector<std::uint8_t> bytes;
    vta::write_wmf(demo_page(), bytes);
    vta::Page page;
    std::string error;
    for (auto _ : state) benchmark::DoNotOptimize(vta::read_wmf(bytes, page, error));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(ReadMetafile);

// The page at the preview's 100 dots per inch.
void PaintForPreview(benchmark::State& state) {
    QImage image(850, 1100, QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        vta::paint_page(demo_page(), painter, QRectF(0, 0, 850, 1100));
    }
}
BENCHMARK(PaintForPreview);

// Pages into one PDF in memory; each new page writes and compresses the last.
void PaintIntoPdf(benchmark::State& state) {
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&out);
    pdf.setResolution(vta::kPdfResolution);
    QPainter painter(&pdf);
    const QRect full = pdf.pageLayout().fullRectPixels(pdf.logicalDpiX());
    for (auto _ : state) {
        vta::paint_page(demo_page(), painter, QRectF(0, 0, full.width(), full.height()));
        pdf.newPage();
    }
    painter.end();
    state.counters["bytes/page"] = static_cast<double>(out.size()) / static_cast<double>(state.iterations());
}
BENCHMARK(PaintIntoPdf);

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    vta::ensure_gui_application();
    benchmark::Initialize(&argc, argv);
    demo_page();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
