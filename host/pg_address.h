// SPDX-License-Identifier: Apache-2.0
// PostgreSQL addresses, in either of libpq's forms (a postgresql:// URI or
// "keyword=value ..."): the text libpq is given, and the passwords they hold,
// hidden wherever an address or what libpq says about it is shown.
#pragma once

#include <string>
#include <vector>

namespace vta::db {

// The source as libpq reads it: a URI's scheme in lower case.
std::string libpq_source(const std::string& source);

// The passwords of an address, to be hidden in whatever libpq says about it.
class Secrets {
public:
    explicit Secrets(const std::string& uri);
    // The text with every password, and every quoted value that holds a
    // piece of one libpq may have cut out, shown as ***.
    std::string mask(std::string text) const;

private:
    void add(std::string value);
    void mask_quoted_pieces(std::string& text) const;

    std::vector<std::string> values_;
    std::vector<std::string> pieces_;
};

}  // namespace vta::db
