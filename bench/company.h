// SPDX-License-Identifier: Apache-2.0
// A synthetic company for the benchmarks: the same rows for the same number of
// invoices on every machine, in SQLite or on a PostgreSQL server alike.
#pragma once

#include <filesystem>
#include <string>

#include "host/database.h"

namespace vta::bench {

// Draws the company's logo, a PNG of some 40 KB with gradients, as a scanned
// logo would be.
Result<void> draw_logo(const std::filesystem::path& file);

// Fills an empty company database: settings (the logo's path among them), a
// few hundred customers in forty cities, an item master of products and
// concepts, and `invoices` invoices of one to ten sale lines (one in forty
// runs onto a second page) with VAT, freight, gifts left off the page and
// withholdings.
Result<void> fill_company(db::Connection& db, int invoices, const std::filesystem::path& logo);

}  // namespace vta::bench
