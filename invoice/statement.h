// The SQL selections of the invoice generation: a fixed text and one literal,
// built in LOC.FILTRADO and set, without trailing blanks, on a table.
#pragma once

#include <string_view>

#include "host/tables.h"
#include "invoice/run_state.h"
#include "platform/text.h"

namespace vta {

inline void set_statement(WorkingRecord& LOC, TableId table, std::string_view text, std::string_view literal) {
    assign_joined(LOC.FILTRADO, {text, literal});
    access(table).set_sql(LOC.FILTRADO.clip());
}

}  // namespace vta
