/*
 * Turns raw HTTP requests and socket upgrades into the embedded server's request types, or into a
 * refusal that holds the answer to send. ReadRequest and ReadSocketOpen test the path before the
 * credentials, return at the first check that fails, and set the request only after the last one
 * has passed. Both get session tokens from BearerToken, while Base64Decode serves the server-key
 * credential. CheckEnvelope judges a message on an open socket by its text alone, and no state is
 * kept between calls.
 */
#include "ServerApp/WireReader.h"

#include <nlohmann/json.hpp>

#include "Platform/Net/NetWire.h"

namespace gorvane::serverapp {

namespace {

constexpr std::size_t kMaxOperationLength = 64;
constexpr std::size_t kMaxTokenLength = 4096;

// `message` becomes part of the answer to the peer, while `why` stays out of it; detail meant for
// the log belongs in `why`.
Refusal Refuse(int status, int code, const std::string& message, std::string why) {
    return {ErrorAnswer(status, code, message), std::move(why)};
}

// Without a '?', find gives npos and substr keeps the whole target. The view points into `target`,
// which has to outlive it.
std::string_view PathOf(std::string_view target) {
    return target.substr(0, target.find('?'));
}

// "Bearer <token>": the token; none when absent or malformed.
std::optional<std::string> BearerToken(const http::Headers& headers) {
    const auto value = headers.Get("Authorization");
    if (!value || value->rfind("Bearer ", 0) != 0)
        return std::nullopt;
    std::string token = value->substr(7);
    // A bare "Bearer " leaves an empty token. 4096 bytes still pass, 4097 do not.
    if (token.empty() || token.size() > kMaxTokenLength)
        return std::nullopt;
    return token;
}

}  // namespace

net::ServerResponse ErrorAnswer(int status, int code, const std::string& message) {
    const nlohmann::json body{{"Error", {{"Code", code}, {"Message", message}}}};
    // The replace handler swaps invalid UTF-8 in the message for U+FFFD; the default strict
    // handler would throw from dump.
    return {status,
            "application/json",
            body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
            {}};
}

// Each group of four digits gives 24 bits, cut into three bytes: "TWFu" has the digits 19, 22, 5,
// 46, which make 0x4D616E, "Man". An empty text is valid and gives an empty string.
std::optional<std::string> Base64Decode(std::string_view text) {
    if (text.size() % 4 != 0)
        return std::nullopt;
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z')
            return c - 'A';
        if (c >= 'a' && c <= 'z')
            return c - 'a' + 26;
        if (c >= '0' && c <= '9')
            return c - '0' + 52;
        if (c == '+')
            return 62;
        if (c == '/')
            return 63;
        return -1;
    };
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        int digits[4];
        int padding = 0;
        for (int j = 0; j < 4; ++j) {
            const char c = text[i + j];
            if (c == '=') {
                // Padding only at the very end, in the last two places.
                if (i + 4 != text.size() || j < 2)
                    return std::nullopt;
                ++padding;
                digits[j] = 0;
                continue;
            }
            // A digit after padding, as in "TQ=A", ends the decoding.
            if (padding > 0)
                return std::nullopt;
            digits[j] = value(c);
            if (digits[j] < 0)
                return std::nullopt;
        }
        const unsigned triple = (unsigned(digits[0]) << 18) | (unsigned(digits[1]) << 12) |
                                (unsigned(digits[2]) << 6) | unsigned(digits[3]);
        // Each '=' drops one byte from the end of the group: "TWE=" gives the two bytes "Ma" and
        // "TQ==" the single byte "M".
        out.push_back(static_cast<char>((triple >> 16) & 0xff));
        if (padding < 2)
            out.push_back(static_cast<char>((triple >> 8) & 0xff));
        if (padding < 1)
            out.push_back(static_cast<char>(triple & 0xff));
    }
    return out;
}

