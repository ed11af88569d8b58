#pragma once
// What the network transport and the server that hosts a game server on a port agree on: the
// paths, the credential headers, the size limits and the loopback rule for credentials in the
// clear. docs/NETWORK_PROTOCOL.md describes the whole exchange.
#include <cstddef>
#include <string>
#include <string_view>

namespace gorvane::net {

// A request envelope is POSTed to kRequestPath + its operation ("/v1/request/account.get").
inline constexpr std::string_view kRequestPath = "/v1/request/";
// The realtime channel: a WebSocket upgrade of GET kSocketPath?lang=<tag>&status=<true|false>.
inline constexpr std::string_view kSocketPath = "/v1/socket";

// The biggest request body and the biggest realtime message either side accepts.
inline constexpr std::size_t kMaxBodyBytes = 1u << 20;
inline constexpr std::size_t kMaxMessageBytes = 1u << 20;
// The biggest request head (request line and header fields).
inline constexpr std::size_t kMaxHeaderBytes = 16u << 10;

// "Basic base64(<server key>:)" for the server-key operations, "Bearer <auth token>" otherwise.
std::string ServerKeyAuthorization(std::string_view serverKey);
std::string BearerAuthorization(std::string_view authToken);

// Whether `host` names this machine ("localhost", 127.0.0.0/8, "::1"): the only hosts that
// credentials may travel to without TLS.
bool IsLoopbackHost(std::string_view host);

}  // namespace gorvane::net
