// The web server's sockets under peers that misbehave: resets while answers are queued, a
// server stopped with answers queued, a peer that never reads, messages never finished, and
// an upgrade the handler lets go of; and the hook of a quiet I/O thread. Real loopback sockets,
// every wait bounded.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Net/Detail/Beast.h"
#include "Platform/Net/WebServer.h"

namespace gorvane::net {
namespace {

using namespace gorvane::net::detail;
using Clock = std::chrono::steady_clock;

// The accepted socket, set from the upgrade handler's thread and read from the socket's.
class PeerSlot {
public:
    void Set(std::shared_ptr<WebSocketPeer> peer) {
        std::lock_guard lock(_mutex);
        _peer = std::move(peer);
    }
    std::shared_ptr<WebSocketPeer> Get() {
        std::lock_guard lock(_mutex);
        return _peer;
    }

private:
    std::mutex _mutex;
    std::shared_ptr<WebSocketPeer> _peer;
};

// A server whose sockets answer "burst:N" with N messages of kBurstBytes, and echo anything
// else. Records every close reason and refusal.
class SocketServer {
public:
    explicit SocketServer(WebServer::Options options = {}, bool dropUpgrades = false) {
        options.port = 0;
        _web = std::make_unique<WebServer>(
            options,
            [](ServerRequest, Respond respond) {
                respond({200, "text/plain", "ok", {}});
            },
            [this, dropUpgrades](ServerRequest, std::shared_ptr<PendingUpgrade> upgrade) {
                if (dropUpgrades)
                    return;  // let go of it without a decision
                auto peer = std::make_shared<PeerSlot>();
                WebSocketCallbacks callbacks;
                callbacks.received = [peer](std::string text) {
                    const auto socket = peer->Get();
                    if (text.rfind("burst:", 0) != 0) {
                        socket->Send(text);
                        return;
                    }
                    for (int i = std::stoi(text.substr(6)); i > 0; --i)
                        socket->Send(std::string(kBurstBytes, 'a'));
                };
                callbacks.closed = [this, peer](std::string reason) {
                    peer->Set(nullptr);
                    std::lock_guard lock(_mutex);
                    _closed.push_back(std::move(reason));
                    _changed.notify_all();
                };
                peer->Set(upgrade->Accept(std::move(callbacks)));
            },
            [this](const std::string&, const std::string& why) {
                std::lock_guard lock(_mutex);
                _refusals.push_back(why);
            });
        _web->Start();
    }

    ~SocketServer() { _web->Stop(); }  // the sockets report their close to what is still here

    unsigned short Port() const { return _web->Port(); }
    void Stop() { _web->Stop(); }

    // Waits (at most `seconds`) until `count` sockets have closed; their reasons.
    std::vector<std::string> WaitClosed(std::size_t count, double seconds = 10) {
        std::unique_lock lock(_mutex);
        _changed.wait_for(lock, std::chrono::duration<double>(seconds),
                          [&] { return _closed.size() >= count; });
        return _closed;
    }
    std::vector<std::string> Refusals() {
        std::lock_guard lock(_mutex);
        return _refusals;
    }

    static constexpr std::size_t kBurstBytes = 64u << 10;

private:
    std::unique_ptr<WebServer> _web;
    std::mutex _mutex;
    std::condition_variable _changed;
    std::vector<std::string> _closed;
    std::vector<std::string> _refusals;
};

// A blocking WebSocket client with a small receive buffer (so the server's writes stall).
struct Client {
    asio::io_context ioc;
    websocket::stream<tcp::socket> ws{ioc};

    explicit Client(unsigned short port, int receiveBuffer = 4096) {
        tcp::socket& socket = ws.next_layer();
        socket.open(tcp::v4());
        socket.set_option(asio::socket_base::receive_buffer_size(receiveBuffer));
        timeval timeout{5, 0};
        ::setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        socket.connect({asio::ip::make_address("127.0.0.1"), port});
    }
    void Open() {
        beast::error_code ec;
        ws.handshake("127.0.0.1", "/", ec);
        ASSERT_FALSE(ec) << ec.message();
    }
    void Send(const std::string& text) { ws.write(asio::buffer(text)); }
    std::string Receive() {
        beast::flat_buffer buffer;
        ws.read(buffer);
        return beast::buffers_to_string(buffer.data());
    }
    void SendRaw(const std::string& bytes) { asio::write(ws.next_layer(), asio::buffer(bytes)); }
    // Ends the connection with a reset (no close handshake, no FIN).
    void Reset() {
        ws.next_layer().set_option(asio::socket_base::linger(true, 0));
        beast::error_code ec;
        ws.next_layer().close(ec);
    }
};

// A masked client frame (mask 0, so the payload goes as it is).
std::string Frame(bool fin, unsigned opcode, std::size_t length, const std::string& payload) {
    std::string frame;
    frame += static_cast<char>((fin ? 0x80 : 0) | opcode);
    if (length < 126) {
        frame += static_cast<char>(0x80 | length);
    } else {
        frame += static_cast<char>(0x80 | 126);
        frame += static_cast<char>(length >> 8);
        frame += static_cast<char>(length & 0xff);
    }
    frame += std::string(4, '\0');
    return frame + payload;
}

TEST(WebServerSendQueueTest, SocketsThatEndWithAnswersQueuedEndCleanly) {
    struct Case {
        const char* what;
        bool stopServer;  // else every client resets its connection
    };
    for (const Case& c : {Case{"peers reset their connections", false},
                          Case{"the server stops (and serves again)", true}}) {
        SCOPED_TRACE(c.what);
        SocketServer server;
        constexpr int kSockets = 12;
        std::vector<std::unique_ptr<Client>> clients;
        for (int i = 0; i < kSockets; ++i) {
            clients.push_back(std::make_unique<Client>(server.Port()));
            clients.back()->Open();
            clients.back()->Send("burst:40");
        }
        // Let the writes stall on the full receive buffers.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (c.stopServer) {
            server.Stop();
        } else {
            for (auto& client : clients)
                client->Reset();
        }
        EXPECT_EQ(server.WaitClosed(kSockets).size(), static_cast<std::size_t>(kSockets));
        if (!c.stopServer) {
            Client steady(server.Port());
            steady.Open();
            steady.Send("still here");
            EXPECT_EQ(steady.Receive(), "still here");
        }
    }
    // Served again after the stop: a new server on a fresh port reads and writes as before.
    SocketServer again;
    Client client(again.Port(), 1 << 20);
    client.Open();
    client.Send("burst:40");
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(client.Receive().size(), SocketServer::kBurstBytes);
}

TEST(WebServerSendQueueTest, APeerThatDoesNotReadIsDroppedAtTheByteLimit) {
    WebServer::Options options;
    options.maxQueuedBytes = 1u << 20;
    SocketServer server(options);
    Client reader(server.Port(), 1 << 20);
    reader.Open();
    Client stalled(server.Port());
    stalled.Open();
    // 64 KiB at a time to a peer that reads nothing, until its unsent bytes pass the limit.
    for (int i = 0; i < 100 && server.WaitClosed(1, 0.02).empty(); ++i)
        stalled.Send("burst:1");
    const auto closed = server.WaitClosed(1);
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed[0], "the client does not read its messages");
    EXPECT_EQ(server.Refusals(),
              std::vector<std::string>{"a socket that does not read what it is sent"});
    // A peer that reads is sent far more than the limit over time and stays.
    for (int round = 0; round < 6; ++round) {
        reader.Send("burst:8");
        for (int i = 0; i < 8; ++i)
            ASSERT_EQ(reader.Receive().size(), SocketServer::kBurstBytes);
    }
    EXPECT_EQ(server.WaitClosed(2, 0.1).size(), 1u);
}

