// What a hostile or broken peer sends the hosted server: every piece of bad input is refused
// with an error answer (or the connection's end) and logged, and a well-behaved client on the
// same server is not affected.
#include <gtest/gtest.h>

#include <sys/time.h>

#include <atomic>
#include <mutex>

#include "Platform/GameServer/Socket.h"
#include "Platform/Http/Http.h"
#include "tests/ServerApp/Network/NetworkFixture.h"

namespace gorvane::testing {
namespace {

// Sends `bytes` on a new connection (then ends the sending side) and gives what came back before
// the server closed it (at most 5 s).
std::string Exchange(int port, const std::string& bytes) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    timeval timeout{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<unsigned short>(port));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return "connect failed";
    }
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            break;  // the server may refuse before it has read everything
        sent += static_cast<std::size_t>(n);
    }
    ::shutdown(fd, SHUT_WR);
    std::string answer;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        answer.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return answer;
}

std::string Post(const std::string& path, const std::string& authorization,
                 const std::string& body) {
    return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" +
           (authorization.empty() ? "" : "Authorization: " + authorization + "\r\n") +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// The status of an HTTP answer ("" when none came).
std::string StatusOf(const std::string& answer) {
    if (answer.rfind("HTTP/1.1 ", 0) != 0)
        return "";
    return answer.substr(9, 3);
}

class HostileInputTest : public NetworkTest {
protected:
    HostileInputTest() {
        server->RegisterRpc(
            "echoRpc",
            [](const gameserver::embedded::RpcContext&,
               const std::string& payload) -> std::optional<std::string> { return payload; });
        session = Run(client->AuthenticateDeviceAsync("device-hostile", "steady"));
        socket = client->NewSocket();
        Run(socket->ConnectAsync(session, false, 30));
    }

    // The well-behaved client's socket and requests still work.
    void ExpectTheSteadyClientUnaffected() {
        EXPECT_TRUE(socket->IsConnected());
        EXPECT_EQ(Run(socket->RpcAsync("echoRpc", R"({"still":"here"})")).Payload,
                  R"({"still":"here"})");
        EXPECT_EQ(Run(client->GetAccountAsync(session)).User.Username, "steady");
    }

    gameserver::SessionPtr session;
    std::shared_ptr<gameserver::ISocket> socket;
};

TEST_F(HostileInputTest, BadRequestsAreRefusedWithAnErrorAnswerAndLogged) {
    const std::string key = http::BasicAuthorization("testkey", "");
    const std::string bearer = "Bearer " + session->AuthToken();
    std::string forged = session->AuthToken();
    forged[forged.size() / 2] = forged[forged.size() / 2] == 'x' ? 'y' : 'x';
    struct Case {
        const char* what;
        std::string bytes;
        const char* status;  // "" : the connection ends without an answer
        const char* logged;  // a part of the log line ("" : the server's own error answer)
    };
    const Case cases[] = {
        {"a body over the limit",
         Post("/v1/request/account.get", bearer, std::string(2 << 20, 'x')), "413",
         "over the size limit"},
        {"a head over the limit",
         "POST /v1/request/account.get HTTP/1.1\r\nHost: x\r\nX-Filler: " +
             std::string(20 << 10, 'a') + "\r\n\r\n",
         "413", "over the size limit"},
        {"malformed HTTP", "NOT HTTP AT ALL\r\n\r\n", "400", "malformed request"},
        {"a truncated body",
         "POST /v1/request/account.get HTTP/1.1\r\nHost: x\r\nContent-Length: 500\r\n\r\n{\"a\":",
         "", "truncated"},
        {"an unknown path", Post("/v1/../../etc/passwd", bearer, "{}"), "404", "unknown path"},
        {"a malformed operation", Post("/v1/request/ACCOUNT;get", bearer, "{}"), "404",
         "malformed operation"},
        {"no credentials", Post("/v1/request/account.get", "", "{}"), "401", "without credentials"},
        {"a malformed server key", Post("/v1/request/authenticate.device", "Basic !!!!", "{}"),
         "401", "malformed"},
        {"a wrong server key",
         Post("/v1/request/authenticate.device", http::BasicAuthorization("guess", ""),
              R"({"Id":"device-guess-1"})"),
         "401", "with status 401"},
        {"a forged token", Post("/v1/request/account.get", "Bearer " + forged, "{}"), "401",
         "with status 401"},
        {"a session token where the key belongs",
         Post("/v1/request/authenticate.device", bearer, R"({"Id":"device-guess-2"})"), "401",
         "with status 401"},
        {"a body that is not JSON", Post("/v1/request/account.update", bearer, "{\"Username\":"),
         "400", "with status 400"},
        {"a body that is JSON but no object", Post("/v1/request/account.get", bearer, "[1,2]"),
         "400", "with status 400"},
        {"a socket upgrade without a token",
         "GET /v1/socket HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
         "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n",
         "401", "without a valid token"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        logs.Clear();
        std::string answer;
        // The answer is made on the main thread: run frames while the peer waits for it.
        std::thread peer([&] { answer = Exchange(host->Port(), c.bytes); });
        std::atomic<bool> done{false};
        std::thread watch([&] {
            peer.join();
            done = true;
        });
        EXPECT_TRUE(Settle([&] { return done.load(); }, 15));
        watch.join();
        EXPECT_EQ(StatusOf(answer), c.status) << answer.substr(0, 200);
        if (std::string(c.status).size() > 0)
            EXPECT_NE(answer.find("\"Error\""), std::string::npos) << "an error answer body";
        EXPECT_TRUE(logs.Contains(log::Level::Warning, c.logged)) << logs.Text();
        EXPECT_FALSE(logs.Contains(session->AuthToken())) << "no credential is logged";
        EXPECT_FALSE(logs.Contains("testkey"));
    }
    ExpectTheSteadyClientUnaffected();
}

TEST_F(HostileInputTest, BadSocketEnvelopesAreAnsweredOrEndOnlyTheirOwnSocket) {
    gameserver::Endpoint endpoint{"http", "127.0.0.1", host->Port(), "testkey"};
    auto channel = net::MakeNetworkTransport(endpoint)->NewRealtimeChannel();
    std::mutex mutex;
    std::vector<std::string> received;
    std::string closedReason;
    std::atomic<bool> closed{false};
    channel->SetCallbacks({nullptr,
                           [&](const std::string& envelope) {
                               std::lock_guard lock(mutex);
                               received.push_back(envelope);
                           },
                           [&](const std::string& reason) {
                               {
                                   std::lock_guard lock(mutex);
                                   closedReason = reason;
                               }
                               closed = true;
                           }});
    Run(channel->ConnectAsync({session->AuthToken(), false, "en"}));

    for (const std::string bad : {"not json", "[1,2,3]", R"({"Op":"rpc"})", R"({"Cid":7})"}) {
        SCOPED_TRACE(bad);
        logs.Clear();
        const std::size_t before = [&] {
            std::lock_guard lock(mutex);
            return received.size();
        }();
        channel->Send(bad);
        ASSERT_TRUE(Settle([&] {
            std::lock_guard lock(mutex);
            return received.size() > before;
        }));
        std::lock_guard lock(mutex);
        EXPECT_TRUE(received.back().find("\"Error\"") != std::string::npos ||
                    received.back().find("Malformed") != std::string::npos)
            << received.back();
        EXPECT_TRUE(logs.Contains(log::Level::Warning, "refused an envelope")) << logs.Text();
    }
    EXPECT_TRUE(channel->IsOpen()) << "a malformed envelope is answered, not fatal";

    channel->Send(std::string(2 << 20, 'x'));
    // The server closes the socket and logs (in either order).
    EXPECT_TRUE(Settle([&] {
        return closed.load() && logs.Contains(log::Level::Warning, "over the size limit");
    })) << logs.Text();
    ExpectTheSteadyClientUnaffected();
    channel->Close();
}

}  // namespace
}  // namespace gorvane::testing
