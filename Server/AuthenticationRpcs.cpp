/*
 * Turns custom ids into account keys and serves the session RPCs of the embedded server. Install
 * sets ResolveCustomId as the server's resolver and registers handlers that share one
 * AuthenticationRpcs object. Those handlers record who entered the game and which errors were
 * reported, and the two accessors hand out copies of these lists; one mutex guards both. Entering
 * the game also triggers the grants of missions, change-log notices, starter items and the starter
 * monster. Version, user count and address requests work on the server alone and leave the shared
 * object untouched.
 */
#include "Server/AuthenticationRpcs.h"

#include <sodium.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>

#include "Backend/Rpc/SessionRpcs.h"
#include "Platform/Device/Device.h"
#include "Platform/GameServer/Embedded/EmbeddedServer.h"
#include "Platform/GameServer/Embedded/RpcRegistration.h"
#include "Platform/GameServer/Exceptions.h"
#include "Platform/Json/Json.h"
#include "Server/AccountRpcs.h"
#include "Server/InventoryRpcs.h"
#include "Server/PlayerDataHandlers.h"

namespace gorvane {

namespace {

using gameserver::ApiResponseException;
using gameserver::ErrorKind;
namespace embedded = gameserver::embedded;
using gameserver::embedded::EmbeddedServer;
using gameserver::embedded::Register;
using gameserver::embedded::RpcContext;
using Json = nlohmann::json;

// The bar belongs to the prefix, so removing the prefix leaves just the JSON of the credentials.
constexpr std::string_view kKavrinPrefix = "kavrin|";
constexpr std::string_view kCarvPrefix = "carv|";

// substr stops at the end of the text, so a text shorter than the prefix compares unequal instead
// of reading past its end.
bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// A string member under one of two spellings ("" when absent or not a string).
std::string StringMember(const Json& object, const char* snake, const char* camel) {
    // The snake-case name wins when both are strings; a value of another type under it does not
    // hide the camel-case one.
    for (const char* name : {snake, camel}) {
        auto found = object.find(name);
        if (found != object.end() && found->is_string())
            return found->get<std::string>();
    }
    return {};
}

// The "sub" claim of a JSON web token, when the token is one.
std::optional<std::string> SubjectOf(const std::string& token) {
    // A token has the form header.claims.signature; the claims are the part between the first two
    // dots, and a text with fewer than two dots is not taken for a token.
    const auto first = token.find('.');
    if (first == std::string::npos)
        return std::nullopt;
    const auto second = token.find('.', first + 1);
    if (second == std::string::npos)
        return std::nullopt;
    const std::string claims = token.substr(first + 1, second - first - 1);
    // Base64 turns four characters into three bytes, so a buffer as long as the encoded text is
    // large enough; it is cut to the real length after decoding.
    std::string decoded(claims.size(), '\0');
    std::size_t length = 0;
    // With no end pointer passed, libsodium fails unless the whole text was decoded, so claims
    // with stray characters are refused.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(decoded.data()), decoded.size(),
                          claims.data(), claims.size(), nullptr, &length, nullptr,
                          sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0)
        return std::nullopt;
    decoded.resize(length);
    const Json parsed = Json::parse(decoded, nullptr, false);
    if (!parsed.is_object())
        return std::nullopt;
    // The claim has a single spelling, hence the same name twice. An empty subject counts as none,
    // or such tokens would share one account key.
    std::string subject = StringMember(parsed, "sub", "sub");
    if (subject.empty())
        return std::nullopt;
    return subject;
}

// A stable digest of a text, in hex.
std::string Digest(const std::string& text) {
    unsigned char hash[16];
    // No key is used, so the digest depends on the text alone and is the same after a restart. Its
    // 16 bytes become 32 hex characters, plus one for the terminator.
    crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(text.data()),
                       text.size(), nullptr, 0);
    char hex[sizeof hash * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, hash, sizeof hash);
    return hex;
}

// Marked noreturn, so code after a call can rely on the check that led to it having passed.
[[noreturn]] void RefuseCustomId() {
    throw ApiResponseException(ErrorKind::InvalidArgument, "Custom ID is invalid.");
}

// Given to the registrations below as their session check; a context without a user id is turned
// away.
void RequireSession(const RpcContext& context) {
    if (context.UserId.empty())
        throw ApiResponseException(ErrorKind::Unauthenticated, "A session is required.");
}

}  // namespace

// Builds "provider:subject" from a token sign-in. The prefix "carv|" with credentials whose id
// token has the subject 42 gives "carv:42"; after "kavrin|" it would be "kavrin:42".
std::string AuthenticationRpcs::ResolveCustomId(const std::string& customId) {
    std::string_view body = customId;
    std::string provider = "kavrin";
    bool tokenSignIn = false;
    if (StartsWith(body, kKavrinPrefix)) {
        body.remove_prefix(kKavrinPrefix.size());
        tokenSignIn = true;
    } else if (StartsWith(body, kCarvPrefix)) {
        body.remove_prefix(kCarvPrefix.size());
        provider = "carv";
        tokenSignIn = true;
    } else if (StartsWith(body, "{")) {
        // The wallet client's credentials, sent without a prefix.
        tokenSignIn = true;
    }
    // Any other custom id is the account key itself.
    if (!tokenSignIn)
        return customId;

    // A parse failure gives a discarded value, which the object check below refuses like JSON of
    // the wrong kind.
    Json credentials = Json::parse(body, nullptr, false);
    if (!credentials.is_object())
        RefuseCustomId();
    // The wallet client's wrapper names the sign-in and holds the credentials of that kind.
    if (auto type = credentials.find("authType"); type != credentials.end()) {
        // Only the integer 1 selects the Carv member; other values, the string "1" among them,
        // select the other one.
        const bool carv = type->is_number_integer() && type->get<int>() == 1;
        const char* member = carv ? "carvCredentials" : "kavrinCredentials";
        auto inner = credentials.find(member);
        if (inner == credentials.end() || !inner->is_object())
            RefuseCustomId();
        // The assignment takes its argument by value, so the inner object is copied before the
        // wrapper that holds it is replaced.
        credentials = *inner;
    }

    // Required even when the id token alone would give the subject.
    const std::string accessToken = StringMember(credentials, "access_token", "accessToken");
    if (accessToken.empty())
        throw ApiResponseException(ErrorKind::Unauthenticated, "Invalid credentials.");
    const std::string idToken = StringMember(credentials, "id_token", "idToken");

    // The id token is asked first. A missing one is an empty text, which has no dots and so no
    // subject, and the access token is tried next.
    std::optional<std::string> subject = SubjectOf(idToken);
    if (!subject)
        subject = SubjectOf(accessToken);
    // Tokens that are not readable web tokens are keyed by "t" and a digest of 32 hex characters,
    // so the token text itself does not become part of the key.
    if (!subject)
        subject = "t" + Digest(idToken.empty() ? accessToken : idToken);
    return provider + ":" + *subject;
}

