// SPDX-License-Identifier: Apache-2.0
// Every test program hears what a run says as the command does, on standard
// error; a program of its own, the example host, hears nothing (the package
// tests check that). Linked whole into each test program, as its static
// initializer is what installs the sink.
#include "app/stderr_messages.h"

namespace {

const bool kSaid = (vta::say_messages_on_stderr(false), true);

}  // namespace
