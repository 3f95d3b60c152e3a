// The update that completes a PDF, made from any bytes as the PDF's head and
// tail: never a crash; an update only when the trailer was read, and then one
// whose cross-reference entries point at its own objects and whose startxref
// points at its cross-reference section.
#include <cstdint>
#include <string>

#include "fuzz/check.h"
#include "platform/pdf_info.h"

using namespace vta;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string pdf(reinterpret_cast<const char*>(data), size);
    // PDF/A, which needs an identifier, for every other length.
    const PdfInfo info{"FACTURA DE VENTA", "Empresa (1) \\ <x>", "Factura de venta FV-1", "vta51", size % 2 == 0};
    const auto trailer = pdf_trailer(pdf, "f.pdf");
    const auto update = pdf_info_update(pdf, pdf, size, info, "f.pdf");
    if (!update) return 0;
    fuzz::check(static_cast<bool>(trailer), "an update only for a trailer that was read");
    const std::string& u = *update;
    std::size_t xref = u.rfind("\nxref\n");
    fuzz::check(xref != std::string::npos, "the update has a cross-reference section");
    ++xref;
    fuzz::check(u.ends_with("startxref\n" + std::to_string(size + xref) + "\n%%EOF\n"), "startxref points at it");
    const auto object_at = [&](const std::string& entry, std::uint64_t n) {
        const std::uint64_t offset = std::stoull(entry.substr(0, 10));
        fuzz::check(offset >= size && offset - size < u.size(), "an entry points into the update");
        fuzz::check(u.substr(offset - size).starts_with(std::to_string(n) + " 0 obj\n"), "an entry points at its object");
    };
    const std::string root = std::to_string(trailer->root) + " 1\n";
    fuzz::check(u.compare(xref + 5, root.size(), root) == 0, "the catalog's subsection comes first");
    object_at(u.substr(xref + 5 + root.size(), 20), trailer->root);
    const std::size_t second = xref + 5 + root.size() + 20;
    const std::string added = std::to_string(trailer->size) + " 2\n";
    fuzz::check(u.compare(second, added.size(), added) == 0, "then the two new objects'");
    object_at(u.substr(second + added.size(), 20), trailer->size);
    object_at(u.substr(second + added.size() + 20, 20), trailer->size + 1);
    return 0;
}
