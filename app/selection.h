// The invoices the command selects when asked for all of them.
#pragma once

#include <string>
#include <vector>

namespace vta {

// Every distinct FCT consecutive (Windows-1252), in numeric-looking order:
// shorter texts first, so that "9" comes before "10".
bool all_invoice_consecutives(const std::string& source, std::vector<std::string>& out, std::string& error);

}  // namespace vta
