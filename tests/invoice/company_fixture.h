// SPDX-License-Identifier: Apache-2.0
// A small company database for one test, filled through SQLite itself, and a
// run state wired to a recording report and a headless progress window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "form/progress_window.h"
#include "invoice/run_state.h"
#include "tests/invoice/recording_printer.h"
#include "tests/support/test_env.h"

namespace vta::test {

struct Item {
    std::string codigo;
    double valor = 0;
    std::string naturaleza;
    double tasa = 0;
    std::string cptoreten;
    std::string omitir;
};

class CompanyFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Texts are UTF-8, as the database holds them.
    void city(const std::string& codigo, const std::string& nombre);
    void customer(const std::string& id, const std::string& dv, const std::string& razon, const std::string& ciudad);
    void invoice(const std::string& cnsfct, const std::string& n_factura, const std::string& idtercero,
                 const std::string& ciudad = "11001", const std::string& fecha = "2026-03-07",
                 const std::string& concepto = "", const std::string& observaciones = "");
    void item(const std::string& cnsfct, const Item& item);
    void master(const std::string& codigo, const std::string& descripcion, const std::string& tipo,
                const std::string& naturaleza, const std::string& clase, const std::string& ciausr = "01");
    void retention(const std::string& cpto, const std::string& descripcion);
    void sql(const std::string& statement, const std::vector<std::string>& values);

    // Runs the batch over these consecutives in queue order.
    void run(const std::vector<std::string>& consecutives);

    TempDir dir;
    sqlite3* db = nullptr;
    RunState st;
    std::uint8_t progress_value = 0;
    ProgressWindow progress{&progress_value};
    RecordingPrinter printer{st, &progress};
};

}  // namespace vta::test
