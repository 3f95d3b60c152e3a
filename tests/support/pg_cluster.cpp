// SPDX-License-Identifier: Apache-2.0
#include "tests/support/pg_cluster.h"
#include "tests/support/results.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <unistd.h>

namespace vta::test {

namespace {

namespace fs = std::filesystem;

// The newest installed server programs, as Debian lays them out.
std::string find_bin_dir() {
    std::error_code ec;
    std::string best;
    int best_version = -1;
    for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ec)) {
        const std::string name = entry.path().filename().string();
        if (!fs::exists(entry.path() / "bin" / "initdb") || !fs::exists(entry.path() / "bin" / "pg_ctl")) continue;
        const int version = std::atoi(name.c_str());
        if (version > best_version) {
            best_version = version;
            best = (entry.path() / "bin").string();
        }
    }
    return best;
}

std::string shell_word(const std::string& s) { return "'" + s + "'"; }

std::string& start_error_text() {
    static std::string text;
    return text;
}

}  // namespace

PgCluster* PgCluster::shared() {
    static std::unique_ptr<PgCluster> cluster = [] {
        std::unique_ptr<PgCluster> c(new PgCluster);
        if (!c->start(start_error_text())) c.reset();
        return c;
    }();
    return cluster.get();
}

const std::string& PgCluster::start_error() { return start_error_text(); }

bool PgCluster::binaries_found() { return !find_bin_dir().empty(); }

ProcessResult PgCluster::run_as_owner(const std::string& command_line) const {
    return run_process(as_owner_ + command_line);
}

bool PgCluster::start(std::string& error) {
    bin_ = find_bin_dir();
    if (bin_.empty()) {
        error = "no PostgreSQL server programs under /usr/lib/postgresql";
        return false;
    }
    socket_dir_ = dir_.path().string();
    data_ = (dir_ / "data").string();
    // The server refuses to run as root; a root test hands the folder to postgres.
    if (::geteuid() == 0) {
        const passwd* pw = ::getpwnam("postgres");
        if (!pw || ::chown(socket_dir_.c_str(), pw->pw_uid, pw->pw_gid) != 0) {
            error = "running as root, but there is no postgres user to run the server";
            return false;
        }
        as_owner_ = "runuser -u postgres -- ";
    }
    const std::string pwfile = (dir_ / "clave").string();
    std::ofstream(pwfile) << kPassword << '\n';
    if (::geteuid() == 0) {
        const passwd* pw = ::getpwnam("postgres");
        if (::chown(pwfile.c_str(), pw->pw_uid, pw->pw_gid) != 0) {
            error = "cannot hand the password file to postgres";
            return false;
        }
    }
    // The C collation keeps the order of texts that of their bytes, as in SQLite.
    ProcessResult r = run_as_owner(shell_word(bin_ + "/initdb") + " -D " + shell_word(data_) + " -U " + kUser +
                                   " --pwfile=" + shell_word(pwfile) +
                                   " -A scram-sha-256 -E UTF8 --locale=C --no-sync --no-instructions");
    if (r.status != 0) {
        error = "initdb failed: " + r.out + r.err;
        return false;
    }
    // Only the socket in the private folder listens, so any port number is free there.
    port_ = 20000 + static_cast<int>(::getpid() % 20000);
    {
        std::ofstream conf(data_ + "/postgresql.conf", std::ios::app);
        conf << "listen_addresses = ''\n"
             << "unix_socket_directories = '" << socket_dir_ << "'\n"
             << "port = " << port_ << "\n"
             << "fsync = off\nsynchronous_commit = off\nfull_page_writes = off\n";
    }
    return launch(error);
}

bool PgCluster::launch(std::string& error) {
    const ProcessResult r = run_as_owner(shell_word(bin_ + "/pg_ctl") + " -D " + shell_word(data_) + " -l " +
                                         shell_word(socket_dir_ + "/server.log") + " -w -t 60 start");
    if (r.status != 0) {
        error = "pg_ctl start failed: " + r.out + r.err + log();
        return false;
    }
    started_ = true;
    auto admin = db::open_database(uri("postgres"), db::OpenMode::read_write);
    if (!admin) {
        error = admin.error().message;
        return false;
    }
    admin_ = std::move(*admin);
    return true;
}

PgCluster::~PgCluster() { stop_immediately(); }

bool PgCluster::start_again() { return started_ || launch(start_error_text()); }

void PgCluster::stop_immediately() { stop_in_mode("immediate"); }

void PgCluster::stop() { stop_in_mode("fast"); }

void PgCluster::stop_in_mode(const char* mode) {
    admin_.reset();
    if (started_) run_as_owner(shell_word(bin_ + "/pg_ctl") + " -D " + shell_word(data_) + " -m " + mode + " -w stop");
    started_ = false;
}

std::string PgCluster::create_database() {
    const std::string name = "empresa_" + std::to_string(++databases_);
    if (!admin_->execute("CREATE DATABASE " + name)) return {};
    return name;
}

std::string PgCluster::uri(const std::string& database, const std::string& password, int port) const {
    std::string u = std::string("postgresql://") + kUser;
    if (!password.empty()) u += ":" + password;
    u += "@/" + database + "?host=" + socket_dir_ + "&port=" + std::to_string(port ? port : port_);
    return u;
}

std::string PgCluster::log() const { return read_file(socket_dir_ + "/server.log"); }

}  // namespace vta::test
