// A small company database on a real SQLite file, filled by SQL.
#pragma once

#include <string>

#include "tests/support/test_env.h"

namespace vta::test {

class CompanyDb {
public:
    CompanyDb();  // empty schema; the login "tester" may run VTA51 of VTA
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
