// SPDX-License-Identifier: Apache-2.0
// Any bytes read as a page image and written into a PDF give a whole file or,
// for a bitmap the PDF cannot show, a refusal that says so: never a crash, and
// a cross-reference table whose every entry points at its object, found where
// startxref says.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "fuzz/check.h"
#include "platform/files/whole_file.h"
#include "platform/pdf/pdf_writer.h"
#include "platform/wmf/wmf_player.h"

using namespace vta;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Page page;
    if (!read_wmf({data, size}, page)) return 0;
    const std::string name =
        (std::filesystem::temp_directory_path() / ("vta51-fuzz-" + std::to_string(::getpid()) + ".pdf")).string();
    {
        WholeFile file;
        fuzz::check(static_cast<bool>(file.create(name)), "the temporary file is made");
        PdfWriter pdf(file, {"T", "A", "S", "vta51", size % 2 == 0});
        pdf.add(page);
        // A bitmap the PDF cannot show is the file's error, and the file is not made.
        if (const auto finished = pdf.finish(); !finished) {
            fuzz::check(finished.error().message.find("mapa de bits") != std::string::npos,
                        "only a bitmap that cannot be read keeps a page out of its PDF");
            return 0;
        }
        fuzz::check(file.finish() && put_in_place({&file, 1}), "the PDF is written");
    }
    std::stringstream read;
    read << std::ifstream(name, std::ios::binary).rdbuf();
    std::filesystem::remove(name);
    const std::string pdf = read.str();
    const std::size_t startxref = pdf.rfind("startxref\n");
    fuzz::check(startxref != std::string::npos && pdf.ends_with("%%EOF\n"), "the file ends with its trailer");
    const std::size_t xref = std::stoull(pdf.substr(startxref + 10));
    fuzz::check(pdf.compare(xref, 7, "xref\n0 ") == 0, "startxref points at the table");
    const std::size_t count = std::stoull(pdf.substr(xref + 7));
    const std::size_t first = pdf.find('\n', xref + 7) + 1 + 20;
    for (std::size_t n = 1; n < count; ++n) {
        const std::size_t offset = std::stoull(pdf.substr(first + (n - 1) * 20, 10));
        fuzz::check(pdf.compare(offset, std::to_string(n).size() + 7, std::to_string(n) + " 0 obj\n") == 0,
                    "each entry points at its object");
    }
    return 0;
}
