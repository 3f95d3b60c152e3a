// SPDX-License-Identifier: Apache-2.0
// The SQL selections of the invoice generation: a fixed text and one literal,
// built in LOC.FILTRADO and set, without trailing blanks, on a table. A
// selection that cannot be set, and a row read or look-up that fails, fail the
// run at the current invoice, or, for a fault of the data of a row, the
// invoice being read (st.invoice_fault): false then.
#pragma once

#include <string>
#include <string_view>

#include "host/globals.h"
#include "host/tables.h"
#include "invoice/run_state.h"
#include "platform/base/text.h"

namespace vta {

// The invoice's headers and its items, each selected by the consecutive.
inline constexpr std::string_view kHeaderSelection = "SELECT * FROM FCT WHERE FCT.CNSFCT = ";
inline constexpr std::string_view kItemSelection = "SELECT * FROM FCTI WHERE FCTI.CNSFCT = ";

// Where a read's failure reaches: the invoice being read, or the run.
inline void read_failed(RunState& st, const Error& error) {
    if (error.reach == Reach::row) {
        if (!st.invoice_fault) st.invoice_fault = error;
    } else {
        st.outcome.fail(GLO.QGCIG.current.CNSFCT.clip(), error);
    }
}

inline bool set_statement(RunState& st, TableId table, std::string_view text, std::string_view literal) {
    assign_joined(st.LOC.FILTRADO, {text, literal});
    if (auto set = access(table).set_sql(st.LOC.FILTRADO.clip()); !set) {
        read_failed(st, set.error());
        return false;
    }
    return true;
}

// The statement set_statement would set; LOC.FILTRADO keeps the one of the read under way.
inline std::string statement_text(std::string_view text, std::string_view literal) {
    thread_local decltype(WorkingRecord::FILTRADO) statement;
    assign_joined(statement, {text, literal});
    return std::string(statement.clip());
}

// A row read or a keyed look-up: true when it gave a row; false at the end of
// the rows, for a key no row has, and when the read failed (invoice_stopped tells).
inline bool has_row(RunState& st, const Result<bool>& read) {
    if (!read) {
        read_failed(st, read.error());
        return false;
    }
    return *read;
}

}  // namespace vta
