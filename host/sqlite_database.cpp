// SPDX-License-Identifier: Apache-2.0
// The SQLite face of the company database, through the C API.
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "host/database.h"
#include "host/sql_literal.h"

namespace vta::db {

namespace {

// How long a statement waits for another program's write to the company to end.
constexpr int kBusyWaitMs = 5000;

bool is_lock(int code) {
    const int primary = code & 0xFF;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// Which file a path names; nothing when it names none that can be looked at.
struct FileIdentity {
    dev_t device;
    ino_t inode;
    bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> identity_of(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return FileIdentity{st.st_dev, st.st_ino};
}

// A statement the connection keeps prepared for texts that differ only in
// their closing quoted value; lent to one selection at a time.
struct KeptStatement {
    std::string head;  // the text before the value
    sqlite3_stmt* stmt = nullptr;
    bool lent = false;
};

// The text before a closing quoted value and the value itself, for a
// comparison by = with nothing quoted, no parameter and no comment before it:
// "SELECT * FROM FCT WHERE FCT.CNSFCT = 'A''7'" gives "... = " and "A'7".
std::optional<std::pair<std::string_view, std::string>> split_value(std::string_view text) {
    const std::size_t quote = text.find('\'');
    if (quote == std::string_view::npos) return std::nullopt;
    const std::string_view head = text.substr(0, quote);
    if (head.find_first_of("\"`[?:@$;") != std::string_view::npos || head.find("--") != std::string_view::npos ||
        head.find("/*") != std::string_view::npos)
        return std::nullopt;
    const std::size_t last = head.find_last_not_of(' ');
    if (last == std::string_view::npos || head[last] != '=') return std::nullopt;
    auto quoted = quoted_value(text, quote);
    if (!quoted || quoted->close + 1 != text.size()) return std::nullopt;
    return std::pair{head, std::move(quoted->value)};
}

class SqliteRows final : public Rows {
public:
    SqliteRows(sqlite3_stmt* stmt, bool owned, const std::string& path) : stmt_(stmt), owned_(owned), path_(path) {}
    // Rows of a kept statement, handed back to the connection when they go.
    SqliteRows(KeptStatement& kept, const std::string& path) : SqliteRows(kept.stmt, false, path) { kept_ = &kept; }
    ~SqliteRows() override {
        if (owned_) sqlite3_finalize(stmt_);
        if (kept_) {
            sqlite3_reset(stmt_);
            sqlite3_clear_bindings(stmt_);
            kept_->lent = false;
        }
    }
    SqliteRows(const SqliteRows&) = delete;
    SqliteRows& operator=(const SqliteRows&) = delete;

    // Stepping again after the last row would start the statement over; after
    // a failure the statement stays failed until it is run again.
    Result<bool> next() override {
        if (error_) return *error_;
        if (done_) return false;
        const int code = sqlite3_step(stmt_);
        if (code == SQLITE_ROW) return true;
        done_ = true;
        if (code == SQLITE_DONE) return false;
        error_ = read_error(path_, sqlite3_errmsg(sqlite3_db_handle(stmt_)), is_lock(code));
        return *error_;
    }
    int column_count() const override { return sqlite3_column_count(stmt_); }
    std::string_view column_name(int column) const override {
        const char* name = sqlite3_column_name(stmt_, column);
        return name ? std::string_view(name) : std::string_view();
    }
    bool is_null(int column) const override { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }
    std::string_view text(int column) const override {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        if (!p) return {};
        return {p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))};
    }
    // A REAL column turns a text that reads as a number into one when it is
    // stored, so a text found there is not one; a column declared otherwise
    // may hold numbers as texts, read the same way as the server's. A value
    // too great for a double is kept as an infinity, which is no amount.
    std::optional<double> real(int column) const override {
        switch (sqlite3_column_type(stmt_, column)) {
            case SQLITE_FLOAT: {
                const double value = sqlite3_column_double(stmt_, column);
                if (!std::isfinite(value)) return std::nullopt;
                return value;
            }
            case SQLITE_INTEGER:
            case SQLITE_NULL: return sqlite3_column_double(stmt_, column);
            case SQLITE_TEXT: return number_in_text(text(column));
            default: return std::nullopt;
        }
    }
    bool rerun() override {
        if (!owned_ && !kept_) return false;
        sqlite3_reset(stmt_);
        restart();
        return true;
    }

    void restart() {
        done_ = false;
        error_.reset();
    }

private:
    sqlite3_stmt* stmt_;
    bool owned_;
    KeptStatement* kept_ = nullptr;
    const std::string& path_;
    bool done_ = false;
    std::optional<Error> error_;
};

// The parameter texts are bound without a copy: they must stay valid while the run's rows are read.
class SqliteStatement final : public Statement {
public:
    SqliteStatement(sqlite3_stmt* stmt, const std::string& path) : stmt_(stmt), path_(path), rows_(stmt, false, path) {}
    ~SqliteStatement() override { sqlite3_finalize(stmt_); }
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    Result<Rows*> run(std::initializer_list<std::string_view> parameters) override {
        sqlite3_reset(stmt_);
        if (static_cast<int>(parameters.size()) != sqlite3_bind_parameter_count(stmt_))
            return statement_error(path_, "la orden no lleva " + std::to_string(parameters.size()) + " valores");
        int index = 1;
        for (std::string_view p : parameters) {
            if (sqlite3_bind_text(stmt_, index++, p.data(), static_cast<int>(p.size()), SQLITE_STATIC) != SQLITE_OK)
                return statement_error(path_, sqlite3_errmsg(sqlite3_db_handle(stmt_)));
        }
        rows_.restart();
        return &rows_;
    }
    void finish() override {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }

private:
    sqlite3_stmt* stmt_;
    const std::string& path_;
    SqliteRows rows_;
};

class SqliteConnection final : public Connection {
public:
    SqliteConnection(sqlite3* db, std::string path, std::optional<FileIdentity> opened)
        : db_(db), path_(std::move(path)), opened_(opened) {}
    ~SqliteConnection() override {
        for (KeptStatement& k : kept_) sqlite3_finalize(k.stmt);
        sqlite3_close_v2(db_);
    }
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    Result<std::unique_ptr<Rows>> query(std::string_view statement) override {
        if (auto split = split_value(statement))
            if (KeptStatement* kept = keep(split->first)) {
                // Bound, the value compares as the quoted text does: neither has an affinity of its own.
                if (sqlite3_bind_text(kept->stmt, 1, split->second.data(), static_cast<int>(split->second.size()),
                                      SQLITE_TRANSIENT) != SQLITE_OK)
                    return statement_error(path_, last_error());
                kept->lent = true;
                return std::unique_ptr<Rows>(std::make_unique<SqliteRows>(*kept, path_));
            }
        sqlite3_stmt* stmt = prepared(statement);
        if (!stmt) return refused();
        return std::unique_ptr<Rows>(std::make_unique<SqliteRows>(stmt, true, path_));
    }
    Result<std::unique_ptr<Statement>> prepare(std::string_view statement) override {
        sqlite3_stmt* stmt = prepared(statement);
        if (!stmt) return refused();
        return std::unique_ptr<Statement>(std::make_unique<SqliteStatement>(stmt, path_));
    }
    Result<void> execute(std::string_view script) override {
        const std::string text(script);
        if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) return refused();
        return {};
    }
    std::string last_error() const override { return sqlite3_errmsg(db_); }
    // SQLite names the table as the statement wrote it; a view whose own
    // table is gone names that other table.
    bool lacks_table(std::string_view table) const override {
        constexpr std::string_view lead = "no such table: ";
        const std::string_view message = sqlite3_errmsg(db_);
        if (!message.starts_with(lead)) return false;
        const std::string_view named = message.substr(lead.size());
        return std::ranges::equal(named, table, [](char a, char b) {
            return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
        });
    }
    // A file that could not be looked at when it was opened is never taken for another.
    bool stale() override { return opened_ && identity_of(path_) != opened_; }
    bool orders_text_by_bytes() const override { return true; }
    bool locked() const { return is_lock(sqlite3_errcode(db_)); }

private:
    // Preparing reads the schema: a lock held past the wait stops it too.
    Error refused() const {
        if (locked()) return read_error(path_, {}, true);
        return statement_error(path_, last_error());
    }
    // The batch reads each invoice by a text of its own ("... = '0042'"):
    // its statement is prepared once, with a parameter for the value. Null
    // when that statement is lent already, or the connection keeps enough.
    KeptStatement* keep(std::string_view head) {
        for (KeptStatement& k : kept_)
            if (k.head == head) return k.lent ? nullptr : &k;
        if (kept_.size() == kMostKept) return nullptr;
        std::string text(head);
        text += '?';
        sqlite3_stmt* stmt = prepared(text);
        if (!stmt) return nullptr;
        return &kept_.emplace_back(KeptStatement{std::string(head), stmt, false});
    }
    static constexpr std::size_t kMostKept = 8;

