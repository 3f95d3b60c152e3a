// SPDX-License-Identifier: Apache-2.0
// A company server that never answers: a run tries it once, not at every
// look-up, and every read finds nothing.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "host/globals.h"
#include "host/host_setup.h"
#include "host/records.h"
#include "host/services.h"
#include "host/tables.h"
#include "tests/support/results.h"
#include "tests/support/test_env.h"

namespace vta {
namespace {

// A socket where libpq looks for a server, in a folder of its own; it counts
// the connections it takes and closes each at once, as a server that drops
// its clients would.
class DroppingServer {
public:
    static constexpr int kPort = 5999;

    DroppingServer() {
        const std::string path = (dir_ / (".s.PGSQL." + std::to_string(kPort))).string();
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        EXPECT_LT(path.size(), sizeof address.sun_path) << path;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        listener_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        EXPECT_EQ(::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
        EXPECT_EQ(::listen(listener_, 16), 0) << std::strerror(errno);
        EXPECT_EQ(::pipe(stop_), 0);
        thread_ = std::thread([this] { serve(); });
    }
    ~DroppingServer() {
        ::close(stop_[1]);
        thread_.join();
        ::close(stop_[0]);
        ::close(listener_);
    }
    DroppingServer(const DroppingServer&) = delete;
    DroppingServer& operator=(const DroppingServer&) = delete;

    // The address of a database on this server; extra tells two addresses of it apart.
    std::string uri(const std::string& extra = {}) const {
        return "postgresql:///empresa?host=" + dir_.path().string() + "&port=" + std::to_string(kPort) +
               "&user=vta&password=x" + extra;
    }
    // libpq waits for the server's answer, so a connection is counted before
    // the attempt that made it returns.
    int connections() const { return connections_.load(); }

private:
    void serve() {
        pollfd fds[2] = {{listener_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
        while (::poll(fds, 2, -1) > 0 && !(fds[1].revents & (POLLIN | POLLHUP))) {
            const int client = ::accept(listener_, nullptr, nullptr);
            if (client < 0) continue;
            ++connections_;
            ::close(client);
        }
    }

    test::TempDir dir_;
    int listener_ = -1;
    int stop_[2] = {-1, -1};
    std::atomic<int> connections_{0};
    std::thread thread_;
};

// Every kind of read a run makes: headers, a keyed look-up, a right, a setting.
void read_everything() {
    // The headers cannot be read: that is an error naming the server, not an empty table.
    const auto set = access(TableId::FCT).set_sql("SELECT * FROM FCT");
    ASSERT_FALSE(set);
    EXPECT_NE(set.error().message.find("No se pudo conectar con la base de datos PostgreSQL «postgresql:///empresa"),
              std::string::npos)
        << set.error().message;
    EXPECT_EQ(set.error().message.find("password=x"), std::string::npos) << set.error().message;
    EXPECT_TRUE(no_row(access(TableId::FCT).next()));
    clear_record(CIU);
    CIU.CODIGO = "11001";
    // A look-up without its server fails; it is not "no such customer".
    EXPECT_NE(failure_of(access(TableId::CIU).fetch(Key::CIULLAVE)).find("No se pudo conectar"), std::string::npos);
    EXPECT_EQ(CIU.NOMBRE.view(), "");
    PRO.IDTERCERO = "800123";
    EXPECT_NE(failure_of(access(TableId::PRO).get(Key::PROLLAVE)).find("No se pudo conectar"), std::string::npos);
    // Nor is a right a refusal, or a setting its default.
    EXPECT_NE(failure_of(O_VERIFI("ana", "VENTAS", "VTA51")).find("No se pudo conectar"), std::string::npos);
    EXPECT_NE(failure_of(LEERVSV("Fct:Nit", 1, {}, {}, "sin dato")).find("No se pudo conectar"), std::string::npos);
}

TEST(UnreachableServer, IsTriedOncePerRunAndAgainForAnotherAddress) {
    DroppingServer server;
    host_setup().database = server.uri();
    Relation& fct = relation(TableId::FCT);

    fct.open(0);
    for (int invoice = 0; invoice < 3; ++invoice) read_everything();
    EXPECT_EQ(server.connections(), 1);
    fct.close(0);

    // The next run tries again, once.
    fct.open(0);
    for (int invoice = 0; invoice < 3; ++invoice) read_everything();
    EXPECT_EQ(server.connections(), 2);

    // So does another address, within the same run.
    host_setup().database = server.uri("&application_name=otra");
    for (int invoice = 0; invoice < 3; ++invoice) read_everything();
    EXPECT_EQ(server.connections(), 3);
    fct.close(0);

    host_setup().database.clear();
}

}  // namespace
}  // namespace vta
