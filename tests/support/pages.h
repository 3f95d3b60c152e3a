// SPDX-License-Identifier: Apache-2.0
// Runs the vta51 command on a company database and reads the exported pages back.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "host/page_queue.h"
#include "platform/page/page.h"
#include "tests/support/company_db.h"
#include "tests/support/test_env.h"

namespace vta::test {

// A shell command line that runs vta51 headless; imprimir and demo run as the user "tester".
std::string vta51(const std::string& args);
std::string quoted(const std::string& s);

// The value pdfinfo's text shows for a key ("Author", "Pages"); "" when none.
std::string pdfinfo_value(const std::string& info, const std::string& key);

// The k-th exported copy of a base: base & k as three digits & ".wmf".
std::filesystem::path copy_name(const std::filesystem::path& base, int k);

struct Export {
    ProcessResult process;
    std::filesystem::path base;
    std::vector<Page> pages;
};

// `vta51 imprimir --bd DB --compania 01 --sin-ventanas --destino MetaFile --archivo BASE ARGS`
// with BASE in the given folder, then every copy BASE001.wmf, BASE002.wmf ... read back.
Export export_pages(const std::string& database, const std::filesystem::path& folder, const std::string& args);
std::vector<Page> read_copies(const std::filesystem::path& base);
// Every page a report stored, read back from its file in queue order.
std::vector<Page> read_queue(const PageImageQueue& queue);

// Item rows in master-nature mode: count articles CODE01, CODE02 ... of the given
// amount each (type N, nature DB), and one VAT-rate row (type C, class A, nature DB).
void add_items(CompanyDb& db, const std::string& cnsfct, int count, double amount, const std::string& code = "ART");
void add_vat(CompanyDb& db, const std::string& cnsfct, double rate);
// Sets the observations of an invoice to the lines joined by CR LF.
void set_observations(CompanyDb& db, const std::string& cnsfct, const std::vector<std::string>& lines);

// Where a band's controls are measured from.
struct Origin {
    int x, y;
};
inline constexpr Origin kHeader{229, 844};
inline constexpr Origin kFooter{219, 8438};
// The detail band printed after bands of the given total height on its page.
constexpr Origin detail_at(int height_above) { return {219, 3792 + height_above}; }
inline constexpr int kItemHeight = 219, kConceptHeight = 177;

// The text drawn for a control: the leftmost text on the control's first line
// that starts at or after its x (amounts end further right); "" when none.
std::string text_at(const Page& page, int control, Origin band);
// The text operation showing exactly s, or null.
const TextOp* find_text(const Page& page, std::string_view s);
bool has_text(const Page& page, std::string_view s);

}  // namespace vta::test
