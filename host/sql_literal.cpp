// SPDX-License-Identifier: Apache-2.0
#include "host/sql_literal.h"

namespace vta::db {

std::optional<QuotedValue> quoted_value(std::string_view text, std::size_t open) {
    QuotedValue quoted;
    for (std::size_t i = open + 1; i < text.size(); ++i) {
        if (text[i] != '\'') {
            quoted.value += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == '\'') {
            quoted.value += '\'';
            ++i;
        } else {
            quoted.close = i;
            return quoted;
        }
    }
    return std::nullopt;
}

}  // namespace vta::db
