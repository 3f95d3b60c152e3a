// SPDX-License-Identifier: Apache-2.0
// The runtime's expression evaluator, as far as the module uses it: names
// bound to variables, so that expressions evaluated later can name them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vta {

// Binds name to a zero-terminated text variable of the given capacity.
void bind_expression_name(std::string_view name, const char* variable, std::size_t capacity);

// The current value of a bound name (its text up to the zero byte), or nothing.
std::optional<std::string> evaluate_name(std::string_view name);

}  // namespace vta
