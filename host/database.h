// SPDX-License-Identifier: Apache-2.0
// The company database behind one small interface, so that the tables and
// the services do not care which engine holds the company: SQLite for a file,
// PostgreSQL for a server. Every text crossing this interface is UTF-8; errors
// are results with a Spanish message naming the database.
#pragma once

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.h"

namespace vta::db {

// The rows of one statement; column values are valid until the next call of next().
class Rows {
public:
    virtual ~Rows() = default;
    // Moves to the following row (the first row on the first call): true on a
    // row, false at the end; an error naming the database when the read fails
    // (a damaged file, a lock held past the wait, a lost server), which is
    // never the end of the rows.
    virtual Result<bool> next() = 0;
    virtual int column_count() const = 0;
    virtual std::string_view column_name(int column) const = 0;
    virtual bool is_null(int column) const = 0;
    virtual std::string_view text(int column) const = 0;
    // The value as a number (0 for NULL); nothing when it is not one: a text
    // that does not read whole as a finite number, or bytes.
    virtual std::optional<double> real(int column) const = 0;
    // Runs the statement again from its first row, for a selection whose text
    // is the same as the last one; false when this face cannot, and the
    // statement must be prepared anew.
    virtual bool rerun() { return false; }
};

// A statement with ? parameters, prepared once and run many times.
// Parameters are texts; the PostgreSQL face numbers the marks for the server.
class Statement {
public:
    virtual ~Statement() = default;
    // Runs with the given parameter values; the rows stay valid until the next
    // run or finish(). An error naming the database when it cannot run.
    virtual Result<Rows*> run(std::initializer_list<std::string_view> parameters) = 0;
    // Ends the current run early, releasing what the engine holds for it.
    virtual void finish() = 0;
};

class Connection {
public:
    virtual ~Connection() = default;
    // An error naming the database when the statement cannot be prepared.
    virtual Result<std::unique_ptr<Rows>> query(std::string_view statement) = 0;
    virtual Result<std::unique_ptr<Statement>> prepare(std::string_view statement) = 0;
    // Selections that query() will likely be given soon, in this order: a
    // server face may send them now and keep their rows for those queries,
    // which still give what they would have read (a read ahead that failed is
    // read again then). Nothing happens on a face that gains nothing from it.
    virtual void read_ahead(const std::vector<std::string>& statements) { (void)statements; }
    // Forgets every read ahead that no query took: a later query reads the
    // database as it is then.
    virtual void forget_reads_ahead() {}
    // Runs statements separated by semicolons, for schema creation and test data.
    virtual Result<void> execute(std::string_view script) = 0;
    // The engine's own words on its last failure, for a message that gives
    // its own lead (a statement run that gave nullptr included).
    virtual std::string last_error() const = 0;
    // The last failure was the database telling that it holds no table of
    // this name; any other failure (a refused right, a view that cannot be
    // read, a lost server) is not.
    virtual bool lacks_table(std::string_view table) const = 0;
    // The connection no longer reads what its source names: the server ended
    // the session (restarted, the session cut off), or the path now names
    // another file than the one opened (a backup restored, a save by
    // renaming). Cheap: no round trip, one look at the path at most.
    virtual bool stale() = 0;
    // The engine orders the texts of its columns byte by byte (SQLite's own
    // collation), so that the keys of a range of texts are an index search;
    // false where the database's collation decides (a server's locale).
    virtual bool orders_text_by_bytes() const { return false; }
    // Every statement run waits for a server's answer, so that many rows read
    // by one statement cost far less than each read by its own; false for a file.
    virtual bool answers_from_afar() const { return false; }
};

enum class OpenMode {
    read_only,   // runs: the module never writes to the company database
    read_write,  // an existing database, for filling it
    create,      // read and write, creating the file when it does not exist
};

// A server address: a URI ("postgresql://" or "postgres://", the scheme in
// any case) or libpq's "keyword=value ..." form ("host=db dbname=empresa
// password=..."), whose first word is a connection keyword. Anything else is a file.
bool is_server_source(const std::string& source);

// A file path opens SQLite; a server address opens PostgreSQL; an error
// naming the file or server when the database cannot be opened.
Result<std::unique_ptr<Connection>> open_database(const std::string& source, OpenMode mode = OpenMode::read_only);

Result<std::unique_ptr<Connection>> open_sqlite(const std::string& path, OpenMode mode);
// The database itself must exist on the server; create mode only lets the session write.
Result<std::unique_ptr<Connection>> open_postgres(const std::string& uri, OpenMode mode);

// A statement the database refused: a lead naming it (shown as printable_source
// gives it), then the engine's words.
Error statement_error(const std::string& shown, std::string_view detail);

// A row read the engine could not complete; a database another program holds
// locked is told as locked.
Error read_error(const std::string& shown, std::string_view detail, bool locked);

// A number written as text, spaces around it allowed; nothing unless the whole
// text is one finite number.
std::optional<double> number_in_text(std::string_view text);

// The source as it may be shown to a person: a server address with its password masked.
std::string printable_source(const std::string& source);

}  // namespace vta::db
