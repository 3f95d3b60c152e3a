// SPDX-License-Identifier: Apache-2.0
// Micro-benchmarks of one page's way out: writing it as a metafile, reading
// it back, painting it for the preview and writing it into a PDF. The page is the first
// of the demo company, with its logo.
//
//   build/bench/page_micro [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>
#include <unistd.h>

#include "platform/device/qt_app.h"
#include "platform/device/qt_page_painter.h"
#include "platform/files/whole_file.h"
#include "platform/page/page.h"
#include "platform/pdf/pdf_writer.h"
#include "platform/wmf/wmf_player.h"
#include "platform/wmf/wmf_writer.h"

namespace {

namespace fs = std::filesystem;

const vta::Page& demo_page() {
    static const vta::Page page = [] {
        const fs::path dir = fs::temp_directory_path() / ("vta51-micro-" + std::to_string(::getpid()));
        const std::string command = "QT_QPA_PLATFORM=offscreen '" VTA51_COMMAND "' demo '" + dir.string() +
                                    "' --sin-ventanas >/dev/null 2>&1";
        vta::Page p;
        if (std::system(command.c_str()) != 0) {
            std::fprintf(stderr, "page_micro: the demo did not run\n");
            std::exit(1);
        }
        if (auto read = vta::read_wmf_file((dir / "factura001.wmf").string(), p); !read) {
            std::fprintf(stderr, "page_micro: no demo page: %s\n", read.error().message.c_str());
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
    for (auto _ : state) benchmark::DoNotOptimize(vta::read_wmf(bytes, page));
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

// Pages into one PDF file, which is dropped afterwards; each page's contents
// are compressed and written as it is added.
void WriteIntoPdf(benchmark::State& state) {
    const std::string name = (fs::temp_directory_path() / ("vta51-micro-" + std::to_string(::getpid()) + ".pdf")).string();
    vta::WholeFile file;
    if (!file.create(name)) state.SkipWithError("no temporary file");
    vta::PdfWriter pdf(file, {"Factura", "Demo", "Factura de venta", "vta51", false});
    for (auto _ : state) pdf.add(demo_page());
    // The timing ends with the loop: the document's end is not timed.
    if (!pdf.finish()) state.SkipWithError("the PDF could not be written");
}
BENCHMARK(WriteIntoPdf)->MeasureProcessCPUTime();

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
