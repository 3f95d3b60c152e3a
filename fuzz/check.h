// SPDX-License-Identifier: Apache-2.0
// What a fuzz target asserts: a property that fails stops the fuzzer with
// the input it was given, which libFuzzer then keeps as a crash file.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace vta::fuzz {

inline void check(bool holds, std::string_view what) {
    if (holds) return;
    std::fprintf(stderr, "property failed: %.*s\n", static_cast<int>(what.size()), what.data());
    std::abort();
}

}  // namespace vta::fuzz
