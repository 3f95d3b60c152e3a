// SPDX-License-Identifier: Apache-2.0
#include "tests/support/results.h"

namespace vta {

testing::AssertionResult a_row(const Result<bool>& read) {
    if (!read) return testing::AssertionFailure() << "the read failed: " << read.error().message;
    if (!*read) return testing::AssertionFailure() << "no row";
    return testing::AssertionSuccess();
}

testing::AssertionResult no_row(const Result<bool>& read) {
    if (!read) return testing::AssertionFailure() << "the read failed: " << read.error().message;
    if (*read) return testing::AssertionFailure() << "a row came";
    return testing::AssertionSuccess();
}

bool row_read(const Result<bool>& read) {
    if (!read) ADD_FAILURE() << "the read failed: " << read.error().message;
    return read && *read;
}

}  // namespace vta

namespace vta::test {

std::unique_ptr<db::Connection> open_for_test(const std::string& source, db::OpenMode mode) {
    auto opened = db::open_database(source, mode);
    if (!opened) {
        ADD_FAILURE() << opened.error().message;
        return nullptr;
    }
    return std::move(*opened);
}

}  // namespace vta::test
