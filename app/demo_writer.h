// SPDX-License-Identifier: Apache-2.0
// Writes rows into a company database through its interface, so that the demo
// company can live in SQLite or on a PostgreSQL server alike.
#pragma once

#include <charconv>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/database.h"

namespace vta {

// Writes the demo rows through the company database's own interface, so that
// a file and a server are filled alike. Each INSERT is prepared once and kept.
// The first statement that fails stops the writer: every later one does
// nothing and answers false, and result() tells the failure.
class Writer {
public:
    Writer(db::Connection& db, std::string shown) : db_(db), shown_(std::move(shown)) {}

    bool execute(const char* sql) {
        if (failure_) return false;
        return db_.execute(sql) || failed();
    }
    // Runs one INSERT with text parameters. RETURNING gives a row back when
    // the row is stored: SQLite tells a failure only when stepped, PostgreSQL
    // when run, so a returned row is the one sign both engines give alike.
    bool insert(std::string_view sql, std::initializer_list<std::string_view> values) {
        if (failure_) return false;
        db::Statement* statement = prepared(sql);
        if (!statement) return failed();
        auto rows = statement->run(values);
        bool ok = false;
        if (rows) {
            const Result<bool> row = (*rows)->next();
            ok = row && *row;
        }
        statement->finish();
        return ok || failed();
    }

    Result<void> result() const {
        if (failure_) return *failure_;
        return {};
    }

private:
    db::Statement* prepared(std::string_view sql) {
        for (const auto& [text, statement] : statements_)
            if (text == sql) return statement.get();
        auto statement = db_.prepare(std::string(sql) + " RETURNING 1");
        if (!statement) return nullptr;
        return statements_.emplace_back(sql, std::move(*statement)).second.get();
    }
    bool failed() {
        failure_ =
            Error{"No se pudieron guardar los datos de demostración en «" + shown_ + "»: " + db_.last_error(), shown_};
        return false;
    }

    db::Connection& db_;
    std::string shown_;
    std::optional<Error> failure_;
    // A handful of texts, each a literal of this file.
    std::vector<std::pair<std::string_view, std::unique_ptr<db::Statement>>> statements_;
};

// One item row of an invoice; amounts and rates go as exact decimal texts.
inline bool item_row(Writer& db, const std::string& cns, std::string_view codigo, double valor,
                     std::string_view naturaleza, double tasa, std::string_view cpto, std::string_view omitir = "0") {
    const auto number = [](double v) {
        char buf[64];
        const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 2);
        return std::string(buf, r.ptr);
    };
    return db.insert("INSERT INTO FCTI (CNSFCT, CODIGO, VALOR, NATURALEZA, TASA, CPTORETEN, OMITIR) "
                     "VALUES (?, ?, CAST(? AS DOUBLE PRECISION), ?, CAST(? AS DOUBLE PRECISION), ?, ?)",
                     {cns, codigo, number(valor), naturaleza, number(tasa), cpto, omitir});
}

}  // namespace vta
