// SPDX-License-Identifier: Apache-2.0
// The platform's and host's results as test assertions.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/database.h"
#include "platform/base/result.h"

namespace vta {

// Passes when the result holds its value; else fails with the error's message.
template <class T>
testing::AssertionResult succeeded(const Result<T>& result) {
    if (result) return testing::AssertionSuccess();
    return testing::AssertionFailure() << result.error().message;
}

// The message of a result expected to fail; the test fails when it succeeded.
template <class T>
std::string failure_of(const Result<T>& result) {
    if (result) {
        ADD_FAILURE() << "succeeded where a failure was expected";
        return {};
    }
    return result.error().message;
}

// The value of a result expected to hold one; T{} and a failed test when it holds an error.
template <class T>
T value_of(const Result<T>& result) {
    if (result) return *result;
    ADD_FAILURE() << result.error().message;
    return T{};
}

// A row read or a keyed look-up that found its row.
testing::AssertionResult a_row(const Result<bool>& read);
// The end of the rows, or a key that no row has: never a failed read.
testing::AssertionResult no_row(const Result<bool>& read);
// For loops over rows: true on a row; a failed read fails the test and ends the loop.
bool row_read(const Result<bool>& read);

namespace test {

// The database opened for a test; nullptr, the test failed with the reason, when it does not open.
std::unique_ptr<db::Connection> open_for_test(const std::string& source, db::OpenMode mode);

}  // namespace test
}  // namespace vta
