#pragma once
// An HTTP/1.1 and WebSocket server on a TCP port (Boost.Beast), run by its own I/O threads.
// Requests reach the request handler on an I/O thread; it answers (from any thread, once)
// through the Respond it is given. A WebSocket upgrade reaches the upgrade handler, which
// accepts it (with the callbacks of the new socket) or refuses it with an HTTP answer.
//
// Limits that refuse a peer's input before any handler sees it: a request head over
// Options::maxHeaderBytes or a body over maxBodyBytes (413), a request that does not arrive
// whole within readTimeout (the connection is closed), a socket message over maxMessageBytes
// (the socket is closed with "message too big"), a socket message that is not whole within
// messageTimeout of its first part (the socket is dropped). An open socket that answers no ping
// within idleTimeout is closed; one whose unsent messages pass maxQueuedBytes (a peer that
// does not read) is dropped.
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "Platform/Http/Http.h"

namespace gorvane::net {

struct ServerRequest {
    std::string method;  // "GET", "POST", ...
    std::string target;  // path and query as sent
    http::Headers headers;
    std::string body;
    std::string peer;  // "address:port" of the client
};

struct ServerResponse {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
    http::Headers headers;  // extra fields
};

using Respond = std::function<void(ServerResponse)>;

// An accepted WebSocket. Send and Close may be called from any thread; after the close they
// do nothing.
class WebSocketPeer {
public:
    virtual ~WebSocketPeer() = default;
    virtual void Send(std::string text) = 0;
    virtual void Close(std::string reason) = 0;
    virtual const std::string& Peer() const = 0;
};

// The callbacks of an accepted socket: on an I/O thread, one at a time, `closed` once and last.
struct WebSocketCallbacks {
    std::function<void(std::string text)> received;
    std::function<void(std::string reason)> closed;
};

// An upgrade waiting for the handler's decision (taken from any thread, once).
class PendingUpgrade {
public:
    virtual ~PendingUpgrade() = default;
    // Completes the handshake; the socket's traffic then reaches `callbacks`. Messages sent
    // before the handshake completed go out after it.
    virtual std::shared_ptr<WebSocketPeer> Accept(WebSocketCallbacks callbacks) = 0;
    virtual void Refuse(ServerResponse response) = 0;
};

class WebServer {
public:
    struct Options {
        std::string address = "127.0.0.1";
        unsigned short port = 0;  // 0: any free port (read it back with Port())
        int threads = 2;
        std::size_t maxHeaderBytes = 16u << 10;
        std::size_t maxBodyBytes = 1u << 20;
        std::size_t maxMessageBytes = 1u << 20;
        std::chrono::milliseconds readTimeout{30000};
        std::chrono::milliseconds idleTimeout{30000};
        std::chrono::milliseconds messageTimeout{30000};
        std::size_t maxQueuedBytes = 8u << 20;
        // PEM files: when both are set every connection speaks TLS.
        std::string certificateFile;
        std::string privateKeyFile;
        // Called on an I/O thread that has handled nothing for a second, once per such quiet
        // spell (e.g. to give back what the thread's allocator keeps).
        std::function<void()> threadIdle;
    };
    using RequestHandler = std::function<void(ServerRequest request, Respond respond)>;
    using UpgradeHandler =
        std::function<void(ServerRequest request, std::shared_ptr<PendingUpgrade> upgrade)>;
    // Input refused before a handler saw it, for the log (never a header's value).
    using RefusalHandler = std::function<void(const std::string& peer, const std::string& why)>;

    WebServer(Options options, RequestHandler onRequest, UpgradeHandler onUpgrade,
              RefusalHandler onRefused = {});
    ~WebServer();  // Stop()
    WebServer(const WebServer&) = delete;
    WebServer& operator=(const WebServer&) = delete;

    // Binds and starts the I/O threads. Throws std::runtime_error when the address cannot be
    // bound or the TLS files cannot be read.
    void Start();
    // Closes the listener and every connection and joins the I/O threads. Safe to call twice.
    void Stop();
    unsigned short Port() const;
    bool UsesTls() const;

    struct Impl;

private:
    std::shared_ptr<Impl> _impl;
};

}  // namespace gorvane::net
