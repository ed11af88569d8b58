// Feeds arbitrary requests and socket envelopes to the game server host's reader, as a network
// peer could send them. The first byte picks what is read (a request, a socket upgrade, a
// socket envelope, a Base64 credential); the rest is split into the target, the Authorization
// value and the body. Every request is either read or refused with an error answer whose body is
// a JSON object; nothing aborts the process.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Platform/Net/WebServer.h"
#include "ServerApp/WireReader.h"

namespace {

using namespace gorvane;

void Check(bool condition) {
    if (!condition)
        __builtin_trap();
}

// The next part of `rest` up to a NUL byte (all of it when there is none).
std::string_view Part(std::string_view& rest) {
    const auto end = rest.find('\0');
    std::string_view part = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    return part;
}

void CheckRefusal(const serverapp::Refusal& refusal) {
    Check(refusal.response.status >= 400 && refusal.response.status < 600);
    Check(!refusal.why.empty());
    const auto body = nlohmann::json::parse(refusal.response.body, nullptr, false);
    Check(body.is_object() && body.contains("Error"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::uint8_t selector = data[0];
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    net::ServerRequest request;
    request.method = selector & 1 ? "POST" : "GET";
    request.peer = "fuzz";
    switch ((selector >> 1) % 4) {
        case 0: {
            request.target = "/v1/request/" + std::string(Part(rest));
            if (const std::string_view authorization = Part(rest); !authorization.empty())
                request.headers.Add("Authorization", std::string(authorization));
            request.body = std::string(rest);
            const serverapp::RequestRead read = serverapp::ReadRequest(request);
            if (read.request) {
                Check(!read.request->Operation.empty());
                Check(!read.request->Body.empty());
                Check(request.method == "POST");
            } else {
                CheckRefusal(read.refusal);
            }
            break;
        }
        case 1: {
            request.target = std::string(Part(rest));
            if (const std::string_view authorization = Part(rest); !authorization.empty())
                request.headers.Add("Authorization", std::string(authorization));
            const serverapp::SocketOpenRead read = serverapp::ReadSocketOpen(request);
            if (read.request) {
                Check(!read.request->AuthToken.empty());
                Check(!read.request->LangTag.empty() && read.request->LangTag.size() <= 16);
            } else {
                CheckRefusal(read.refusal);
            }
            break;
        }
        case 2: {
            const auto why = serverapp::CheckEnvelope(rest);
            if (!why) {
                const auto envelope = nlohmann::json::parse(rest);
                Check(envelope.is_object() && envelope.at("Cid").is_string());
            }
            break;
        }
        default: {
            const auto decoded = serverapp::Base64Decode(rest);
            if (decoded)
                Check(decoded->size() <= rest.size() / 4 * 3);
            break;
        }
    }
    return 0;
}
