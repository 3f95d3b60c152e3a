// SPDX-License-Identifier: Apache-2.0
// A company database of its own on the test program's PostgreSQL server,
// which the calling thread's tables and services read.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "host/database.h"
#include "host/host_setup.h"
#include "host/schema.h"
#include "tests/support/pg_cluster.h"
#include "tests/support/results.h"

namespace vta::test {

class PgCompanyTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!PgCluster::binaries_found()) GTEST_SKIP() << "PostgreSQL is not installed";
        cluster_ = PgCluster::shared();
        ASSERT_TRUE(cluster_) << PgCluster::start_error();
        database_ = cluster_->create_database();
        ASSERT_FALSE(database_.empty()) << "CREATE DATABASE failed";
        uri_ = cluster_->uri(database_);
        ASSERT_TRUE(succeeded(create_company_database(uri_)));
        host_setup().database = uri_;
    }
    // The thread's connection belongs to this test's database: let it go with it.
    void TearDown() override { host_setup().database.clear(); }

    // Runs UTF-8 SQL on a writing connection of its own.
    void run(const std::string& script) const {
        auto connection = test::open_for_test(uri_, db::OpenMode::read_write);
        ASSERT_TRUE(connection);
        ASSERT_TRUE(connection->execute(script)) << connection->last_error();
    }

    PgCluster* cluster_ = nullptr;
    std::string database_, uri_;
};

}  // namespace vta::test
