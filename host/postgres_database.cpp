// The PostgreSQL face of the company database, through libpq. Results come
// back as text; the server, user and password are whatever the address and
// libpq's own environment (PGHOST, PGPASSFILE, service files ...) say.
#include <libpq-fe.h>

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <vector>

#include "host/database.h"

namespace vta::db {

namespace {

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

// The result of a statement that ran, as rows (none for a command); nullptr when it failed.
PGresult* rows_result(PGresult* result) {
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) return result;
    PQclear(result);
    return nullptr;
}

class PgConnection;

// A statement prepared on the server under a name of its connection.
class PgStatement final : public Statement {
public:
    PgStatement(const PgConnection& connection, PGconn* conn, std::string name, int parameter_count)
        : connection_(connection), conn_(conn), name_(std::move(name)),
          values_(static_cast<std::size_t>(parameter_count)), pointers_(values_.size()) {}
    PgStatement(const PgStatement&) = delete;
    PgStatement& operator=(const PgStatement&) = delete;

    Result<Rows*> run(std::initializer_list<std::string_view> parameters) override;
    void finish() override { rows_.reset(nullptr); }

private:
    const PgConnection& connection_;
    PGconn* conn_;
    std::string name_;
    std::vector<std::string> values_;
    std::vector<const char*> pointers_;
    PgRows rows_;
};

// The ? marks of a statement numbered $1..$n for the server; marks inside
// quoted texts and names stay as they are.
std::string numbered_marks(std::string_view statement, int& count) {
    std::string out;
    out.reserve(statement.size() + 8);
    count = 0;
    char quote = 0;
    for (char c : statement) {
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '?') {
            out += '$';
            out += std::to_string(++count);
            continue;
        }
        out += c;
    }
    return out;
}

// Where an address holds a password, as byte ranges of its text.
struct Span {
    std::size_t start, length;
};

bool is_keyword(std::string_view name) {
    // libpq's own list of connection keywords, read once.
    static const std::vector<std::string> keywords = [] {
        std::vector<std::string> names;
        char* error = nullptr;
        PQconninfoOption* options = PQconninfoParse("", &error);
        PQfreemem(error);
        for (const PQconninfoOption* o = options; o && o->keyword; ++o) names.emplace_back(o->keyword);
        PQconninfoFree(options);
        return names;
    }();
    for (const std::string& k : keywords)
        if (k == name) return true;
    return false;
}

// A query parameter starts at i: "keyword=" follows.
bool parameter_at(std::string_view uri, std::size_t i) {
    const std::size_t equals = uri.find('=', i);
    return equals != std::string_view::npos && is_keyword(uri.substr(i, equals - i));
}

// The password of the user information and every password= parameter. A
// password may hold a bare '/', '?', '@' or '&' that libpq would cut it at;
// the person still typed it as the password, so the ranges are taken wide:
// the query starts only where a libpq keyword and '=' follow a '?', the user
// information runs to the last '@' before it, and a parameter runs to the next
// '&' that starts another parameter. An '@' in the database name widens the
// range to it: more hidden, never less.
std::vector<Span> password_spans(std::string_view uri) {
    std::vector<Span> spans;
    const std::size_t scheme = uri.find("://");
    if (scheme == std::string_view::npos) return spans;
    const std::size_t start = scheme + 3;
    std::size_t query = uri.find('?', start);
    while (query != std::string_view::npos && !parameter_at(uri, query + 1)) query = uri.find('?', query + 1);
    const std::string_view before_query = uri.substr(0, query);
    const std::size_t at = before_query.rfind('@');
    if (at != std::string_view::npos && at >= start) {
        const std::size_t colon = before_query.find(':', start);
        if (colon < at) spans.push_back({colon + 1, at - colon - 1});
    }
    if (query == std::string_view::npos) return spans;
    constexpr std::string_view key = "password=";
    for (std::size_t p = query + 1; p < uri.size();) {
        std::size_t next = uri.find('&', p);
        while (next != std::string_view::npos && !parameter_at(uri, next + 1)) next = uri.find('&', next + 1);
        const std::size_t end = next == std::string_view::npos ? uri.size() : next;
        if (uri.substr(p, key.size()) == key) spans.push_back({p + key.size(), end - p - key.size()});
        p = end + 1;
    }
    return spans;
}

