// The print run from call to return, on a real SQLite company database.
#include <gtest/gtest.h>

#include <thread>

#include "host/globals.h"
#include "host/host_setup.h"
#include "host/tables.h"
#include "run/run.h"
#include "tests/support/company_db.h"

namespace vta {
namespace {

using test::CompanyDb;

std::vector<std::string> run_traced() {
    table_trace().clear();
    run_vta51();
    return table_trace();
}

const std::vector<std::string> kOpened = {"open FCT 0", "open FCTI 0", "open IPF 0", "open RET 0", "open GCSS 0",
                                          "open DTS 0", "open WDUM 0", "use PRO 2", "use CIU 2"};
const std::vector<std::string> kClosed = {"close FCT 0", "close FCTI 0", "close IPF 0", "close GCSS 0",
                                          "close DTS 0", "close RET 0", "close WDUM 0"};

std::vector<std::string> opened_then_closed() {
    auto all = kOpened;
    all.insert(all.end(), kClosed.begin(), kClosed.end());
    return all;
}

TEST(RunSequence, RefusedRightOpensNothingAndAnswersTwo) {
    CompanyDb company;
    company.use_for_run();
    KRX.USUARIO = "intruso";
    testing::internal::CaptureStderr();
    const auto trace = run_traced();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(GLOBALRESPONSE, 2);
    EXPECT_TRUE(trace.empty()) << trace.front();
    EXPECT_EQ(err.find("Ventana:"), std::string::npos) << "no window may open: " << err;
    EXPECT_EQ(KRX.PROCESO, "VTA51");
}

TEST(RunSequence, CancelledDeviceDialogClosesTheRelationsInClosingOrder) {
    for (const bool blank_proceso : {true, false}) {
        SCOPED_TRACE(blank_proceso ? "PROCESO blank" : "response not 1");
        CompanyDb company;
        company.use_for_run();
        host_setup().device.clear_proceso = blank_proceso;
        host_setup().device.not_accepted = !blank_proceso;
        GLO.QGCIG.add("1");
        testing::internal::CaptureStderr();
        const auto trace = run_traced();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(GLOBALRESPONSE, 2);
        EXPECT_EQ(trace, opened_then_closed());
        EXPECT_EQ(err.find("Ventana:"), std::string::npos) << "no window may open: " << err;
        EXPECT_EQ(GLOBALREQUEST, 0);
    }
}

TEST(RunSequence, EmptyQueueShowsTheMessageAndAnswersOne) {
    CompanyDb company;
    company.use_for_run();
    testing::internal::CaptureStderr();
    const auto trace = run_traced();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(GLOBALRESPONSE, 1);
    EXPECT_EQ(trace, opened_then_closed());
    EXPECT_NE(err.find("Ventana: Generando   Reporte\n"), std::string::npos) << err;
    EXPECT_NE(err.find("0% Proceso\n"), std::string::npos) << err;
    EXPECT_NE(err.find("Mensaje [Imprimir]: No Existen Facturas para Imprimir\n"), std::string::npos) << err;
    EXPECT_EQ(GLO.TREG, 0);
    EXPECT_GT(GLO.FECHA, 0);
    EXPECT_GT(GLO.HORA, 0);
}

TEST(RunSequence, EachThreadKeepsItsOwnPlainTextFileObject) {
    CompanyDb company;
    company.use_for_run();
    testing::internal::CaptureStderr();
    run_vta51();
    const TextFile* first = thread_plain_file();
    run_vta51();
    const TextFile* second = thread_plain_file();
    const TextFile* other = nullptr;
    std::thread([&] {
        run_vta51();
        other = thread_plain_file();
    }).join();
    testing::internal::GetCapturedStderr();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_NE(other, nullptr);
    EXPECT_NE(other, first);
}

}  // namespace
}  // namespace vta
