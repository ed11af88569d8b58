#pragma once
// A world whose embedded game server is hosted on a free loopback port, and a client that
// reaches it over the network transport. Frames run with the wall clock's deltas until the
// awaited thing happens (bounded: the answers come over real sockets).
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "Platform/GameServer/Client.h"
#include "Platform/GameServer/Embedded/EmbeddedServer.h"
#include "Platform/GameServer/Exceptions.h"
#include "Platform/GameServer/Session.h"
#include "Platform/Net/NetworkTransport.h"
#include "ServerApp/GameServerHost.h"
#include "testing/GameServer/TestServerOptions.h"
#include "tests/Support/SettledTasks.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane::testing {

class NetworkTest : public WorldTest {
protected:
    NetworkTest()
        : server(gameserver::embedded::EmbeddedServer::Create(
              gameserver::embedded::TestServerOptions("testkey"))) {
        serverapp::GameServerHost::Options options;
        options.port = 0;
        host = std::make_unique<serverapp::GameServerHost>(server, options);
        host->Start();
        client = ClientOn("127.0.0.1", host->Port());
    }
    ~NetworkTest() override {
        client.reset();
        if (host)
            host->Stop();
    }

    static std::shared_ptr<gameserver::IClient> ClientOn(const std::string& host, int port,
                                                         const std::string& key = "testkey",
                                                         net::NetworkOptions options = {}) {
        gameserver::Endpoint endpoint{"http", host, port, key};
        return gameserver::CreateClient(endpoint, net::MakeNetworkTransport(endpoint, options));
    }

    // Runs frames (with the wall clock's deltas) until `done`; false after `seconds`.
    bool Settle(const std::function<bool()>& done, double seconds = 10) {
        using Clock = std::chrono::steady_clock;
        const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
        auto last = Clock::now();
        while (!done()) {
            if (Clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            const auto now = Clock::now();
            Step(1, std::chrono::duration<float>(now - last).count());
            last = now;
        }
        return true;
    }

    template <class T>
    T Run(const tasks::Task<T>& task) {
        return gorvane::testing::SettledResult(task,
                                               [this](const auto& done) { return Settle(done); });
    }

    template <class T>
    std::exception_ptr Failure(const tasks::Task<T>& task) {
        return gorvane::testing::SettledFailure(task,
                                                [this](const auto& done) { return Settle(done); });
    }

    // A port that nothing listens on (bound, read back and closed).
    static int ClosedPort() {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        ::close(fd);
        return ntohs(address.sin_port);
    }

    std::shared_ptr<gameserver::embedded::EmbeddedServer> server;
    std::unique_ptr<serverapp::GameServerHost> host;
    std::shared_ptr<gameserver::IClient> client;
};

}  // namespace gorvane::testing
