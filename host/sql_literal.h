// SPDX-License-Identifier: Apache-2.0
// SQL string literals as the module's statement texts write them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vta::db {

// The literal that opens with the quote at text[open] ('...', a quote inside
// doubled): its value and where its closing quote stands. None when it does
// not close.
struct QuotedValue {
    std::string value;
    std::size_t close = 0;
};
std::optional<QuotedValue> quoted_value(std::string_view text, std::size_t open);

}  // namespace vta::db
