// SPDX-License-Identifier: Apache-2.0
// The print run from call to return, on a real SQLite company database.
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <semaphore>
#include <thread>

#include "host/globals.h"
#include "host/host_setup.h"
#include "host/run_outcome.h"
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

namespace vta {
namespace {

TEST(RunSequence, RunsOnTwoThreadsAtOnceEachGetTheirOwnOutcome) {
    CompanyDb company;
    company.add_invoice("1", "FV-1");
    company.add_invoice("2", "FV-2");
    company.use_for_run();
    // The first run waits inside its first settings read, before its batch,
    // until the second run has gone through from call to return; the second
    // thread reads its outcome only after the first run has returned.
    std::atomic<std::thread::id> first_id{};
    std::binary_semaphore first_waiting{0}, second_done{0}, second_ran{0}, first_done{0};
    bool first_held = false;
    host_setup().settings = [&](std::string_view) -> std::optional<std::string> {
        if (std::this_thread::get_id() == first_id.load() && !first_held) {
            first_held = true;
            first_waiting.release();
            second_done.acquire();
        }
        return std::nullopt;
    };
    GLO.QGCIG.add("1");
    GLO.QGCIG.add("2");
    std::optional<RunOutcome> first, second;
    // The user and the application are the calling thread's, as its output choices.
    const Krx krx = KRX;
    testing::internal::CaptureStderr();
    std::thread a([&] {
        KRX = krx;
        first_id = std::this_thread::get_id();
        run_vta51();
        first = *last_run_outcome();
    });
    first_waiting.acquire();
    // The queue is the host's, shared by its threads: the second run asks for other invoices.
    GLO.QGCIG.clear();
    GLO.QGCIG.add("99");
    std::thread b([&] {
        KRX = krx;
        run_vta51();
        second_ran.release();
        first_done.acquire();
        second = *last_run_outcome();
    });
    second_ran.acquire();
    GLO.QGCIG.clear();
    GLO.QGCIG.add("1");
    GLO.QGCIG.add("2");
    second_done.release();
    a.join();
    first_done.release();
    b.join();
    testing::internal::GetCapturedStderr();
    host_setup().settings = nullptr;

    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->invoices_printed, 2);
    EXPECT_TRUE(first->unprinted.empty());
    EXPECT_EQ(first->pages_composed, 2);
    EXPECT_EQ(second->invoices_printed, 0);
    ASSERT_EQ(second->unprinted.size(), 1u);
    EXPECT_EQ(second->unprinted[0].consecutive, "99");
    EXPECT_EQ(second->unprinted[0].reason, Unprinted::not_found);
    EXPECT_EQ(second->pages_composed, 0);
}

}  // namespace
}  // namespace vta
