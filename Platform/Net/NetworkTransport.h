#pragma once
// The game-server client's transport over a network: request envelopes are POSTed over HTTP(S)
// through the platform's HTTP client, the realtime channel is a WebSocket (TLS for "https").
// The envelopes are those of the in-process transport (Platform/GameServer/Wire.h); the paths
// and headers are in NetWire.h and docs/NETWORK_PROTOCOL.md.
//
// Failures reach the client's error paths: no answer (refused, unreachable, timed out, TLS) is
// a TransportException; a socket that cannot open is a SocketException (with the server's
// refusal status, 401 for a bad token); a socket that drops, stops answering pings or is
// closed by the server runs the channel's `closed` callback with the reason.
//
// Credentials (the server key and session tokens) travel only over TLS, except to a loopback
// host: a plain "http" endpoint elsewhere fails every call before anything is sent.
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "Platform/GameServer/Transport.h"

namespace gorvane::net {

struct NetworkOptions {
    std::chrono::milliseconds connectTimeout{10000};
    // The whole exchange of one request.
    std::chrono::milliseconds requestTimeout{30000};
    // The socket's heartbeat: a socket that answers no ping for this long is closed.
    std::chrono::milliseconds socketIdleTimeout{20000};
    // The WebSocket handshake (the client's own connect timeout usually fires first).
    std::chrono::milliseconds socketHandshakeTimeout{30000};
    // A host and port that replace the endpoint's (the command line's choice of server).
    std::optional<std::string> hostOverride;
    std::optional<int> portOverride;
};

// Builds network transports. Create them on the main thread of a running world (the HTTP
// client posts its completions there).
class NetworkTransportFactory final : public gameserver::ITransportFactory {
public:
    explicit NetworkTransportFactory(NetworkOptions options = {});
    std::shared_ptr<gameserver::ITransport> Create(const gameserver::Endpoint& endpoint) override;

private:
    NetworkOptions _options;
};

std::shared_ptr<gameserver::ITransport> MakeNetworkTransport(gameserver::Endpoint endpoint,
                                                             NetworkOptions options = {});

// Reads "HOST:PORT", "[IPv6]:PORT" or "PORT" into the options' overrides; false when malformed.
bool ParseServerAddress(const std::string& text, NetworkOptions& options);

}  // namespace gorvane::net
