// SPDX-License-Identifier: Apache-2.0
// The PostgreSQL face of the company database, through libpq. Results come
// back as text; the server, user and password are whatever the address and
// libpq's own environment (PGHOST, PGPASSFILE, service files ...) say.
#include <libpq-fe.h>
#include <poll.h>

#include <algorithm>
#include <cctype>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/database.h"
#include "host/pg_address.h"
#include "host/pg_statement_shape.h"

namespace vta::db {

namespace {

struct ResultFree {
    void operator()(PGresult* result) const { PQclear(result); }
};
using ResultPtr = std::unique_ptr<PGresult, ResultFree>;

// One result of the server, read a row at a time.
class PgRows final : public Rows {
public:
    PgRows() = default;
    explicit PgRows(PGresult* result) { reset(result); }
    ~PgRows() override { PQclear(result_); }
    PgRows(const PgRows&) = delete;
    PgRows& operator=(const PgRows&) = delete;

    void reset(PGresult* result) {
        PQclear(result_);
        result_ = result;
        row_ = -1;
        rows_ = result ? PQntuples(result) : 0;
    }

    // The whole result came with the statement: reading it cannot fail.
    Result<bool> next() override {
        if (row_ >= rows_) return false;
        ++row_;
        return row_ < rows_;
    }
    int column_count() const override { return result_ ? PQnfields(result_) : 0; }
    std::string_view column_name(int column) const override {
        const char* name = result_ ? PQfname(result_, column) : nullptr;
        return name ? std::string_view(name) : std::string_view();
    }
    bool is_null(int column) const override { return !on_row() || PQgetisnull(result_, row_, column); }
    std::string_view text(int column) const override {
        if (!on_row()) return {};
        return {PQgetvalue(result_, row_, column), static_cast<std::size_t>(PQgetlength(result_, row_, column))};
    }
    // The server writes a double with as many digits as it takes to read back the same value.
    std::optional<double> real(int column) const override {
        if (is_null(column)) return 0.0;
        return number_in_text(text(column));
    }

private:
    bool on_row() const { return row_ >= 0 && row_ < rows_; }

    PGresult* result_ = nullptr;
    int row_ = -1;
    int rows_ = 0;
};

// The statement ran: it gave rows, or its command completed.
bool ran(const PGresult* result) {
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    return status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK;
}

std::string_view error_field(const PGresult* result, int field) {
    const char* value = result ? PQresultErrorField(result, field) : nullptr;
    return value ? std::string_view(value) : std::string_view();
}

// The server refuses a statement kept prepared whose table another program
// rebuilt with other columns ("cached plan must not change result type").
bool result_type_changed(const PGresult* result) {
    return !ran(result) && error_field(result, PG_DIAG_SQLSTATE) == "0A000";
}

class PgConnection;

// A statement prepared on the server under a name of its connection.
class PgStatement final : public Statement {
public:
    PgStatement(PgConnection& connection, std::string name, std::string text, int parameter_count)
        : connection_(connection), name_(std::move(name)), text_(std::move(text)),
          values_(static_cast<std::size_t>(parameter_count)), pointers_(values_.size()) {}
    PgStatement(const PgStatement&) = delete;
    PgStatement& operator=(const PgStatement&) = delete;

