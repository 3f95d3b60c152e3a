// SPDX-License-Identifier: Apache-2.0
// What a headless run says of its progress: in a file one line per change of
// the text, on a terminal one line rewritten in place.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/support/company_db.h"
#include "tests/support/pages.h"

namespace vta {
namespace {

using test::quoted;
using test::run_process;

// 250 invoices: their percentages step by less than one, so most repeat.
std::string batch_of_250(test::CompanyDb& db) {
    std::string sql = "BEGIN;";
    for (int i = 1; i <= 250; ++i) {
        const std::string n = std::to_string(i);
        sql += "INSERT INTO FCT (CNSFCT, IDTERCERO, N_FACTURA, F_FACTURA, CIUDAD) VALUES ('" + n +
               "', '800123', 'FV-" + n + "', '2026-03-05', '11001');"
               "INSERT INTO FCTI VALUES ('" + n + "', 'SERV', 1000, 'DB', 0, '', '0');";
    }
    db.sql(sql + "COMMIT;");
    return "imprimir --bd " + quoted(db.path()) + " --compania 01 --sin-ventanas --todas --destino MetaFile --archivo " +
           quoted((db.dir / "f").string());
}

// The percentages of the progress texts, in the order said.
std::vector<int> percentages(const std::string& said) {
    static const std::regex text("Generando Factura ([0-9]+)");
    std::vector<int> seen;
    for (auto it = std::sregex_iterator(said.begin(), said.end(), text); it != std::sregex_iterator(); ++it)
        seen.push_back(std::stoi((*it)[1]));
    return seen;
}

TEST(Progress, WithoutATerminalEachPercentageIsOneLine) {
    test::CompanyDb db;
    const auto r = run_process(test::vta51(batch_of_250(db)));
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<int> expected;
    for (int p = 0; p <= 100; ++p) expected.push_back(p);
    EXPECT_EQ(percentages(r.err), expected);
    EXPECT_NE(r.err.find("\nGenerando Factura 37\n"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\r'), std::string::npos);
}

TEST(Progress, OnATerminalOneLineIsRewrittenInPlace) {
    test::CompanyDb db;
    // script gives the command a terminal and copies what it shows.
    const auto r = run_process("script -qec " + quoted(test::vta51(batch_of_250(db))) + " /dev/null");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::vector<int> seen = percentages(r.out);
    ASSERT_EQ(seen.size(), 101u) << r.out;
    EXPECT_EQ(seen.back(), 100);
    const std::size_t first = r.out.find("Generando Factura 0");
    const std::size_t last = r.out.find("Generando Factura 100");
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(last, std::string::npos);
    EXPECT_EQ(r.out.substr(first, last - first).find('\n'), std::string::npos) << "the progress line scrolled";
    EXPECT_NE(r.out.find("\r\x1b[KGenerando Factura 50"), std::string::npos) << r.out;
}

// -q and --silencioso leave out the windows' titles and the progress texts:
// the message dialogs, the errors and the closing line stay.
TEST(Progress, QuietSaysOnlyTheMessagesAndTheErrors) {
    test::CompanyDb db;
    db.add_invoice("1", "FV-1");
    test::add_items(db, "1", 1, 100);
    db.add_invoice("2", "FV-2", "999999");
    const std::string print = "imprimir --bd " + quoted(db.path()) + " --sin-ventanas --destino MetaFile --archivo " +
                              quoted((db.dir / "f").string()) + " 1 2";
    const auto loud = run_process(test::vta51(print));
    ASSERT_EQ(loud.status, 5) << loud.err;
    EXPECT_NE(loud.err.find("Ventana: "), std::string::npos) << loud.err;
    EXPECT_NE(loud.err.find("Generando Factura 50\n"), std::string::npos) << loud.err;
    for (const char* quiet : {" -q", " --silencioso"}) {
        SCOPED_TRACE(quiet);
        // A sanitized build's leak checker tells nothing of the fontconfig caches it excuses.
        const auto r = run_process("LSAN_OPTIONS=print_suppressions=0 " + test::vta51(print + quiet));
        EXPECT_EQ(r.status, 5) << r.err;
        EXPECT_EQ(r.out, loud.out);
        EXPECT_EQ(r.err, "Mensaje []: Tercero No Encontrado \nvta51: La factura 2 no se imprimió: tercero no encontrado.\n");
    }
}

}  // namespace
}  // namespace vta
