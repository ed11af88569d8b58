#pragma once
// Hosts an embedded game server on a port: every request envelope POSTed to it is answered by
// the server's request handler, and every WebSocket becomes one of the server's realtime
// connections (its traffic both ways, its close either way). One world serves every client
// that connects. The wire is in docs/NETWORK_PROTOCOL.md.
//
// Threading: the web server's fixed pool of I/O threads only reads, writes and posts; the
// embedded server is reached on the main thread of the running world that made the host, and
// what it sends a socket goes from that thread to the socket's send queue (no thread per
// socket). Refusals (malformed or
// oversized input, bad credentials, forged tokens) are answered with an error and logged with
// the peer and the reason, never with a credential.
#include <functional>
#include <memory>
#include <string>

#include "Platform/Net/WebServer.h"

namespace gorvane::gameserver::embedded {
class EmbeddedServer;
}

namespace gorvane::serverapp {

class GameServerHost {
public:
    struct Options {
        std::string address = "127.0.0.1";
        unsigned short port = 7350;  // 0: any free port
        int threads = 2;
        std::string certificateFile;  // PEM; with the key, every connection speaks TLS
        std::string privateKeyFile;
        // Called on an I/O thread once it has been quiet for a second (net::WebServer).
        std::function<void()> ioThreadIdle;
    };

    // Main thread of a running world.
    GameServerHost(std::shared_ptr<gameserver::embedded::EmbeddedServer> server, Options options);
    ~GameServerHost();  // Stop()
    GameServerHost(const GameServerHost&) = delete;
    GameServerHost& operator=(const GameServerHost&) = delete;

    // Throws std::runtime_error when the port cannot be bound. After a Stop it serves the same
    // world again on the port it had (the sessions and running matches are still there).
    void Start();
    // Closes the port and every connection (their server-side connections end). Main thread.
    void Stop();
    unsigned short Port() const;
    // The sockets open now.
    std::size_t SocketCount() const;

    struct Core;

private:
    std::unique_ptr<net::WebServer> MakeWeb() const;

    std::shared_ptr<Core> _core;
    net::WebServer::Options _webOptions;
    std::unique_ptr<net::WebServer> _web;
};

}  // namespace gorvane::serverapp
