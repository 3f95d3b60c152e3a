// SPDX-License-Identifier: Apache-2.0
#include "host/pg_statement_shape.h"

#include "host/sql_literal.h"

namespace vta::db {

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

// A selection's text as the server can keep it prepared: each string literal
// that follows an operator, a comma or a parenthesis becomes $1..$n, and its
// value is given apart. The module's selections differ from invoice to invoice
// only in such literals, so the server parses and plans each shape once. False
// when there is no such literal, or the text holds what this reading could
// take wrongly (comments, dollar quotes, marks of its own, an open literal).
bool literal_shape(std::string_view statement, std::string& shape, std::vector<std::string>& values) {
    shape.clear();
    values.clear();
    for (std::size_t i = 0; i < statement.size(); ++i) {
        const char c = statement[i];
        const char next = i + 1 < statement.size() ? statement[i + 1] : '\0';
        if (c == '$' || c == '?' || (c == '-' && next == '-') || (c == '/' && next == '*')) return false;
        if (c == '"') {
            const std::size_t end = statement.find('"', i + 1);
            if (end == std::string_view::npos) return false;
            shape.append(statement.substr(i, end - i + 1));
            i = end;
            continue;
        }
        if (c != '\'') {
            shape += c;
            continue;
        }
        auto quoted = quoted_value(statement, i);
        if (!quoted) return false;
        const std::size_t j = quoted->close;
        // E'..', U&'..' and a type name before a literal keep it in the text.
        const std::size_t before = shape.find_last_not_of(" \t\r\n");
        if (before != std::string::npos && std::string_view("=<>(,+-*/%|").find(shape[before]) != std::string_view::npos) {
            values.push_back(std::move(quoted->value));
            shape += '$';
            shape += std::to_string(values.size());
        } else {
            shape.append(statement.substr(i, j - i + 1));
        }
        i = j;
    }
    return !values.empty();
}

}  // namespace vta::db
