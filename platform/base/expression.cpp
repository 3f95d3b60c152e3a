// SPDX-License-Identifier: Apache-2.0
#include "platform/base/expression.h"

#include <cstring>
#include <map>
#include <mutex>

#include "platform/base/text.h"

namespace vta {

namespace {

// Keeps one process-wide table of names and the text variables they stand for, under a mutex. A
// binding holds the variable's address, not its text, so evaluating a name copies out what the
// variable holds at that moment. Nothing here removes a binding, so the variable must outlive
// every later evaluation of its name.
struct Binding {
    const char* variable;
    std::size_t capacity;
};

// Names are compared without case, as the runtime's evaluator does.
struct NoCase {
    bool operator()(const std::string& a, const std::string& b) const {
        const std::size_t n = std::min(a.size(), b.size());
        for (std::size_t i = 0; i < n; ++i) {
            const auto ca = static_cast<unsigned char>(upper_1252(a[i]));
            const auto cb = static_cast<unsigned char>(upper_1252(b[i]));
            if (ca != cb) return ca < cb;
        }
        // A name that begins another sorts first; names differing only in case are one key.
        return a.size() < b.size();
    }
};

std::mutex g_mutex;
std::map<std::string, Binding, NoCase> g_bindings;

}  // namespace

void bind_expression_name(std::string_view name, const char* variable, std::size_t capacity) {
    std::lock_guard lock(g_mutex);
    // Binding a name again replaces its variable.
    g_bindings[std::string(name)] = Binding{variable, capacity};
}

std::optional<std::string> evaluate_name(std::string_view name) {
    std::lock_guard lock(g_mutex);
    const auto it = g_bindings.find(std::string(name));
    if (it == g_bindings.end()) return std::nullopt;
    // The capacity bounds the read when no zero byte is found.
    return std::string(it->second.variable, ::strnlen(it->second.variable, it->second.capacity));
}

}  // namespace vta
