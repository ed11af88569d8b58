#pragma once
// Reads what a network peer sends the game server host into the embedded server's envelopes,
// refusing what no client of ours sends: a request that is not a POST to a known operation
// path, credentials that are missing or malformed, a socket upgrade without a token, and socket
// envelopes that are not JSON objects with a text "Cid". Every refusal carries the error answer
// to send and a reason for the log (never a credential).
#include <optional>
#include <string>
#include <string_view>

#include "Platform/GameServer/Transport.h"
#include "Platform/Net/WebServer.h"

namespace gorvane::serverapp {

struct Refusal {
    net::ServerResponse response;
    std::string why;
};

// The error answer of the wire: {"Error":{"Code":..,"Message":..}} with that status.
net::ServerResponse ErrorAnswer(int status, int code, const std::string& message);

struct RequestRead {
    std::optional<gameserver::TransportRequest> request;
    Refusal refusal;  // when there is no request
};
RequestRead ReadRequest(const net::ServerRequest& request);

struct SocketOpenRead {
    std::optional<gameserver::RealtimeConnectRequest> request;
    Refusal refusal;
};
SocketOpenRead ReadSocketOpen(const net::ServerRequest& request);

// Why a socket envelope is refused; none when it is a JSON object with a text "Cid".
std::optional<std::string> CheckEnvelope(std::string_view text);

// Standard Base64 (padding required); none when `text` is not Base64.
std::optional<std::string> Base64Decode(std::string_view text);

}  // namespace gorvane::serverapp
