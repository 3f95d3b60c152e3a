// SPDX-License-Identifier: Apache-2.0
// The invoices the command selects when asked for all of them.
#pragma once

#include <string>
#include <string_view>

#include "host/database.h"
#include "platform/base/result.h"
#include "platform/base/text_list.h"

namespace vta {

// A consecutive (UTF-8) as the host's queue holds it, in Windows-1252; an
// error naming it when the queue would hold another text, which selects
// another invoice: longer than an entry takes, or with a character that
// Windows-1252 lacks.
Result<std::string> queued_consecutive(std::string_view consecutive);

// Every distinct FCT consecutive (Windows-1252), in numeric-looking order:
// shorter texts first, so that "9" comes before "10"; an error when one of
// them cannot be queued.
Result<TextList> all_invoice_consecutives(db::Connection& db);

// Whether the company has settings (VSV) or items (IPF) in the database; the
// tables hold no other list of companies. An error when it cannot tell.
Result<bool> company_exists(db::Connection& db, const std::string& company_1252);

}  // namespace vta
