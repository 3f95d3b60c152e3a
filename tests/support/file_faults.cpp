// SPDX-License-Identifier: Apache-2.0
#include "tests/support/file_faults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <vector>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vta::test {

std::unique_ptr<SmallDisk> SmallDisk::mount(const std::string& size) {
    std::unique_ptr<SmallDisk> disk(new SmallDisk);
    const std::string options = "size=" + size + ",mode=0755";
    if (::mount("tmpfs", disk->path().c_str(), "tmpfs", 0, options.c_str()) != 0) return nullptr;
    disk->mounted_ = true;
    return disk;
}

SmallDisk::~SmallDisk() {
    if (mounted_) ::umount2(dir_.path().c_str(), MNT_DETACH);
}

bool SmallDisk::make_read_only() {
    return ::mount(nullptr, dir_.path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

void SmallDisk::fill() {
    const int fd = ::open((dir_.path() / "relleno").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    const std::vector<char> zeros(4096, 0);
    while (::write(fd, zeros.data(), zeros.size()) > 0) {
    }
    EXPECT_EQ(errno, ENOSPC);
    ::close(fd);
}

std::unique_ptr<ProtectedFile> ProtectedFile::protect(const std::filesystem::path& file, int flag) {
    std::unique_ptr<ProtectedFile> p(new ProtectedFile(file));
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    const bool read = ::ioctl(fd, FS_IOC_GETFLAGS, &p->before_) == 0;
    ::close(fd);
    if (!read || !p->set(p->before_ | flag)) return nullptr;
    return p;
}

ProtectedFile::~ProtectedFile() { EXPECT_TRUE(set(before_)) << file_; }

bool ProtectedFile::set(int flags) {
    const int fd = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return done;
}

void add_many_invoices(CompanyDb& db, int count) {
    const std::string numbers = "WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < " +
                                std::to_string(count) + ") ";
    db.sql("INSERT OR IGNORE INTO IPF(CIAUSR, CODIGO, DESCRIPCION, TIPO, NATURALEZA, CLASE) VALUES "
           "('01', 'ART01', 'Articulo ART01', 'N', 'DB', '');" +
           numbers +
           "INSERT INTO FCT(CNSFCT, IDTERCERO, N_FACTURA, F_FACTURA, F_VENCE, OBSERVACIONES, CIUDAD, CONCEPTO) "
           "SELECT k, '800123', 'FV-' || k, '2026-03-05', '2026-04-04', 'Obs 1', '11001', 'Venta' FROM n;" +
           numbers +
           "INSERT INTO FCTI(CNSFCT, CODIGO, VALOR, NATURALEZA, TASA, CPTORETEN, OMITIR) "
           "SELECT k, 'ART01', 10, 'DB', 0, '', '' FROM n;");
}

HeldProcess::HeldProcess(const std::string& command_line, std::size_t room) {
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return;
    }
    const int capacity = ::fcntl(pipe_fds[0], F_SETPIPE_SZ, 4096);
    filler_ = static_cast<std::size_t>(capacity) - room;
    const std::string filler(filler_, '#');
    if (::write(pipe_fds[1], filler.data(), filler.size()) != static_cast<ssize_t>(filler.size()))
        ADD_FAILURE() << "could not fill the pipe";
    // env runs the command in the shell's own process, so that pid is the command's.
    const std::string full = "exec env " + command_line;
    pid_ = ::fork();
    if (pid_ == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(pipe_fds[1], 2);
        ::execl("/bin/sh", "sh", "-c", full.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipe_fds[1]);
    fd_ = pipe_fds[0];
}

HeldProcess::~HeldProcess() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (fd_ >= 0) ::close(fd_);
}

bool HeldProcess::read_some() {
    char buffer[4096];
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n <= 0) return false;
    err_.append(buffer, static_cast<std::size_t>(n));
    return true;
}

void HeldProcess::wait_until_blocked() {
    const std::string wchan = "/proc/" + std::to_string(pid_) + "/wchan";
    for (;;) {
        // Where the kernel keeps the process waiting: a pipe write ("pipe_write", "anon_pipe_write").
        if (test::read_file(wchan).find("pipe_write") != std::string::npos) return;
        siginfo_t ended{};
        if (::waitid(P_PID, static_cast<id_t>(pid_), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 && ended.si_pid == pid_) return;
        ::usleep(1000);
    }
}

void HeldProcess::signal(int sig) { ::kill(pid_, sig); }

int HeldProcess::finish() {
    while (read_some()) {
    }
    int raw = 0;
    ::waitpid(pid_, &raw, 0);
    pid_ = -1;
    if (WIFEXITED(raw)) return WEXITSTATUS(raw);
    return WIFSIGNALED(raw) ? -WTERMSIG(raw) : -1000;
}

}  // namespace vta::test
