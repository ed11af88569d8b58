#pragma once
// The server side of sign-in and session upkeep on the embedded game server: the session RPCs
// the authentication service calls (descriptors in Backend/Rpc/SessionRpcs.h) and the account key
// of the custom-token sign-ins.
//
//   "userEnterOnlineStatusRpc"      (socket) notes that the caller entered the game (a player
//                                            without missions receives the day's set, a new
//                                            player the starter monster); no answer
//   "getUsersCountOnlineStatusRpc"  (socket) the number of users online, as decimal text
//   "saveErrorLogsRpc"              (HTTP)   keeps an error report: {"logDescription"} ->
//                                            {"success", "errorMessage"}
//   "getServerVersionRpc"           (HTTP)   {"success", "response": the server's version}
//   "linkAccountAddressRpc"         (HTTP)   links a wallet address ({"address"}) to the account
//
// Custom ids of the wallet and Carv sign-ins carry OAuth tokens ("kavrin|" or "carv|" and the
// JSON of the token response, or the wallet client's credentials JSON). The account is keyed by
// the provider and the subject of the tokens, never by the tokens themselves, so no token is
// kept in the account; any other custom id is kept as a digest. The embedded server does not verify
// the tokens with the wallet service.
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace gorvane::gameserver::embedded {
class EmbeddedServer;
}

namespace gorvane {

class AuthenticationRpcs {
public:
    // The world setting that names the server's version (the application version when unset).
    static constexpr const char* ServerVersionSetting = "serverVersion";
    // Reports kept, and the characters kept of each.
    static constexpr std::size_t MaxErrorLogs = 256;
    static constexpr std::size_t MaxErrorLogLength = 16 * 1024;
    // Longest wallet address accepted.
    static constexpr std::size_t MaxAddressLength = 128;

    struct ErrorLog {
        std::string UserId;
        std::string Description;
    };

    // Registers the handlers and the custom-id resolver on `server`. The returned object sees
    // what the handlers record; the server keeps the handlers working without it.
    static std::shared_ptr<AuthenticationRpcs> Install(
        gameserver::embedded::EmbeddedServer& server);

    // Users that called "userEnterOnlineStatusRpc", in call order.
    std::vector<std::string> EnteredOnline() const;
    // The kept error reports, oldest first.
    std::vector<ErrorLog> ErrorLogs() const;

    // The account key of a custom id. Throws gameserver::ApiResponseException for a token
    // sign-in without an access token or a custom id that cannot be read.
    static std::string ResolveCustomId(const std::string& customId);

private:
    mutable std::mutex _mutex;
    std::vector<std::string> _enteredOnline;
    std::vector<ErrorLog> _errorLogs;
};

}  // namespace gorvane
