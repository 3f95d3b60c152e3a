// SPDX-License-Identifier: Apache-2.0
#include "tests/support/cups_server.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace vta::test {

namespace fs = std::filesystem;

namespace {

constexpr const char* kBackend = "/usr/lib/cups/backend/cups-pdf";
constexpr const char* kModel = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";

std::string find_cupsd() {
    for (const char* p : {"/usr/sbin/cupsd", "/usr/local/sbin/cupsd"})
        if (::access(p, X_OK) == 0) return p;
    return {};
}

void write(const fs::path& file, const std::string& text) { std::ofstream(file) << text; }

}  // namespace

bool CupsServer::start(std::string& why) {
    const std::string cupsd = find_cupsd();
    if (cupsd.empty()) {
        why = "cupsd is not installed (Debian package cups)";
        return false;
    }
    if (!fs::exists(kBackend) || !fs::exists(kModel)) {
        why = "the cups-pdf printer is not installed (Debian package printer-driver-cups-pdf)";
        return false;
    }
    if (::geteuid() != 0) {
        why = "the cups-pdf backend runs only for a daemon started as root";
        return false;
    }
    const fs::path& d = dir_.path();
    // The filters run as the daemon's own user and must reach the spool inside.
    fs::permissions(d, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec);
    for (const char* sub : {"etc/ppd", "spool/tmp", "cache", "state", "log", "salida", "cups-pdf"})
        fs::create_directories(d / sub);
    queue_ = "vta51-prueba-" + std::to_string(::getpid());
    write(d / "etc/cupsd.conf",
          "Listen " + (d / "cups.sock").string() + "\n"
          "LogLevel debug\n"
          "PageLogFormat \"%p|%j|%u|%{job-name}|%{media}|%{copies}\"\n"
          "MaxLogSize 0\nDefaultAuthType None\nWebInterface No\nBrowsing No\n"
          "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
          "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");
    write(d / "etc/cups-files.conf",
          "ServerRoot " + (d / "etc").string() + "\nRequestRoot " + (d / "spool").string() +
              "\nTempDir " + (d / "spool/tmp").string() + "\nCacheDir " + (d / "cache").string() +
              "\nStateDir " + (d / "state").string() + "\nErrorLog " + (d / "log/error_log").string() +
              "\nAccessLog " + (d / "log/access_log").string() + "\nPageLog " + (d / "log/page_log").string() +
              "\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\nSystemGroup root\nSandboxing Relaxed\n");
    // cups-pdf reads its settings from /etc/cups only: a file of this queue's own.
    backend_config_ = "/etc/cups/cups-pdf-" + queue_ + ".conf";
    write(backend_config_, "Out " + output_dir().string() + "\nAnonDirName " + output_dir().string() + "\nSpool " +
                               (d / "cups-pdf").string() + "\nLog " + (d / "log").string() + "\nGrp root\n");

    pid_ = ::fork();
    if (pid_ == 0) {
        const int log = ::open((d / "log/cupsd.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(log, 1);
        ::dup2(log, 2);
        ::execl(cupsd.c_str(), "cupsd", "-f", "-c", (d / "etc/cupsd.conf").c_str(), "-s",
                (d / "etc/cups-files.conf").c_str(), nullptr);
        ::_exit(127);
    }
    for (int i = 0; i < 100 && !fs::exists(d / "cups.sock"); ++i) {
        if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (pid_ < 0 || !fs::exists(d / "cups.sock")) {
        why = "cupsd did not start: " + read_file(d / "log/cupsd.out") + read_file(d / "log/error_log");
        return false;
    }
    // PostScript made by pdftocairo keeps the text, so that the queue's PDF can be read back.
    const auto added = run_process(environment() + " lpadmin -p " + queue_ + " -v cups-pdf:/" + queue_ + " -P " +
                                   kModel + " -o pdftops-renderer-default=pdftocairo -E");
    if (added.status != 0) {
        why = "lpadmin could not add the queue: " + added.err;
        return false;
    }
    return true;
}

CupsServer::~CupsServer() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    std::error_code ec;
    if (!backend_config_.empty()) fs::remove(backend_config_, ec);
}

std::string CupsServer::socket() const { return (dir_ / "cups.sock").string(); }

std::string CupsServer::environment() const { return "CUPS_SERVER=" + socket(); }

std::string CupsServer::page_log() const { return read_file(dir_ / "log/page_log"); }

std::string CupsServer::error_log() const { return read_file(dir_ / "log/error_log"); }

bool CupsServer::wait_for_jobs(int jobs) const {
    for (int i = 0; i < 600; ++i) {
        const auto done = run_process(environment() + " lpstat -W completed -o " + queue_);
        int finished = 0;
        for (std::size_t at = 0; (at = done.out.find(queue_ + "-", at)) != std::string::npos; ++at) ++finished;
        if (finished >= jobs) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

}  // namespace vta::test
