// SPDX-License-Identifier: Apache-2.0
// The command's message sink: what the run tells a person goes to standard
// error, one line each, as the headless face of the command always showed it.
#pragma once

namespace vta {

// Installs the sink for every run of the command. Quiet (-q) leaves out the
// windows' titles and the progress texts; the message dialogs still speak.
void say_messages_on_stderr(bool quiet);

}  // namespace vta
