// SPDX-License-Identifier: Apache-2.0
// A throw-away PostgreSQL server for the tests: its own data folder, a Unix
// socket in that folder and no TCP port, password login; stopped and removed
// when the test program ends, whether its tests passed or not.
#pragma once

#include <memory>
#include <string>

#include "host/database.h"
#include "tests/support/test_env.h"

namespace vta::test {

class PgCluster {
public:
    // The server's user and its password, which every address of the server carries.
    static constexpr const char* kUser = "vta";
    static constexpr const char* kPassword = "Clave-Pg-7319";

    ~PgCluster();
    PgCluster(const PgCluster&) = delete;
    PgCluster& operator=(const PgCluster&) = delete;

    // The program's one server, started at the first call; nullptr when it
    // could not start, with the reason in start_error().
    static PgCluster* shared();
    static const std::string& start_error();
    // False when no PostgreSQL programs are installed: the tests skip then.
    static bool binaries_found();

    // A new, empty database on the server: its name, empty when it failed.
    std::string create_database();
    // The address of a database; an empty password leaves it out of the address.
    std::string uri(const std::string& database, const std::string& password = kPassword,
                    int port = 0) const;
    const std::string& socket_dir() const { return socket_dir_; }
    int port() const { return port_; }
    // Stops the server as a crash would, its sessions cut off mid-statement.
    void stop_immediately();
    // Stops the server as its administrator does: its sessions are told and
    // cut off, and everything committed is kept for start_again().
    void stop();
    // Starts the stopped server again on its data, at the same address;
    // false, with the reason in start_error(), when it does not start.
    bool start_again();
    // The server's own log, for a failure's message.
    std::string log() const;

private:
    PgCluster() = default;
    bool start(std::string& error);
    // Runs the server on its data folder and opens the administrator's session.
    bool launch(std::string& error);
    void stop_in_mode(const char* mode);
    // Runs a server program as the user that owns the data folder.
    ProcessResult run_as_owner(const std::string& command_line) const;

    TempDir dir_;
    std::string bin_, socket_dir_, data_, as_owner_;
    int port_ = 0;
    bool started_ = false;
    int databases_ = 0;
    std::unique_ptr<db::Connection> admin_;
};

}  // namespace vta::test
