// The invoices the command selects when asked for all of them.
#pragma once

#include <string>

#include "host/database.h"
#include "platform/result.h"
#include "platform/text_list.h"

namespace vta {

// Every distinct FCT consecutive (Windows-1252), in numeric-looking order:
// shorter texts first, so that "9" comes before "10".
Result<TextList> all_invoice_consecutives(db::Connection& db);

// Whether the company has settings (VSV) or items (IPF) in the database; the
// tables hold no other list of companies. An error when it cannot tell.
Result<bool> company_exists(db::Connection& db, const std::string& company_1252);

}  // namespace vta
