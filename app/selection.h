// The invoices the command selects when asked for all of them.
#pragma once

#include <string>
#include <vector>

namespace vta {

// Every distinct FCT consecutive (Windows-1252), in numeric-looking order:
// shorter texts first, so that "9" comes before "10".
bool all_invoice_consecutives(const std::string& source, std::vector<std::string>& out, std::string& error);

// Whether the company has settings (VSV) or items (IPF) in the database; the
// tables hold no other list of companies. false with error when it cannot tell.
bool company_exists(const std::string& source, const std::string& company_1252, bool& exists, std::string& error);

}  // namespace vta
