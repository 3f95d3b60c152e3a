// SPDX-License-Identifier: Apache-2.0
// A small company database on a real SQLite file, filled by SQL.
#pragma once

#include <string>

#include "tests/support/test_env.h"

namespace vta::test {

// The header settings the command asks of company 01 before a run, as SQL for SQLite
// and PostgreSQL alike, with the texts of the module's own defaults: a page
// reads the same with or without them.
std::string identity_settings_sql();

class CompanyDb {
public:
    // The login "tester" may run VTA51 of VTA; company 01 has its identity
    // settings (identity_settings_sql), one item, one
    // customer and two cities.
    CompanyDb();
    // Removes every setting, for a company the module fills with its defaults.
    void without_settings();
    const std::string& path() const { return path_; }
    // Runs UTF-8 SQL on the database; aborts the test on error.
    void sql(const std::string& statements);
    // One invoice with its customer and city; items are added with sql().
    void add_invoice(const std::string& cnsfct, const std::string& n_factura, const std::string& customer = "800123");
    // Points the host at this database with the headless face and fills GLO/KRX for company 01.
    void use_for_run(const std::string& destino = "Pantalla");
    TempDir dir;
private:
    std::string path_;
};

}  // namespace vta::test
