// SPDX-License-Identifier: Apache-2.0
// One print run: the sequence from the exported procedure's call to its return.
#pragma once

namespace vta {

class TextFile;

void run_vta51();

// The calling thread's plain text file object; nullptr before the thread's first run.
const TextFile* thread_plain_file();

}  // namespace vta
