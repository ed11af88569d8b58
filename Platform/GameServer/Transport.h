#pragma once
// What the client stands on: a transport that carries request envelopes to a
// game server and brings back its answers, and a realtime channel that carries
// socket envelopes both ways. The embedded server implements both in-process;
// a network transport (HTTP and a web socket) can implement them over the
// same envelopes. The envelopes' operations and bodies are in Wire.h.
#include <functional>
#include <memory>
#include <string>

#include "Platform/Tasks/Task.h"

namespace gorvane::gameserver {

// Where a client's server is. The server key is a deployment secret: the text
// form masks it.
struct Endpoint {
    std::string Scheme;
    std::string Host;
    int Port = 0;
    std::string ServerKey;

    std::string ToString() const;  // "scheme://host:port", key masked
};

// How a request proves who sends it.
enum class CredentialKind {
    ServerKey,  // authentication and session refresh: the endpoint's server key
    Session,    // every other call: the session's auth token
};

struct TransportRequest {
    std::string Operation;
    CredentialKind Credential = CredentialKind::Session;
    std::string Secret;       // the server key or the auth token; never logged
    std::string Body = "{}";  // JSON text
};

struct TransportResponse {
    int StatusCode = 200;  // 2xx success; 400 and above an error answer
    std::string Body = "{}";
};

class ITransport {
public:
    virtual ~ITransport() = default;

    // Sends one request. The task completes on the main thread with the
    // server's answer (error answers included) or fails with
    // TransportException when no answer can come (server unreachable). Called
    // on the main thread.
    virtual tasks::Task<TransportResponse> SendAsync(TransportRequest request) = 0;

    // A new realtime channel to the same server.
    virtual std::shared_ptr<class IRealtimeChannel> NewRealtimeChannel() = 0;
};

struct RealtimeConnectRequest {
    std::string AuthToken;  // never logged
    bool AppearOnline = false;
    std::string LangTag = "en";
};

// A realtime channel. Its callbacks run on the channel's own receive thread,
// in the order the server sent; the channel never runs two at once.
class IRealtimeChannel {
public:
    struct Callbacks {
        std::function<void()> opened;
        std::function<void(const std::string& envelope)> received;
        std::function<void(const std::string& reason)> closed;
    };

    virtual ~IRealtimeChannel() = default;

    // Set once, before the first connect.
    virtual void SetCallbacks(Callbacks callbacks) = 0;

    // Opens the channel. The task completes on the main thread once the
    // server accepted, or fails with SocketException (refused, unreachable).
    // It may never complete (a server that does not answer): the caller
    // times it out and calls Close. Main thread.
    virtual tasks::Task<void> ConnectAsync(RealtimeConnectRequest request) = 0;

    // Sends one envelope. Main thread. Ignored when the channel is not open.
    virtual void Send(std::string envelope) = 0;

    // Closes the channel (or abandons a connect under way). When it was open,
    // the `closed` callback runs once on the receive thread, which has ended
    // when Close returns (unless Close is called from that thread).
    virtual void Close() = 0;

    virtual bool IsOpen() const = 0;
};

// Makes the transport that reaches an endpoint. The composition root registers
// one (the embedded server's, by default); clients are built through it.
class ITransportFactory {
public:
    virtual ~ITransportFactory() = default;
    virtual std::shared_ptr<ITransport> Create(const Endpoint& endpoint) = 0;
};

}  // namespace gorvane::gameserver
