// SPDX-License-Identifier: Apache-2.0
// A real company database in a fresh folder, filled by SQL, that the calling
// thread's tables and services read.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "host/database.h"
#include "host/host_setup.h"
#include "host/schema.h"
#include "tests/support/results.h"
#include "tests/support/test_env.h"

namespace vta::test {

class SqliteCompany {
public:
    explicit SqliteCompany(const std::string& script = {}) : path_((dir_ / "empresa.db").string()) {
        EXPECT_TRUE(succeeded(create_company_database(path_)));
        if (!script.empty()) run(script);
        host_setup().database = path_;
    }
    // Runs UTF-8 SQL on a writing connection of its own.
    void run(const std::string& script) const {
        auto connection = test::open_for_test(path_, db::OpenMode::read_write);
        ASSERT_TRUE(connection);
        ASSERT_TRUE(connection->execute(script)) << connection->last_error();
    }
    const std::string& path() const { return path_; }
    const TempDir& dir() const { return dir_; }

private:
    TempDir dir_;
    std::string path_;
};

}  // namespace vta::test