    Result<Rows*> run(std::initializer_list<std::string_view> parameters) override;
    void finish() override { rows_.reset(nullptr); }

private:
    PgConnection& connection_;
    std::string name_;
    std::string text_;  // as the server was given it to prepare
    std::vector<std::string> values_;
    std::vector<const char*> pointers_;
    PgRows rows_;
};

class PgConnection final : public Connection {
public:
    PgConnection(PGconn* conn, Secrets secrets, std::string shown)
        : conn_(conn), secrets_(std::move(secrets)), shown_(std::move(shown)) {}
    ~PgConnection() override { PQfinish(conn_); }
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    // Sent as one statement, prepared or with no parameters, so a text cannot
    // carry a second statement. A shape the server has prepared runs with the
    // text's literals as its parameters; anything else, or a shape that fails,
    // goes as the text itself.
    Result<std::unique_ptr<Rows>> query(std::string_view statement) override {
        if (ResultPtr ahead = take_ahead(statement)) return std::unique_ptr<Rows>(std::make_unique<PgRows>(ahead.release()));
        settle();
        if (literal_shape(statement, shape_, values_)) {
            if (const std::string* name = prepared_shape(shape_)) {
                pointers_.clear();
                for (const std::string& v : values_) pointers_.push_back(v.c_str());
                PGresult* result = rows_result(run_prepared(*name, shape_, pointers_));
                if (result) return std::unique_ptr<Rows>(std::make_unique<PgRows>(result));
            }
        }
        const std::string text(statement);
        PGresult* result = rows_result(PQexecParams(conn_, text.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0));
        if (!result) return statement_error(shown_, last_error());
        return std::unique_ptr<Rows>(std::make_unique<PgRows>(result));
    }
    bool answers_from_afar() const override { return true; }
    // Sent in the connection's pipeline, all in one message with one sync:
    // should one fail, the server skips the rest, and each is then read again
    // at its query. Only shapes the server has prepared, only a few at a time.
    void read_ahead(const std::vector<std::string>& statements) override {
        constexpr std::size_t kMostAhead = 8;
        bool sent = false;
        for (const std::string& statement : statements) {
            if (ahead_.size() >= kMostAhead || PQstatus(conn_) != CONNECTION_OK) break;
            if (std::any_of(ahead_.begin(), ahead_.end(), [&](const Ahead& a) { return a.statement == statement; }))
                continue;
            if (!literal_shape(statement, shape_, values_)) continue;
            const auto shape = shapes_.find(shape_);
            if (shape == shapes_.end() || shape->second.empty()) continue;
            if (PQpipelineStatus(conn_) == PQ_PIPELINE_OFF && !PQenterPipelineMode(conn_)) break;
            pointers_.clear();
            for (const std::string& v : values_) pointers_.push_back(v.c_str());
            if (!PQsendQueryPrepared(conn_, shape->second.c_str(), static_cast<int>(pointers_.size()), pointers_.data(),
                                     nullptr, nullptr, 0))
                break;
            // Once sent, its answer is in the connection's stream and must be read.
            ahead_.push_back({statement, false, false, nullptr});
            sent = true;
        }
        if (sent) ahead_.back().synced = PQpipelineSync(conn_) == 1;
    }
    void forget_reads_ahead() override {
        settle();
        ahead_.clear();
    }
    Result<std::unique_ptr<Statement>> prepare(std::string_view statement) override {
        settle();
        int count = 0;
        const std::string text = numbered_marks(statement, count);
        std::string name = "vta" + std::to_string(++prepared_);
        PGresult* result = PQprepare(conn_, name.c_str(), text.c_str(), 0, nullptr);
        const bool ok = result && PQresultStatus(result) == PGRES_COMMAND_OK;
        PQclear(result);
        if (!ok) return statement_error(shown_, last_error());
        return std::unique_ptr<Statement>(std::make_unique<PgStatement>(*this, std::move(name), text, count));
    }
    Result<void> execute(std::string_view script) override {
        settle();
        const std::string text(script);
        PGresult* result = PQexec(conn_, text.c_str());
        const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
        PQclear(result);
        const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
        // A script that opened a transaction and failed inside it would leave
        // every later statement of the connection refused.
        if (ok) return {};
        Error error = statement_error(shown_, last_error());
        if (PQtransactionStatus(conn_) == PQTRANS_INERROR) PQclear(PQexec(conn_, "ROLLBACK"));
        return error;
    }
    std::string last_error() const override {
        std::string message = PQerrorMessage(conn_);
        while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
        return secrets_.mask(std::move(message));
    }
    // The server names the relation as it folded it, in its own language.
    bool lacks_table(std::string_view table) const override {
        std::string quoted = "\"";
        for (char c : table) quoted += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        quoted += '"';
        return failure_state_ == "42P01" && failure_in_statement_ &&
               failure_message_.find(quoted) != std::string::npos;
    }
    // Nothing is asked of a session between runs: what waits on its socket
    // then is the server's farewell, a notice and the end of the stream,
    // which libpq reads as a lost connection.
    bool stale() override {
        constexpr int kMostLooks = 4;
        for (int looks = 0; looks < kMostLooks && ahead_.empty() && PQstatus(conn_) == CONNECTION_OK && readable();
             ++looks) {
            if (!PQconsumeInput(conn_)) break;
            PQisBusy(conn_);
        }
        return PQstatus(conn_) != CONNECTION_OK;
    }
    const std::string& shown() const { return shown_; }

