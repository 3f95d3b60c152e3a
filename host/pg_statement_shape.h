// SPDX-License-Identifier: Apache-2.0
// Statements as the PostgreSQL server takes them: ? marks numbered, and a
// selection's literals given apart so that the server keeps one plan per shape.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vta::db {

// The ? marks of a statement numbered $1..$n for the server, count of them in
// count; marks inside quoted texts and names stay as they are.
std::string numbered_marks(std::string_view statement, int& count);

// A selection's text as the server can keep it prepared: each string literal
// that follows an operator, a comma or a parenthesis becomes $1..$n, and its
// value is given apart. False when there is no such literal, or the text holds
// what this reading could take wrongly (comments, dollar quotes, marks of its
// own, an open literal).
bool literal_shape(std::string_view statement, std::string& shape, std::vector<std::string>& values);

}  // namespace vta::db
