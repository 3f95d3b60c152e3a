// SPDX-License-Identifier: Apache-2.0
// What a host's runs write, on a real SQLite company: the company database is
// never an output, and one run's print file is not the next run's.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/globals.h"
#include "host/host_setup.h"
#include "host/run_outcome.h"
#include "run/run.h"
#include "tests/support/company_db.h"

namespace vta {
namespace {

namespace fs = std::filesystem;
using test::CompanyDb;

std::string bytes_of(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

const RunOutcome& run_quietly() {
    testing::internal::CaptureStderr();
    run_vta51();
    testing::internal::GetCapturedStderr();
    return *last_run_outcome();
}

TEST(HostOutputs, NoDestinationReplacesTheCompanyDatabase) {
    // Disco prints into the base; the host's own print file goes with any destination.
    for (const bool by_print_file : {false, true}) {
        SCOPED_TRACE(by_print_file ? "the host's print file" : "Disco");
        CompanyDb company;
        company.add_invoice("1", "FV-1");
        company.use_for_run(by_print_file ? "Pantalla" : "Disco");
        const std::string db = company.path();
        if (by_print_file) host_setup().device.print_file = db;
        else host_setup().device.tmpfile = db;
        host_setup().device.genprint = "Generica";
        host_setup().preview_answer = 1;
        GLO.QGCIG.add("1");
        const std::string before = bytes_of(db);

        const RunOutcome& outcome = run_quietly();
        EXPECT_TRUE(bytes_of(db) == before) << "the database was replaced";
        ASSERT_EQ(outcome.output_errors.size(), 1u);
        EXPECT_EQ(outcome.output_errors[0].message,
                  "El destino " + db + " es la base de datos de la empresa: no se reemplaza.");
    }
}

TEST(HostOutputs, ARunThatAsksForNoPrintFileLeavesTheEarlierOneAlone) {
    CompanyDb company;
    company.add_invoice("1", "FV-1");
    company.use_for_run();
    const fs::path first = company.dir / "primera.pdf";
    host_setup().device.print_file = first.string();
    host_setup().preview_answer = 1;
    GLO.QGCIG.add("1");
    ASSERT_TRUE(run_quietly().printed);
    const std::string printed = bytes_of(first);
    ASSERT_FALSE(printed.empty());

    // The next run prints on a printer this machine does not have.
    host_setup().device.print_file.clear();
    host_setup().device.printer = "Impresora Inexistente 7f3a";
    const RunOutcome& outcome = run_quietly();
    EXPECT_FALSE(outcome.printed);
    ASSERT_EQ(outcome.output_errors.size(), 1u);
    EXPECT_EQ(outcome.output_errors[0].message, "No hay impresora disponible: Impresora Inexistente 7f3a.");
    EXPECT_TRUE(bytes_of(first) == printed) << "the earlier print file was replaced";
}

}  // namespace
}  // namespace vta