    // The result of a statement that ran, as rows (none for a command);
    // nullptr when it failed, what the server said of it kept for lacks_table.
    PGresult* rows_result(PGresult* result) {
        failure_state_ = error_field(result, PG_DIAG_SQLSTATE);
        failure_message_ = error_field(result, PG_DIAG_MESSAGE_PRIMARY);
        failure_in_statement_ = !error_field(result, PG_DIAG_STATEMENT_POSITION).empty();
        if (ran(result)) return result;
        PQclear(result);
        return nullptr;
    }

    // A statement prepared under name from text, run; should the server
    // refuse it for a table rebuilt since, it is prepared anew, once.
    PGresult* run_prepared(const std::string& name, const std::string& text, const std::vector<const char*>& values) {
        const auto run = [&] {
            return PQexecPrepared(conn_, name.c_str(), static_cast<int>(values.size()), values.data(), nullptr, nullptr, 0);
        };
        PGresult* result = run();
        if (!result_type_changed(result)) return result;
        PQclear(result);
        PQclear(PQexec(conn_, ("DEALLOCATE " + name).c_str()));
        PGresult* prepared = PQprepare(conn_, name.c_str(), text.c_str(), 0, nullptr);
        const bool ok = ran(prepared);
        PQclear(prepared);
        return ok ? run() : nullptr;
    }

    // Every answer read ahead taken from the stream and kept, and pipeline
    // mode left, so that a statement can wait for its own answer.
    void settle() {
        for (Ahead& a : ahead_)
            if (!a.received) receive(a);
        if (PQpipelineStatus(conn_) != PQ_PIPELINE_OFF) PQexitPipelineMode(conn_);
    }

private:
    // A selection sent ahead; its rows once received, nullptr when it failed.
    struct Ahead {
        std::string statement;
        bool received = false;
        bool synced = false;  // the sync of its message follows it
        ResultPtr rows;
    };

    // The answer of the oldest selection still in the stream. Any failure, a
    // lost server included, keeps no rows: the query then runs as if nothing
    // had been sent, and fails as it would have.
    void receive(Ahead& a) {
        a.received = true;
        while (PQstatus(conn_) == CONNECTION_OK) {
            PGresult* result = PQgetResult(conn_);
            if (!result) break;  // the end of its results
            if (PQresultStatus(result) == PGRES_TUPLES_OK && !a.rows)
                a.rows.reset(result);
            else
                PQclear(result);
        }
        if (a.synced && PQstatus(conn_) == CONNECTION_OK) {
            PGresult* sync = PQgetResult(conn_);
            if (PQresultStatus(sync) != PGRES_PIPELINE_SYNC) a.rows.reset();
            PQclear(sync);
        }
        if (PQstatus(conn_) != CONNECTION_OK) a.rows.reset();
    }

    // The rows read ahead for this very statement; those sent before it are
    // dropped, as the module has gone past them. Nothing when it was not sent
    // ahead or its read failed.
    ResultPtr take_ahead(std::string_view statement) {
        const auto match = std::find_if(ahead_.begin(), ahead_.end(), [&](const Ahead& a) { return a.statement == statement; });
        if (match == ahead_.end()) return nullptr;
        for (auto a = ahead_.begin(); a != std::next(match); ++a)
            if (!a->received) receive(*a);
        ResultPtr rows = std::move(match->rows);
        ahead_.erase(ahead_.begin(), std::next(match));
        return rows;
    }

    // The server's name of a shape, prepared at its first use; nullptr when
    // the server refused it, or when a connection already keeps as many
    // shapes as a run's selections need.
    const std::string* prepared_shape(const std::string& shape) {
        constexpr std::size_t kMostShapes = 32;
        if (const auto it = shapes_.find(shape); it != shapes_.end()) return it->second.empty() ? nullptr : &it->second;
        if (shapes_.size() >= kMostShapes) return nullptr;
        std::string name = "vta" + std::to_string(++prepared_);
        PGresult* result = PQprepare(conn_, name.c_str(), shape.c_str(), 0, nullptr);
        if (!result || PQresultStatus(result) != PGRES_COMMAND_OK) name.clear();
        PQclear(result);
        const std::string& kept = shapes_.emplace(shape, std::move(name)).first->second;
        return kept.empty() ? nullptr : &kept;
    }

