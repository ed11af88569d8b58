// The client on the network transport against the hosted embedded server: the same calls as on
// the in-process transport, and every failure on the client's existing error paths.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "Platform/GameServer/Socket.h"
#include "tests/ServerApp/Network/NetworkFixture.h"
#include "tests/Support/TestSubscriptions.h"

namespace gorvane::testing {
namespace {

using gameserver::ApiResponseException;
using gameserver::SocketException;
using gameserver::TransportException;

class NetworkTransportTest : public NetworkTest {
protected:
    NetworkTransportTest() {
        server->RegisterRpc("echoRpc",
                            [](const gameserver::embedded::RpcContext& context,
                               const std::string& payload) -> std::optional<std::string> {
                                return R"({"user":")" + context.Username + R"(","payload":)" +
                                       (payload.empty() ? "null" : payload) + "}";
                            });
        session = Run(client->AuthenticateDeviceAsync("device-network-1", "netplayer"));
    }

    gameserver::SessionPtr session;
};

TEST_F(NetworkTransportTest, RequestsAndTheSocketCarryTheSameEnvelopesAsInProcess) {
    const gameserver::Account account = Run(client->GetAccountAsync(session));
    EXPECT_EQ(account.User.Username, "netplayer");
    EXPECT_EQ(Run(client->RpcAsync(session, "echoRpc", R"({"n":1})")).Payload,
              R"({"user":"netplayer","payload":{"n":1}})");

    auto socket = client->NewSocket();
    std::mutex mutex;
    std::vector<std::string> notices;  // what arrived, in order, with "off-main" marks
    const auto main = std::this_thread::get_id();
    auto note = [&](const std::string& what) {
        std::lock_guard lock(mutex);
        notices.push_back(what + (std::this_thread::get_id() == main ? "@main" : ""));
    };
    gorvane::testing::KeepForTest(socket->Connected().Add([&] { note("connected"); }));
    gorvane::testing::KeepForTest(socket->ReceivedNotification().Add(
        [&](const gameserver::Notification& n) { note("notification " + n.Subject); }));
    gorvane::testing::KeepForTest(
        socket->Closed().Add([&](const std::string& reason) { note("closed " + reason); }));
    auto noticeCount = [&] {
        std::lock_guard lock(mutex);
        return notices.size();
    };

    Run(socket->ConnectAsync(session, false, 30));
    EXPECT_TRUE(socket->IsConnected());
    EXPECT_EQ(Run(socket->RpcAsync("echoRpc", R"("over the socket")")).Payload,
              R"({"user":"netplayer","payload":"over the socket"})");
    server->SendNotification(session->UserId(), "Level up!", R"({"type":21})", 1);
    ASSERT_TRUE(Settle([&] { return noticeCount() >= 2; }));
    server->DisconnectUser(session->UserId(), "kicked by a test");
    ASSERT_TRUE(Settle([&] { return noticeCount() >= 3; }));
    EXPECT_FALSE(socket->IsConnected());
    std::lock_guard lock(mutex);
    EXPECT_EQ(notices, (std::vector<std::string>{"connected", "notification Level up!",
                                                 "closed kicked by a test"}))
        << "in the server's order, on the socket's own thread, with the server's reason";
}

TEST_F(NetworkTransportTest, RefusalsAndUnreachableServersReachTheClientsErrorPaths) {
    // The server's refusals are its error answers.
    auto wrongKey = ClientOn("127.0.0.1", host->Port(), "not-the-key");
    try {
        std::rethrow_exception(Failure(wrongKey->AuthenticateDeviceAsync("device-network-2")));
    } catch (const ApiResponseException& e) {
        EXPECT_EQ(e.StatusCode(), 401);
    }
    std::string forgedToken = session->AuthToken();
    forgedToken.back() = forgedToken.back() == 'A' ? 'B' : 'A';
    auto forged = gameserver::Session::Restore(forgedToken, session->RefreshToken());
    try {
        std::rethrow_exception(Failure(client->GetAccountAsync(forged)));
    } catch (const ApiResponseException& e) {
        EXPECT_EQ(e.StatusCode(), 401);
    }
    auto refused = client->NewSocket();
    try {
        std::rethrow_exception(Failure(refused->ConnectAsync(forged, false, 30)));
    } catch (const SocketException& e) {
        EXPECT_EQ(e.StatusCode(), 401) << e.what();
    }

    // No answer at all is a transport failure, never an answer.
    struct Case {
        const char* what;
        std::string host;
        int port;
        const char* message;  // a part of the failure's text
    };
    const Case cases[] = {
        {"nothing listens", "127.0.0.1", ClosedPort(), "unreachable"},
        {"no TLS beyond loopback", "192.0.2.1", 7350, "TLS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto elsewhere = ClientOn(c.host, c.port);
        const auto started = std::chrono::steady_clock::now();
        try {
            std::rethrow_exception(Failure(elsewhere->AuthenticateDeviceAsync("device-network-3")));
        } catch (const ApiResponseException& e) {
            ADD_FAILURE() << "an answer: " << e.what();
        } catch (const TransportException& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        auto socket = elsewhere->NewSocket();
        try {
            std::rethrow_exception(Failure(socket->ConnectAsync(session, false, 30)));
        } catch (const SocketException& e) {
            EXPECT_EQ(e.StatusCode(), 0);
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5))
            << "failures without an answer come at once";
    }
}

TEST_F(NetworkTransportTest, AServerThatAcceptsButNeverAnswersTimesOut) {
    // A listener whose connections the kernel accepts and nobody serves.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(fd, 16), 0);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    net::NetworkOptions options;
    options.requestTimeout = std::chrono::milliseconds(500);
    auto silent = ClientOn("127.0.0.1", ntohs(address.sin_port), "testkey", options);

    EXPECT_THROW(std::rethrow_exception(Failure(silent->AuthenticateDeviceAsync("device-x"))),
                 TransportException);
    auto socket = silent->NewSocket();
    try {
        std::rethrow_exception(Failure(socket->ConnectAsync(session, false, 1)));
    } catch (const SocketException& e) {
        EXPECT_NE(std::string(e.what()).find("timed out"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(socket->IsConnected());
    ::close(fd);
}

TEST_F(NetworkTransportTest, StoppingTheServerClosesOpenSocketsAndLaterCallsFail) {
    auto socket = client->NewSocket();
    std::atomic<int> closed{0};
    gorvane::testing::KeepForTest(socket->Closed().Add([&](const std::string&) { ++closed; }));
    Run(socket->ConnectAsync(session, false, 30));
    ASSERT_EQ(host->SocketCount(), 1u);
    host->Stop();
    ASSERT_TRUE(Settle([&] { return closed.load() == 1; }));
    EXPECT_FALSE(socket->IsConnected());
    EXPECT_EQ(server->ConnectionCount(), 0u) << "the server's side of the socket ended too";
    EXPECT_THROW(std::rethrow_exception(Failure(client->GetAccountAsync(session))),
                 TransportException);
}

TEST_F(NetworkTransportTest, AStoppedServerServesTheSameWorldAgainOnItsPort) {
    auto socket = client->NewSocket();
    std::atomic<int> closed{0};
    gorvane::testing::KeepForTest(socket->Closed().Add([&](const std::string&) { ++closed; }));
    Run(socket->ConnectAsync(session, false, 30));
    const unsigned short port = host->Port();
    host->Stop();
    ASSERT_TRUE(Settle([&] { return closed.load() == 1; }));
    EXPECT_THROW(std::rethrow_exception(Failure(client->GetAccountAsync(session))),
                 TransportException);

    host->Start();
    EXPECT_EQ(host->Port(), port);
    EXPECT_EQ(Run(client->GetAccountAsync(session)).User.Username, "netplayer")
        << "the session of before the stop is still good";
    Run(socket->ConnectAsync(session, false, 30));
    EXPECT_TRUE(socket->IsConnected()) << "the same socket connects again";
    EXPECT_EQ(host->SocketCount(), 1u);
}

}  // namespace
}  // namespace gorvane::testing
