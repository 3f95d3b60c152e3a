#include "run/destinations.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "host/globals.h"
#include "host/run_outcome.h"
#include "platform/encoding.h"
#include "platform/printer.h"

namespace vta {

namespace {

// The first line of the page-image list file: a report area at (271, 479),
// 7927 by 10063, on a user-defined paper of 8500 by 11000 thousandths of an
// inch, and a detail section without a position.
constexpr std::string_view kListHeader = "#REPORT,AT(271,479,7927,10063),PAPER(PAPER:USER,8500,11000)#DETAIL,AT()";

// Room for the 60-byte base and the longest suffix.
constexpr std::size_t kNameBytes = 96;

struct FileName {
    char bytes[kNameBytes];
    std::size_t size = 0;
    std::string_view view() const { return {bytes, size}; }
};

FileName base_with(std::string_view suffix) {
    FileName n;
    TextBuilder b(n.bytes, kNameBytes);
    b << KRX.TMPFILE.clip() << suffix;
    n.size = b.size();
    return n;
}

// base & the ordinal in three digits & ".wmf"; past 999 the number grows a digit.
FileName copy_name(std::int32_t ordinal) {
    char digits[16];
    const int n = std::snprintf(digits, sizeof digits, "%03d", static_cast<int>(ordinal));
    FileName name;
    TextBuilder b(name.bytes, kNameBytes);
    b << KRX.TMPFILE.clip() << std::string_view(digits, static_cast<std::size_t>(n)) << ".wmf";
    name.size = b.size();
    return name;
}

constexpr TextFile::Access kShared = TextFile::Access::read_write_deny_write;

// Leaves the named file empty and open, whether or not it existed; the
// steps before the last open may fail harmlessly, so only its result counts.
int empty_and_open(TextFile& file) {
    file.open(kShared);
    file.close();
    file.remove();
    file.create();
    file.close();
    return file.open(kShared);
}

}  // namespace

bool is_disco(const FixedString<9>& destino) { return equals_padded(destino.view(), "Disco"); }
bool is_archivo(const FixedString<9>& destino) { return equals_padded_nocase(destino.view(), "Archivo"); }
bool is_metafile(const FixedString<9>& destino) { return equals_padded_nocase(destino.view(), "MetaFile"); }

void setup_print_to_file() {
    PrinterSettings& printer = printer_settings();
    KRX.SAVPRINTER = printer.current_printer();
    printer.set_current_printer(KRX.GENPRINT.view());
    printer.set_print_to_file(true);
    printer.set_print_file_name(KRX.TMPFILE.clip());
}

void set_copies(int copies) { printer_settings().set_copies(copies); }

void prepare_plain_file(TextFile& file, RunOutcome& outcome) {
    file.set_name(base_with(".krt").view());
    if (const int e = empty_and_open(file); e != 0) {
        const std::string shown = cp1252_to_utf8(file.name());
        outcome.output_errors.push_back(system_error("No se pudo crear el archivo " + shown, shown, e));
    } else {
        outcome.plain_file = file.name();
    }
}

void close_plain_file(TextFile& file) { file.close(); }

std::int32_t export_page_images(const PageImageQueue& pages, TextFile& file, RunOutcome& outcome) {
    const auto failed = [&outcome](std::string lead, std::string_view name, int errnum) {
        const std::string shown = cp1252_to_utf8(name);
        outcome.output_errors.push_back(system_error(std::move(lead) + shown, shown, errnum));
    };
    std::int32_t exported = 0;
    const std::size_t n = pages.size();
    for (std::size_t i = 0; i < n; ++i) {
        file.set_name(pages[i].FILENAME.clip());
        if (file.open(TextFile::Access::read_only_deny_all) != 0) {
            file.close();
            continue;
        }
        if (file.size() == 0) {
            file.close();
            continue;
        }
        file.close();
        const FileName copy = copy_name(exported + 1);
        if (const int e = file.copy(copy.view()); e != 0) {
            // A list of some of the pages would pass for the whole export.
            failed("No se pudo copiar la página a ", copy.view(), e);
            return exported;
        }
        ++exported;
        outcome.exported.emplace_back(copy.view());
    }
    if (exported == 0) return 0;

    // The list is written beside its final name and renamed over it when
    // complete, so that a reader never finds half a list.
    const FileName list = base_with(".wkr");
    const FileName partial = base_with(".wkr.tmp");
    file.set_name(partial.view());
    int e = empty_and_open(file);
    file.ASC4_STRING = kListHeader;
    if (e == 0) e = file.add();
    for (std::int32_t k = 1; e == 0 && k <= exported; ++k) {
        file.ASC4_STRING = copy_name(k).view();
        e = file.add();
    }
    if (e == 0) e = file.flush();
    const int closed = file.close();
    if (e == 0) e = closed;
    if (e == 0) e = file.rename(list.view());
    if (e != 0) {
        file.remove();
        failed("No se pudo escribir la lista de páginas ", list.view(), e);
    } else {
        outcome.export_list = list.view();
    }
    file.set_name(list.view());
    return exported;
}

std::uint8_t run_preview(PrintPreviewClass& preview, PageImageQueue& pages) {
    preview.init(pages);
    preview.allow_user_zoom = true;
    preview.maximize = true;
    const std::uint8_t result = preview.display(0, 1, 1, 1);
    preview.close();
    return result;
}

void print_pages(const PageImageQueue& pages, const std::vector<std::string>& page_invoices,
                 std::string_view company, RunOutcome& outcome) {
    PrintJob job{"FACTURA DE VENTA", std::string(clip(company)), {}, {}};
    // The pages of one invoice follow each other: the invoice break starts
    // every invoice on a new page.
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const std::string number(clip(i < page_invoices.size() ? page_invoices[i] : std::string()));
        if (job.documents.empty() || job.documents.back().name != number)
            job.documents.push_back({number, "Factura de venta " + number, {}});
        job.documents.back().files.emplace_back(pages[i].FILENAME.clip());
    }
    if (job.documents.size() == 1) job.subject = job.documents.front().subject;
    else if (!job.documents.empty())
        job.subject = "Facturas de venta " + job.documents.front().name + " a " + job.documents.back().name;
    auto printed = print_page_files(job);
    if (!printed)
        outcome.output_errors.push_back(printed.error());
    else if (!pages.empty())
        outcome.printed = *std::move(printed);
}

}  // namespace vta