// The text libpq makes of a percent-encoded value; nothing when it is not well encoded.
std::optional<std::string> percent_decoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        unsigned value = 0;
        if (text.size() - i < 3) return std::nullopt;
        const auto [end, ec] = std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16);
        if (ec != std::errc() || end != text.data() + i + 3) return std::nullopt;
        out += static_cast<char>(value);
        i += 2;
    }
    return out;
}

// The passwords of an address, to be hidden in whatever libpq says about it.
class Secrets {
public:
    explicit Secrets(const std::string& uri) {
        std::optional<std::string> expected;
        for (const Span& span : password_spans(uri)) {
            const std::string_view raw = std::string_view(uri).substr(span.start, span.length);
            expected = percent_decoded(raw);
            add(std::string(raw));
            if (expected) add(*expected);
        }
        std::sort(values_.begin(), values_.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
        // libpq cuts a password at a bare '/', '@' or '&' and may quote the
        // pieces in its message as a host, a port or a parameter. It did when
        // the password it reads differs from the one typed (the last one
        // counts), or when it cannot read the address at all.
        char* error = nullptr;
        PQconninfoOption* options = PQconninfoParse(uri.c_str(), &error);
        PQfreemem(error);
        std::optional<std::string> read;
        for (const PQconninfoOption* o = options; o && o->keyword; ++o)
            if (std::string_view(o->keyword) == "password" && o->val) read = o->val;
        const bool misread = !options || read != expected;
        PQconninfoFree(options);
        if (!misread) return;
        for (const std::string& value : values_) {
            for (std::size_t p = 0; p < value.size();) {
                const std::size_t end = std::min(value.find_first_of("/@&:?=", p), value.size());
                if (end > p) pieces_.push_back(value.substr(p, end - p));
                p = end + 1;
            }
        }
    }

    std::string mask(std::string text) const {
        for (const std::string& value : values_)
            for (std::size_t at = text.find(value); at != std::string::npos; at = text.find(value, at + 3))
                text.replace(at, value.size(), "***");
        if (!pieces_.empty()) mask_quoted_pieces(text);
        return text;
    }

private:
    void add(std::string value) {
        if (!value.empty()) values_.push_back(std::move(value));
    }
    // libpq quotes every value it names in a message: a quoted value that
    // holds a piece of a password is hidden whole.
    void mask_quoted_pieces(std::string& text) const {
        for (std::size_t open = text.find('"'); open != std::string::npos;) {
            const std::size_t close = text.find('"', open + 1);
            if (close == std::string::npos) break;
            const std::string_view quoted = std::string_view(text).substr(open + 1, close - open - 1);
            const bool holds = std::any_of(pieces_.begin(), pieces_.end(),
                                           [&](const std::string& piece) { return quoted.find(piece) != std::string_view::npos; });
            if (holds) text.replace(open + 1, quoted.size(), "***");
            open = text.find('"', (holds ? open + 4 : close) + 1);
        }
    }

    std::vector<std::string> values_;
    std::vector<std::string> pieces_;
};

class PgConnection final : public Connection {
public:
    PgConnection(PGconn* conn, Secrets secrets, std::string shown)
        : conn_(conn), secrets_(std::move(secrets)), shown_(std::move(shown)) {}
    ~PgConnection() override { PQfinish(conn_); }
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    // Sent as one statement with no parameters, so a text cannot carry a second statement.
    Result<std::unique_ptr<Rows>> query(std::string_view statement) override {
        const std::string text(statement);
        PGresult* result = rows_result(PQexecParams(conn_, text.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0));
        if (!result) return statement_error(shown_, last_error());
        return std::unique_ptr<Rows>(std::make_unique<PgRows>(result));
    }
    Result<std::unique_ptr<Statement>> prepare(std::string_view statement) override {
        int count = 0;
        const std::string text = numbered_marks(statement, count);
        std::string name = "vta" + std::to_string(++prepared_);
        PGresult* result = PQprepare(conn_, name.c_str(), text.c_str(), 0, nullptr);
        const bool ok = result && PQresultStatus(result) == PGRES_COMMAND_OK;
        PQclear(result);
        if (!ok) return statement_error(shown_, last_error());
        return std::unique_ptr<Statement>(std::make_unique<PgStatement>(*this, conn_, std::move(name), count));
    }
    Result<void> execute(std::string_view script) override {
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
    const std::string& shown() const { return shown_; }

private:
    PGconn* conn_;
    Secrets secrets_;
    std::string shown_;
    int prepared_ = 0;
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
    if (parameters.size() != values_.size())
        return statement_error(connection_.shown(), "la orden no lleva " + std::to_string(parameters.size()) + " valores");
    // libpq wants zero-terminated texts; the buffers keep their room from run to run.
    std::size_t i = 0;
    for (std::string_view p : parameters) {
        values_[i].assign(p);
        pointers_[i] = values_[i].c_str();
        ++i;
    }
    PGresult* result = rows_result(PQexecPrepared(conn_, name_.c_str(), static_cast<int>(values_.size()),
                                                  pointers_.data(), nullptr, nullptr, 0));
    // A lost server, a stopped one or a statement that failed on its way: never "no rows".
    if (!result) return read_error(connection_.shown(), first_line(connection_.last_error().c_str()), false);
    rows_.reset(result);
    return &rows_;
}

}  // namespace

Result<std::unique_ptr<Connection>> open_postgres(const std::string& uri, OpenMode mode) {
    // Later keywords override what the address says; the encoding must be ours.
    const char* const keywords[] = {"dbname", "client_encoding", "fallback_application_name", nullptr};
    const char* const values[] = {uri.c_str(), "UTF8", "vta51", nullptr};
    PGconn* conn = PQconnectdbParams(keywords, values, 1);
    const std::string shown = printable_source(uri);
    Secrets secrets(uri);
    if (!conn || PQstatus(conn) != CONNECTION_OK) {
        const std::string detail = conn ? secrets.mask(first_line(PQerrorMessage(conn))) : std::string("sin memoria");
        PQfinish(conn);
        return error_with_detail("No se pudo conectar con la base de datos PostgreSQL «" + shown + "»", shown, detail);
    }
    // The server's notices would land on standard error among the run's own messages.
    PQsetNoticeProcessor(conn, [](void*, const char*) {}, nullptr);
    auto connection = std::make_unique<PgConnection>(conn, std::move(secrets), shown);
    // FNSQLFMT only doubles quotes: a backslash must be an ordinary character
    // in a literal. Doubles must read back exactly from their text.
    std::string setup = "SET standard_conforming_strings = on; SET extra_float_digits = 3;";
    // The module never writes to the company database; a run's session cannot either.
    if (mode == OpenMode::read_only) setup += " SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY;";
    if (!connection->execute(setup) || !setting_is(conn, "standard_conforming_strings", "on") ||
        !setting_is(conn, "client_encoding", "UTF8"))
        return error_with_detail("La base de datos PostgreSQL «" + shown + "» no acepta textos UTF-8 con cadenas estándar",
                                 shown, connection->last_error());
    return std::unique_ptr<Connection>(std::move(connection));
}

std::string printable_source(const std::string& source) {
    if (!is_server_source(source)) return source;
    std::string shown = source;
    const std::vector<Span> spans = password_spans(source);
    for (auto span = spans.rbegin(); span != spans.rend(); ++span) shown.replace(span->start, span->length, "***");
    return shown;
}

}  // namespace vta::db
