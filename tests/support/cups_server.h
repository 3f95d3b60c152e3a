// SPDX-License-Identifier: Apache-2.0
// A private CUPS daemon for one test: its own configuration, spool and logs in
// a temporary folder, listening on its own socket, with one cups-pdf queue
// whose PDFs land in that folder. Stopped and cleaned up when the object goes.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

#include "tests/support/test_env.h"

namespace vta::test {

class CupsServer {
public:
    CupsServer() = default;
    ~CupsServer();
    CupsServer(const CupsServer&) = delete;
    CupsServer& operator=(const CupsServer&) = delete;

    // Starts the daemon and adds the queue; false with the reason when this
    // machine cannot run it (no CUPS, no cups-pdf, not root, no start).
    bool start(std::string& why);

    // The daemon's socket, and what a process needs in its environment to print
    // here ("CUPS_SERVER=...").
    std::string socket() const;
    std::string environment() const;
    const std::string& queue() const { return queue_; }
    // The PDFs the queue wrote.
    std::filesystem::path output_dir() const { return dir_ / "salida"; }
    // The daemon's page log: one line per job, fields by "|".
    std::string page_log() const;
    // Waits until the queue has finished `jobs` jobs; false when it did not within a minute.
    bool wait_for_jobs(int jobs) const;
    std::string error_log() const;

private:
    TempDir dir_;
    std::string queue_;
    std::filesystem::path backend_config_;
    pid_t pid_ = -1;
};

}  // namespace vta::test
