// Session upkeep RPCs.
#include "Platform/GameServer/Embedded/Features/Features.h"
#include "Platform/Log/Log.h"

namespace gorvane::gameserver::embedded {

namespace {

// Writes compact JSON on one line. Text that is not valid UTF-8 gets replacement characters, where
// the default handler would throw.
std::string Answer(const Json& json) {
    return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Broken JSON and valid JSON of another kind end in the same InvalidArgument: "{" fails to parse,
// while "[1]" parses but is no object.
Json ReadPayload(const std::string& payload) {
    try {
        Json json = Json::parse(payload);
        if (json.is_object())
            return json;
    } catch (const Json::exception&) {
    }
    throw ApiResponseException(ErrorKind::InvalidArgument, "The payload must be a JSON object.");
}

}  // namespace

void InstallSessionFeature(EmbeddedServer& server) {
    // Acknowledges the call without reading the payload or changing anything in the server.
    server.RegisterRpc("userEnterOnlineStatusRpc", [](const RpcContext&, const std::string&) {
        return Answer(Json{{"success", true}});
    });

    // The number of players online, as a bare JSON number.
    server.RegisterRpc("getUsersCountOnlineStatusRpc",
                       [](const RpcContext& context, const std::string&) {
                           // The decimal text is already valid JSON, so 12 players answer as 12
                           // without going through Answer.
                           return std::to_string(context.Server->OnlineUserCount());
                       });

    server.RegisterRpc(
        "saveErrorLogsRpc", [](const RpcContext& context, const std::string& payload) {
            const Json body = ReadPayload(payload);
            // A payload without logDescription is still logged, with empty text.
            const std::string text = body.value("logDescription", std::string());
            log::Info("Embedded game server: client error log from {}: {}", context.UserId, text);
            return Answer(Json{{"success", true}, {"errorMessage", ""}});
        });

    server.RegisterRpc("getServerVersionRpc", [](const RpcContext& context, const std::string&) {
        return Answer(
            Json{{"success", true}, {"response", context.Server->Setting("serverVersion")}});
    });
}

}  // namespace gorvane::gameserver::embedded