// The returned pointer and the handlers share one object, so a caller can read the records through
// it or drop it without stopping the handlers.
std::shared_ptr<AuthenticationRpcs> AuthenticationRpcs::Install(EmbeddedServer& server) {
    auto rpcs = std::make_shared<AuthenticationRpcs>();
    // The handlers keep the record alive as long as the server keeps them.
    std::shared_ptr<AuthenticationRpcs> kept = rpcs;

    server.SetCustomIdResolver(&AuthenticationRpcs::ResolveCustomId);

    const embedded::RpcOptions session{RequireSession};
    Register(
        server, rpcs::UserEnterOnlineStatus,
        [kept](const RpcContext& context) {
            // The grants run before the lock, so the mutex is not held during server work. If one
            // of them throws, the caller is not added to the list.
            AccountRpcs::GrantDailyMissions(*context.Server, context.UserId);
            AccountRpcs::GrantChangeLogNotices(*context.Server, context.UserId);
            InventoryRpcs::GrantStarterItems(*context.Server, context.UserId);
            PlayerDataHandlers::GrantStarterMonster(context);
            std::lock_guard lock(kept->_mutex);
            // Added on each call, so a user who enters twice is listed twice.
            kept->_enteredOnline.push_back(context.UserId);
            return gameserver::NoPayload{};
        },
        session);

    Register(
        server, rpcs::GetUsersCountOnlineStatus,
        [](const RpcContext& context) {
            return json::NumberText(std::to_string(context.Server->OnlineUserCount()));
        },
        session);

    Register(server, rpcs::SaveErrorLogs,
             [kept](const RpcContext& context, ErrorLogPayload report) {
                 std::string description = report.LogDescription.Str();
                 // Cut before it is stored, so the size limit holds for what is kept; a longer
                 // report is shortened, not refused.
                 if (description.size() > MaxErrorLogLength)
                     description.resize(MaxErrorLogLength);
                 {
                     std::lock_guard lock(kept->_mutex);
                     // At the limit of 256 the oldest report goes before the new one comes in, so
                     // the list does not grow past it and stays in order of arrival.
                     if (kept->_errorLogs.size() >= MaxErrorLogs)
                         kept->_errorLogs.erase(kept->_errorLogs.begin());
                     kept->_errorLogs.push_back({context.UserId, std::move(description)});
                 }
                 ErrorLogResponse answer;
                 answer.Success = true;
                 answer.ErrorMessage = json::Text("");
                 return answer;
             },
             {RequireSession, "Invalid error log."});

    // Registered without the session check, so the version can be asked for before signing in.
    Register(server, rpcs::GetServerVersion, [](const RpcContext& context) {
        GetServerVersionResponse answer;
        std::string version = context.Server->Setting(ServerVersionSetting);
        if (version.empty())
            version = device::ApplicationVersion();
        answer.Success = true;
        answer.Response = json::Text(std::move(version));
        return answer;
    });

    Register(server, rpcs::LinkAccountAddress,
             [](const RpcContext& context, AuthenticationServicePayload request) {
                 const std::string& address = request.address.Str();
                 // 128 bytes are accepted, 129 are not.
                 if (address.empty() || address.size() > MaxAddressLength)
                     throw ApiResponseException(ErrorKind::InvalidArgument, "Invalid address.");
                 std::optional<gameserver::Account> account =
                     context.Server->FindAccount(context.UserId);
                 if (!account)
                     throw ApiResponseException(ErrorKind::NotFound, "User not found.");
                 Json metadata = Json::parse(account->User.Metadata, nullptr, false);
                 // Unreadable metadata starts again as an empty object; readable metadata keeps
                 // its other members, and a second link replaces the earlier address.
                 if (!metadata.is_object())
                     metadata = Json::object();
                 metadata["walletAddress"] = address;
                 context.Server->SetMetadata(context.UserId, metadata.dump());
                 return LinkAccountAddressResponse{json::Text(address), true};
             },
             {RequireSession, "Invalid address."});

    return rpcs;
}

// Returns a copy made under the lock, so the caller can walk it while handlers go on adding.
std::vector<std::string> AuthenticationRpcs::EnteredOnline() const {
    std::lock_guard lock(_mutex);
    return _enteredOnline;
}

std::vector<AuthenticationRpcs::ErrorLog> AuthenticationRpcs::ErrorLogs() const {
    std::lock_guard lock(_mutex);
    return _errorLogs;
}

}  // namespace gorvane
