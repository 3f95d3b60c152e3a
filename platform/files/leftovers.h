// SPDX-License-Identifier: Apache-2.0
// What runs that died where no clean-up could run (SIGKILL, a power cut, the
// memory killer) left behind: hidden temporaries beside their outputs and page
// folders in $TMPDIR. A process holds a lock in every folder where its runs
// put temporaries, and marks their names with that lock's token; a page
// folder is locked by the run that writes it. A later run removes what a lock
// that nobody holds any more marks, owned by the same user, and nothing else.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vta {

// The suffix of a new temporary's name (".NAME.xxxxxxxx"): its first four
// hexadecimal digits are this process's token, the last four are random.
std::uint32_t temporary_suffix();

// Runs of this process begin and end; a host may run several at once. Until
// the last one ends, the process keeps its locks; then they go, with their files.
void runs_begin();
void runs_end();

// Called before a temporary of this process goes into the folder (as the file
// system names it): during a run, the first call for a folder removes the
// leftovers of dead runs there and takes this process's lock. On a network
// file system, where locks cannot be trusted, it leaves everything and says
// so once. Outside a run nothing happens.
void claim_folder(const std::string& folder);

// A folder of its own for a run's pages in parent, named vta51-XXXXXX and
// locked while lock_fd is open; the page folders of dead runs in parent go
// first. An errno when it cannot be made.
struct LockedFolder {
    std::string path;
    int lock_fd = -1;
};
int make_page_folder(const std::string& parent, LockedFolder& made);

// What a person should know of the leftovers that were left alone, each once,
// taken by the run that reports it.
std::vector<std::string> take_leftover_notes();

}  // namespace vta
