// SPDX-License-Identifier: Apache-2.0
#include "host/run_outcome.h"

namespace vta {

namespace {

std::optional<RunOutcome>& thread_outcome() {
    thread_local std::optional<RunOutcome> outcome;
    return outcome;
}

}  // namespace

void RunOutcome::fail(std::string_view consecutive, Error error) {
    if (!failure) failure = RunFailure{std::string(consecutive), std::move(error)};
}

void receive_run_outcome(RunOutcome outcome) { thread_outcome() = std::move(outcome); }

const RunOutcome* last_run_outcome() {
    const auto& outcome = thread_outcome();
    return outcome ? &*outcome : nullptr;
}

}  // namespace vta
