// SPDX-License-Identifier: Apache-2.0
// A host's message sink hears what a headless run says, each text once and in
// order; without one the run says nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <vta51/messages.h>

#include "app/stderr_messages.h"
#include "run/run.h"
#include "tests/support/company_db.h"

namespace vta {
namespace {

// What a run of an empty queue writes to standard error while the sink is set.
std::string stderr_of_a_run_of_an_empty_queue(const MessageSink& sink) {
    test::CompanyDb company;
    company.use_for_run();
    set_message_sink(sink);
    testing::internal::CaptureStderr();
    run_vta51();
    const std::string err = testing::internal::GetCapturedStderr();
    say_messages_on_stderr(false);  // as every test program hears runs
    return err;
}

TEST(MessageSink, TheHostsSinkHearsEveryTextOfAHeadlessRun) {
    std::vector<std::string> heard;
    const std::string err = stderr_of_a_run_of_an_empty_queue(
        [&heard](MessageKind kind, std::string_view caption, std::string_view text) {
            const char* kinds[] = {"ventana", "progreso", "mensaje", "cerrada"};
            heard.push_back(std::string(kinds[static_cast<int>(kind)]) + " [" + std::string(caption) + "] " +
                            std::string(text));
        });
    EXPECT_EQ(heard, (std::vector<std::string>{"ventana [] Report Progress...", "progreso [] 0% Proceso",
                                               "ventana [] Generando   Reporte",
                                               "mensaje [Imprimir] No Existen Facturas para Imprimir",
                                               "cerrada [] "}));
    EXPECT_EQ(err, "") << "what the sink hears goes nowhere else";
}

TEST(MessageSink, WithoutASinkARunWritesNothingToStandardError) {
    EXPECT_EQ(stderr_of_a_run_of_an_empty_queue({}), "");
}

}  // namespace
}  // namespace vta
