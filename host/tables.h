// SPDX-License-Identifier: Apache-2.0
// The host data library as the module uses it: per table a relation object
// (open, close) and an access object (use, SQL selection, look-up by key),
// all belonging to the calling thread and filling that thread's record buffer.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.h"

namespace vta {

enum class TableId { FCT, FCTI, IPF, PRO, CIU, RET, GCSS, DTS, WDUM };
std::string_view table_name(TableId t);

enum class Key { IPFLLAVE, PROLLAVE, CIULLAVE };

class Relation {
public:
    explicit Relation(TableId t) : table_(t) {}
    // The argument is the host's open mode; each open is undone by one close.
    void open(int mode);
    void close(int mode);
    int opens() const { return opens_; }
private:
    TableId table_;
    int opens_ = 0;
};

class Access {
public:
    explicit Access(TableId t) : table_(t) {}
    void use(int mode);
    // Sets the statement (Windows-1252 text) that the following next() reads;
    // an error when the database cannot be opened or the statement not prepared.
    Result<void> set_sql(std::string_view statement);
    // Fills the record with the next row: true then, false when there are no
    // more; an error when the read fails, the rows already read stand, and
    // the selection reads nothing more.
    Result<bool> next();
    // Looks up the row whose key fields equal those in the record buffer: true
    // when found; false, the record as it was, when no row has the key; an
    // error when the look-up cannot be made (no database, a statement that does
    // not prepare, a failed read), which is never "not found". The host's
    // fetch and get differ only in how a caller reads "not found".
    Result<bool> fetch(Key key);
    Result<bool> get(Key key);
private:
    TableId table_;
};

// A statement (Windows-1252 text) that a table's set_sql will likely be given soon.
struct SelectionAhead {
    TableId table;
    std::string_view statement;
};
// Selections the tables will likely be given soon, in this order: a server
// may start reading them now, together. It changes nothing of what set_sql
// and next() then give, and it is never an error.
void read_ahead(std::span<const SelectionAhead> selections);

// The master rows that the invoices of these consecutives (Windows-1252)
// name, read at once where each statement waits for a server: the customers,
// their cities and the invoices' cities, and the company's items of their
// lines, each set by one statement bounded to those keys. A look-up of a key
// among them then gives what its own statements would: the row whose key
// equals the value, else the first whose key differs from it only by
// trailing blanks. A key none of them has is looked up as before. Kept until
// the next call or the run's end; never an error, and nothing outside a run.
void read_masters_ahead(std::span<const std::string_view> consecutives);

Relation& relation(TableId t);
Access& access(TableId t);

// What the calling thread did with its tables, when tracing is on (host set-up):
// lines like "open FCT 0", "close WDUM 0", "use PRO 2".
std::vector<std::string>& table_trace();

}  // namespace vta