    bool readable() const {
        pollfd socket{PQsocket(conn_), POLLIN, 0};
        return ::poll(&socket, 1, 0) > 0;
    }

    PGconn* conn_;
    Secrets secrets_;
    std::string shown_;
    // What the server said of the last statement that failed.
    std::string failure_state_, failure_message_;
    bool failure_in_statement_ = false;
    int prepared_ = 0;
    std::map<std::string, std::string> shapes_;  // shape -> server name, empty when refused
    // The last selection's shape and literals, reused from call to call.
    std::string shape_;
    std::vector<std::string> values_;
    std::vector<const char*> pointers_;
    std::deque<Ahead> ahead_;  // in the order they were sent
};

bool setting_is(PGconn* conn, const char* name, std::string_view value) {
    const char* current = PQparameterStatus(conn, name);
    return current && value == current;
}

// The first line of libpq's message: the rest repeats hints for a person at a terminal.
std::string first_line(const char* message) {
    std::string line = message ? message : "";
    line = line.substr(0, line.find('\n'));
    return line;
}

Result<Rows*> PgStatement::run(std::initializer_list<std::string_view> parameters) {
    rows_.reset(nullptr);
    connection_.settle();
    if (parameters.size() != values_.size())
        return statement_error(connection_.shown(), "la orden no lleva " + std::to_string(parameters.size()) + " valores");
    // libpq wants zero-terminated texts; the buffers keep their room from run to run.
    std::size_t i = 0;
    for (std::string_view p : parameters) {
        values_[i].assign(p);
        pointers_[i] = values_[i].c_str();
        ++i;
    }
    PGresult* result = connection_.rows_result(connection_.run_prepared(name_, text_, pointers_));
    // A lost server, a stopped one or a statement that failed on its way: never "no rows".
    if (!result) return read_error(connection_.shown(), first_line(connection_.last_error().c_str()), false);
    rows_.reset(result);
    return &rows_;
}

}  // namespace

Result<std::unique_ptr<Connection>> open_postgres(const std::string& uri, OpenMode mode) {
    // Later keywords override what the address says; the encoding must be ours.
    const char* const keywords[] = {"dbname", "client_encoding", "fallback_application_name", nullptr};
    const std::string source = libpq_source(uri);
    const char* const values[] = {source.c_str(), "UTF8", "vta51", nullptr};
    PGconn* conn = PQconnectdbParams(keywords, values, 1);
    const std::string shown = printable_source(uri);
    Secrets secrets(source);
    if (!conn || PQstatus(conn) != CONNECTION_OK) {
        const std::string detail = conn ? secrets.mask(first_line(PQerrorMessage(conn))) : std::string("sin memoria");
        PQfinish(conn);
        return error_with_detail("No se pudo conectar con la base de datos PostgreSQL «" + shown + "»", shown, detail);
    }
    // The server's notices would land on standard error among the run's own messages.
    PQsetNoticeProcessor(conn, [](void*, const char*) {}, nullptr);
    auto connection = std::make_unique<PgConnection>(conn, std::move(secrets), shown);
    // FNSQLFMT only doubles quotes: a backslash must be an ordinary character
    // in a literal. Doubles must read back exactly from their text, and a
    // column of the date type as 'YYYY-MM-DD', whatever the server's own style.
    std::string setup = "SET standard_conforming_strings = on; SET extra_float_digits = 3; SET DateStyle = ISO;";
    // The module never writes to the company database; a run's session cannot either.
    if (mode == OpenMode::read_only) setup += " SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY;";
    if (!connection->execute(setup) || !setting_is(conn, "standard_conforming_strings", "on") ||
        !setting_is(conn, "client_encoding", "UTF8"))
        return error_with_detail("La base de datos PostgreSQL «" + shown + "» no acepta textos UTF-8 con cadenas estándar",
                                 shown, connection->last_error());
    return std::unique_ptr<Connection>(std::move(connection));
}

}  // namespace vta::db
