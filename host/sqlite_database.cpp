// The SQLite face of the company database, through the C API.
#include <sqlite3.h>

#include <filesystem>

#include "host/database.h"

namespace vta::db {

namespace {

class SqliteRows final : public Rows {
public:
    SqliteRows(sqlite3_stmt* stmt, bool owned) : stmt_(stmt), owned_(owned) {}
    ~SqliteRows() override {
        if (owned_) sqlite3_finalize(stmt_);
    }
    SqliteRows(const SqliteRows&) = delete;
    SqliteRows& operator=(const SqliteRows&) = delete;

    // Stepping again after the last row would start the statement over.
    bool next() override {
        if (done_) return false;
        if (sqlite3_step(stmt_) == SQLITE_ROW) return true;
        done_ = true;
        return false;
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
    double real(int column) const override { return sqlite3_column_double(stmt_, column); }
    bool rerun() override {
        if (!owned_) return false;
        sqlite3_reset(stmt_);
        done_ = false;
        return true;
    }

    void restart() { done_ = false; }

private:
    sqlite3_stmt* stmt_;
    bool owned_;
    bool done_ = false;
};

// The parameter texts are bound without a copy: they must stay valid while the run's rows are read.
class SqliteStatement final : public Statement {
public:
    explicit SqliteStatement(sqlite3_stmt* stmt) : stmt_(stmt), rows_(stmt, false) {}
    ~SqliteStatement() override { sqlite3_finalize(stmt_); }
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    Rows* run(std::initializer_list<std::string_view> parameters) override {
        sqlite3_reset(stmt_);
        if (static_cast<int>(parameters.size()) != sqlite3_bind_parameter_count(stmt_)) return nullptr;
        int index = 1;
        for (std::string_view p : parameters) {
            if (sqlite3_bind_text(stmt_, index++, p.data(), static_cast<int>(p.size()), SQLITE_STATIC) != SQLITE_OK)
                return nullptr;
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
    SqliteRows rows_;
};

class SqliteConnection final : public Connection {
public:
    SqliteConnection(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {}
    ~SqliteConnection() override { sqlite3_close_v2(db_); }
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    Result<std::unique_ptr<Rows>> query(std::string_view statement) override {
        sqlite3_stmt* stmt = prepared(statement);
        if (!stmt) return statement_error(path_, last_error());
        return std::unique_ptr<Rows>(std::make_unique<SqliteRows>(stmt, true));
    }
    Result<std::unique_ptr<Statement>> prepare(std::string_view statement) override {
        sqlite3_stmt* stmt = prepared(statement);
        if (!stmt) return statement_error(path_, last_error());
        return std::unique_ptr<Statement>(std::make_unique<SqliteStatement>(stmt));
    }
    Result<void> execute(std::string_view script) override {
        const std::string text(script);
        if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
            return statement_error(path_, last_error());
        return {};
    }
    std::string last_error() const override { return sqlite3_errmsg(db_); }

private:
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
};

}  // namespace

Result<std::unique_ptr<Connection>> open_sqlite(const std::string& path, OpenMode mode) {
    // Each thread opens its own connection, so SQLite need not lock for threads.
    int flags = SQLITE_OPEN_NOMUTEX;
    switch (mode) {
        case OpenMode::read_only: flags |= SQLITE_OPEN_READONLY; break;
        case OpenMode::read_write: flags |= SQLITE_OPEN_READWRITE; break;
        case OpenMode::create: flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE; break;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        if (mode != OpenMode::create)
            return Error{"No se pudo abrir la base de datos «" + path + "»: el archivo no existe o no se puede leer.", path};
        if (std::filesystem::exists(path))
            return Error{"No se pudo abrir la base de datos «" + path + "»: el archivo no se puede leer ni escribir.", path};
        return Error{"No se pudo crear la base de datos «" + path + "»: la carpeta no existe o no se puede escribir en ella.",
                     path};
    }
    auto connection = std::make_unique<SqliteConnection>(db, path);
    // Another program may be writing the company; wait for it rather than fail.
    sqlite3_busy_timeout(db, 5000);
    // SQLite reads the file only at the first statement: read it now, so that
    // a file that is not a database is told at once.
    if (!connection->execute("SELECT count(*) FROM sqlite_master"))
        return error_with_detail("El archivo «" + path + "» no es una base de datos SQLite legible", path,
                                 connection->last_error());
    return std::unique_ptr<Connection>(std::move(connection));
}

}  // namespace vta::db
