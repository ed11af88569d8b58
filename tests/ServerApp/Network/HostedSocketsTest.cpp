// How the host serves many sockets: on the web server's fixed pool of threads (no thread per
// socket), every socket answered; and the names it listens on.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "Platform/Net/Detail/Beast.h"
#include "tests/ServerApp/Network/NetworkFixture.h"

namespace gorvane::testing {
namespace {

using namespace gorvane::net::detail;

std::size_t ThreadCount() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

class HostedSocketsTest : public NetworkTest {};

TEST_F(HostedSocketsTest, ManySocketsAreServedWithoutAThreadEach) {
    gameserver::SessionPtr session = Run(client->AuthenticateDeviceAsync("device-many", "many"));
    const std::size_t threadsBefore = ThreadCount();
    constexpr std::size_t kSockets = 40;
    asio::io_context ioc;
    std::vector<std::unique_ptr<websocket::stream<tcp::socket>>> sockets;
    for (std::size_t i = 0; i < kSockets; ++i) {
        auto ws = std::make_unique<websocket::stream<tcp::socket>>(ioc);
        ws->next_layer().connect({asio::ip::make_address("127.0.0.1"), host->Port()});
        const std::string token = session->AuthToken();
        ws->set_option(websocket::stream_base::decorator([token](websocket::request_type& r) {
            r.set(bhttp::field::authorization, "Bearer " + token);
        }));
        // The handshake's answer waits for the main thread: run frames while it comes.
        std::atomic<bool> done{false};
        beast::error_code result;
        std::thread handshake([&] {
            beast::error_code ec;
            ws->handshake("127.0.0.1", "/v1/socket?lang=en&status=false", ec);
            result = ec;
            done = true;
        });
        const bool settled = Settle([&] { return done.load(); });
        handshake.join();
        ASSERT_TRUE(settled);
        ASSERT_FALSE(result) << result.message();
        sockets.push_back(std::move(ws));
    }
    ASSERT_TRUE(Settle([&] { return host->SocketCount() == kSockets; }));
    EXPECT_EQ(ThreadCount(), threadsBefore) << "the sockets share the host's I/O threads";

    // Every socket is answered.
    for (std::size_t i = 0; i < kSockets; ++i)
        sockets[i]->write(asio::buffer(R"({"Cid":")" + std::to_string(i) + R"(","Op":"none"})"));
    ASSERT_TRUE(Settle([&] {
        for (const auto& ws : sockets)
            if (ws->next_layer().available() == 0)
                return false;
        return true;
    }));
    for (std::size_t i = 0; i < kSockets; ++i) {
        beast::flat_buffer buffer;
        sockets[i]->read(buffer);
        EXPECT_NE(beast::buffers_to_string(buffer.data()).find(R"("Cid":")" + std::to_string(i)),
                  std::string::npos);
    }
    for (auto& ws : sockets) {
        beast::error_code ec;
        ws->next_layer().close(ec);
    }
    EXPECT_TRUE(Settle([&] { return host->SocketCount() == 0; }));
}

TEST_F(HostedSocketsTest, ANameThatResolvesToLoopbackIsListenedOn) {
    serverapp::GameServerHost::Options options;
    options.address = "localhost";
    options.port = 0;
    serverapp::GameServerHost named(server, options);
    ASSERT_NO_THROW(named.Start());
    auto byName = ClientOn("localhost", named.Port());
    EXPECT_EQ(Run(byName->AuthenticateDeviceAsync("device-named", "named"))->Username(), "named");
    named.Stop();
}

}  // namespace
}  // namespace gorvane::testing
