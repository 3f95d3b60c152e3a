// SPDX-License-Identifier: Apache-2.0
// Real faults of the file system and of processes for the tests: a small disk
// that fills up or is read-only, a company with many invoices, and a vta51
// process held in the middle of its batch.
#pragma once

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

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

// A file the file system keeps from change (the immutable or the append-only
// flag, FS_IMMUTABLE_FL or FS_APPEND_FL) while the object lives; null where
// the file system or this process cannot set it (tmpfs, not root).
class ProtectedFile {
public:
    static std::unique_ptr<ProtectedFile> protect(const std::filesystem::path& file, int flag);
    ~ProtectedFile();
    ProtectedFile(const ProtectedFile&) = delete;
    ProtectedFile& operator=(const ProtectedFile&) = delete;

private:
    explicit ProtectedFile(std::filesystem::path file) : file_(std::move(file)) {}
    bool set(int flags);
    std::filesystem::path file_;
    int before_ = 0;
};

// Invoices 1 to count, one item each, for customer 800123.
void add_many_invoices(CompanyDb& db, int count);

// A shell command line started with its standard error on a pipe of one page
// that already holds all but `room` bytes: once the process has written that
// much, it waits in the middle of its work until the pipe is read again.
class HeldProcess {
public:
    HeldProcess(const std::string& command_line, std::size_t room);
    ~HeldProcess();
    HeldProcess(const HeldProcess&) = delete;
    HeldProcess& operator=(const HeldProcess&) = delete;
    // Returns once the process waits to write to the full pipe, or has ended.
    void wait_until_blocked();
    void signal(int sig);
    // Reads the rest and waits: the exit status, or minus the signal that killed it.
    int finish();
    // What the process wrote to standard error.
    std::string err() const { return err_.substr(std::min(filler_, err_.size())); }
    int pid() const { return pid_; }

private:
    bool read_some();
    int pid_ = -1;
    int fd_ = -1;
    std::size_t filler_ = 0;
    std::string err_;
};

}  // namespace vta::test
