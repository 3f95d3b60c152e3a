// Real faults of the file system and of processes for the tests: a small disk
// that fills up or is read-only, a company with many invoices, and a vta51
// process held in the middle of its batch.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "tests/support/company_db.h"
#include "tests/support/test_env.h"

namespace vta::test {

// A tmpfs of the given size mounted on a fresh folder, unmounted when the
// object goes; null where this process may not mount (not root).
class SmallDisk {
public:
    static std::unique_ptr<SmallDisk> mount(const std::string& size);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    const std::filesystem::path& path() const { return dir_.path(); }
    // What is on it stays; nothing more can be written.
    bool make_read_only();
    // Writes a file of zeros until the disk is full.
    void fill();

private:
    SmallDisk() = default;
    TempDir dir_;
    bool mounted_ = false;
};

// Invoices 1 to count, one item each, for customer 800123.
void add_many_invoices(CompanyDb& db, int count);

// A shell command line started with its standard error on a pipe of one page:
// once the pipe is full the process waits in the middle of its work until the
// pipe is read again.
class HeldProcess {
public:
    explicit HeldProcess(const std::string& command_line);
    ~HeldProcess();
    HeldProcess(const HeldProcess&) = delete;
    HeldProcess& operator=(const HeldProcess&) = delete;
    // Reads standard error until it shows text; false if the process ended first.
    bool read_until(const std::string& text);
    // Stops reading until the pipe is full, so that the process waits at its next write.
    void wait_until_blocked();
    // Stops the process (SIGSTOP) and returns once it is stopped; resume lets it go on.
    void stop();
    void resume();
    void signal(int sig);
    // Reads the rest and waits: the exit status, or minus the signal that killed it.
    int finish();
    const std::string& err() const { return err_; }
    int pid() const { return pid_; }

private:
    bool read_some();
    int pid_ = -1;
    int fd_ = -1;
    std::string err_;
};

}  // namespace vta::test