RequestRead ReadRequest(const net::ServerRequest& request) {
    RequestRead read;
    const std::string_view path = PathOf(request.target);
    if (path.rfind(net::kRequestPath, 0) != 0) {
        read.refusal = Refuse(404, 5, "Not found.", "an unknown path");
        return read;
    }
    // What follows the prefix is the operation, so a '/' or '%' in it fails the character check
    // below.
    const std::string_view operation = path.substr(net::kRequestPath.size());
    if (operation.empty() || operation.size() > kMaxOperationLength ||
        operation.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789._") !=
            std::string_view::npos) {
        read.refusal = Refuse(404, 5, "Not found.", "a malformed operation name");
        return read;
    }
    if (request.method != "POST") {
        read.refusal = Refuse(405, 3, "Requests are POSTed.", "a request that is not a POST");
        return read;
    }
    gameserver::TransportRequest out;
    out.Operation = std::string(operation);
    // An empty body is passed on as an empty JSON object.
    out.Body = request.body.empty() ? std::string("{}") : request.body;
    const auto authorization = request.headers.Get("Authorization");
    if (!authorization) {
        read.refusal = Refuse(401, 16, "Credentials required.", "a request without credentials");
        return read;
    }
    if (authorization->rfind("Basic ", 0) == 0) {
        const auto pair = Base64Decode(std::string_view(*authorization).substr(6));
        // Undecodable Base64 and a pair without a colon both end as npos, so one check refuses
        // both.
        const auto colon = pair ? pair->find(':') : std::string::npos;
        if (colon == std::string::npos) {
            read.refusal =
                Refuse(401, 16, "Malformed credentials.", "a malformed server-key credential");
            return read;
        }
        out.Credential = gameserver::CredentialKind::ServerKey;
        // The key is the text before the first colon; what follows it is ignored.
        out.Secret = pair->substr(0, colon);
    } else if (const auto token = BearerToken(request.headers)) {
        out.Credential = gameserver::CredentialKind::Session;
        out.Secret = *token;
    } else {
        read.refusal = Refuse(401, 16, "Malformed credentials.", "a malformed credential");
        return read;
    }
    read.request = std::move(out);
    return read;
}

SocketOpenRead ReadSocketOpen(const net::ServerRequest& request) {
    SocketOpenRead read;
    // The whole path has to match here, whereas ReadRequest matches only a prefix.
    if (PathOf(request.target) != net::kSocketPath) {
        read.refusal = Refuse(404, 5, "Not found.", "a socket upgrade on an unknown path");
        return read;
    }
    const auto token = BearerToken(request.headers);
    if (!token) {
        read.refusal =
            Refuse(401, 16, "Auth token required.", "a socket upgrade without a valid token");
        return read;
    }
    gameserver::RealtimeConnectRequest out;
    out.AuthToken = *token;
    const auto query = request.target.find('?');
    if (query != std::string::npos) {
        for (const auto& field :
             http::DecodeForm(std::string_view(request.target).substr(query + 1))) {
            // An empty or overlong tag is skipped and leaves LangTag as it was; of several usable
            // ones the last wins.
            if (field.name == "lang" && !field.value.empty() && field.value.size() <= 16)
                out.LangTag = field.value;
            if (field.name == "status")
                out.AppearOnline = field.value == "true";
        }
    }
    read.request = std::move(out);
    return read;
}

std::optional<std::string> CheckEnvelope(std::string_view text) {
    // With exceptions off, bad JSON comes back as a discarded value instead of being thrown.
    const nlohmann::json envelope = nlohmann::json::parse(text, nullptr, false);
    if (envelope.is_discarded())
        return "a socket envelope that is not JSON";
    if (!envelope.is_object())
        return "a socket envelope that is not an object";
    const auto cid = envelope.find("Cid");
    if (cid == envelope.end() || !cid->is_string())
        return "a socket envelope without a text Cid";
    return std::nullopt;
}

}  // namespace gorvane::serverapp
