// The demo company: a believable sample database and logo for trying the
// module without a host application's data.
#pragma once

#include <string>

namespace vta {

// Writes dir/empresa.db (replacing a previous demo database there) and
// dir/logo.png: company "01" with its settings, the user's right to run VTA51,
// customers in several cities, items and about 25 invoices. false with a
// Spanish message in error when it cannot.
bool create_demo_company(const std::string& dir, std::string& error);

}  // namespace vta
