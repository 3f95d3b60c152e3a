// SPDX-License-Identifier: Apache-2.0
// The names a run binds for the runtime's expressions.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "host/globals.h"
#include "platform/base/expression.h"
#include "run/run.h"
#include "tests/support/company_db.h"

namespace vta {
namespace {

TEST(ExpressionNames, ARunNamesTheCompanyCode) {
    test::CompanyDb company;
    company.use_for_run();
    testing::internal::CaptureStderr();
    run_vta51();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(evaluate_name("GLO:CIAUSR"), std::optional<std::string>("01"));
    EXPECT_EQ(evaluate_name("glo:ciausr"), std::optional<std::string>("01")) << "names ignore case";
    // The name is bound to the host's variable, not to a copy taken at the run.
    GLO.CIAUSR = "02";
    EXPECT_EQ(evaluate_name("GLO:CIAUSR"), std::optional<std::string>("02"));
    EXPECT_EQ(evaluate_name("GLO:CIAUSRX"), std::nullopt);
}

}  // namespace
}  // namespace vta