    // Only the first statement of the text is prepared.
    sqlite3_stmt* prepared(std::string_view statement) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db_, statement.data(), static_cast<int>(statement.size()), &stmt, nullptr) != SQLITE_OK) {
            sqlite3_finalize(stmt);
            return nullptr;
        }
        return stmt;
    }

    sqlite3* db_;
    std::string path_;
    std::optional<FileIdentity> opened_;
    std::deque<KeptStatement> kept_;  // a deque: lent rows point into it
};

}  // namespace

Result<std::unique_ptr<Connection>> open_sqlite(const std::string& path, OpenMode mode) {
    // Nothing reads SQLite's count of the memory it holds, and keeping it takes
    // a lock of the whole process at every allocation. A host that started
    // SQLite before keeps its own choice (the call is then refused).
    static std::once_flag unmetered;
    std::call_once(unmetered, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
    // Each thread opens its own connection, so SQLite need not lock for threads.
    int flags = SQLITE_OPEN_NOMUTEX;
    switch (mode) {
        case OpenMode::read_only: flags |= SQLITE_OPEN_READONLY; break;
        case OpenMode::read_write: flags |= SQLITE_OPEN_READWRITE; break;
        case OpenMode::create: flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE; break;
    }
    // The file is looked at before SQLite opens it: should another take its
    // place in between, the next run merely opens that one again.
    std::optional<FileIdentity> opened = identity_of(path);
    sqlite3* db = nullptr;
    // A company is a file: a name SQLite would read as its own (":memory:",
    // "file:x.db?mode=memory", which Debian's SQLite takes as a URI) names a
    // file of the current folder, as it does for every other program.
    const std::string file = path.starts_with('/') ? path : "./" + path;
    if (sqlite3_open_v2(file.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        if (mode != OpenMode::create)
            return Error{"No se pudo abrir la base de datos «" + path + "»: el archivo no existe o no se puede leer.", path};
        // A path that cannot be looked at counts as no file there.
        std::error_code ec;
        if (std::filesystem::exists(path, ec))
            return Error{"No se pudo abrir la base de datos «" + path + "»: el archivo no se puede leer ni escribir.", path};
        return Error{"No se pudo crear la base de datos «" + path + "»: la carpeta no existe o no se puede escribir en ella.",
                     path};
    }
    if (!opened) opened = identity_of(path);
    auto connection = std::make_unique<SqliteConnection>(db, path, opened);
    // Another program may be writing the company; wait for it rather than fail.
    sqlite3_busy_timeout(db, kBusyWaitMs);
    // SQLite reads the file only at the first statement: read it now, so that
    // a file that is not a database is told at once.
    if (!connection->execute("SELECT count(*) FROM sqlite_master")) {
        if (connection->locked()) return read_error(path, {}, true);
        return error_with_detail("El archivo «" + path + "» no es una base de datos SQLite legible", path,
                                 connection->last_error());
    }
    return std::unique_ptr<Connection>(std::move(connection));
}

}  // namespace vta::db