TEST(WebServerMessageDeadlineTest, AMessageNotFinishedInTimeDropsTheSocket) {
    WebServer::Options options;
    options.messageTimeout = std::chrono::milliseconds(300);
    struct Case {
        const char* what;
        std::string bytes;
        bool trickle;  // then a one-byte continuation frame every 100 ms
    };
    const Case cases[] = {
        {"a first fragment and no more", Frame(false, 1, 4, "half"), false},
        {"a frame whose payload stops short", Frame(true, 1, 200, "only a part"), false},
        {"fragments trickled past the deadline", Frame(false, 1, 1, "a"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SocketServer server(options);
        Client client(server.Port());
        client.Open();
        const auto started = Clock::now();
        client.SendRaw(c.bytes);
        for (int i = 0; c.trickle && i < 8 && server.WaitClosed(1, 0.1).empty(); ++i) {
            beast::error_code ec;
            asio::write(client.ws.next_layer(), asio::buffer(Frame(false, 0, 1, "b")), ec);
        }
        const auto closed = server.WaitClosed(1, 5);
        ASSERT_EQ(closed.size(), 1u);
        EXPECT_EQ(closed[0], "a message not finished in time");
        EXPECT_LT(Clock::now() - started, std::chrono::seconds(3));
    }
    // A fragmented message finished in time arrives whole.
    SocketServer server(options);
    Client client(server.Port());
    client.Open();
    client.SendRaw(Frame(false, 1, 5, "frag-") + Frame(true, 0, 5, "ments"));
    EXPECT_EQ(client.Receive(), "frag-ments");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    client.Send("still open");
    EXPECT_EQ(client.Receive(), "still open");
}

TEST(WebServerUpgradeTest, AnUpgradeTheHandlerLetsGoIsRefused) {
    SocketServer server({}, /*dropUpgrades=*/true);
    Client client(server.Port());
    client.SendRaw(
        "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
        "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
    // Read as plain bytes: the receive timeout (5 s) bounds each wait.
    std::string answer;
    char bytes[1024];
    for (;;) {
        const ssize_t n = ::recv(client.ws.next_layer().native_handle(), bytes, sizeof bytes, 0);
        if (n <= 0)
            break;
        answer.append(bytes, static_cast<std::size_t>(n));
    }
    EXPECT_EQ(answer.substr(0, 12), "HTTP/1.1 503") << answer;
    EXPECT_NE(answer.find("Connection: close"), std::string::npos) << answer;
}

TEST(WebServerThreadIdleTest, AThreadCallsTheIdleHookOncePerQuietSpellAfterWork) {
    std::mutex mutex;
    std::condition_variable called;
    int calls = 0;
    WebServer::Options options;
    options.threads = 1;
    options.threadIdle = [&] {
        std::lock_guard lock(mutex);
        ++calls;
        called.notify_all();
    };
    SocketServer server(options);
    auto echo = [&] {
        Client client(server.Port());
        client.Open();
        client.Send("hello");
        EXPECT_EQ(client.Receive(), "hello");
    };
    auto callsAfter = [&](int expected, double seconds) {
        std::unique_lock lock(mutex);
        called.wait_for(lock, std::chrono::duration<double>(seconds),
                        [&] { return calls > expected; });
        return calls;
    };
    echo();
    EXPECT_EQ(callsAfter(0, 5), 1);
    EXPECT_EQ(callsAfter(1, 1.5), 1) << "called again while nothing happened";
    echo();
    EXPECT_EQ(callsAfter(1, 5), 2);
}

}  // namespace
}  // namespace gorvane::net
