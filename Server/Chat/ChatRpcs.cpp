/*
 * Answers the player search and the recently-played list, and keeps the stored list of recent
 * opponents behind the latter. Each change to that list goes through PutFirst, which reads the
 * whole list, reorders it and writes it back; finished battles reach it through RecordOpponents
 * and sample data through LoadSamples. Sample data names users by user name while storage holds
 * ids, so the accounts must exist before LoadSamples runs.
 */
#include "Server/Chat/ChatRpcs.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <vector>

#include "Backend/Rpc/SocialRpcs.h"
#include "Platform/GameServer/Embedded/EmbeddedServer.h"
#include "Platform/GameServer/Embedded/RpcRegistration.h"
#include "Platform/GameServer/Records.h"
#include "Server/PlayerStore.h"

namespace gorvane {

namespace {

using namespace playerstore;
using gameserver::embedded::Register;

// Reads leniently: no record, broken JSON or a value of another shape gives an empty list, and
// elements that are not strings are dropped. PutFirst builds on this result, so its next write
// replaces a damaged record with a well-formed one.
std::vector<std::string> RecentOpponentIds(const EmbeddedServer& server,
                                           const std::string& userId) {
    std::vector<std::string> ids;
    auto stored = server.ReadStorage(ChatRpcs::RecentOpponentsCollection,
                                     ChatRpcs::RecentOpponentsKey, userId);
    if (!stored)
        return ids;
    const Json value = Json::parse(stored->Value, nullptr, false);
    if (!value.is_object() || !value.contains("userIds") || !value.at("userIds").is_array())
        return ids;
    for (const auto& id : value.at("userIds"))
        if (id.is_string())
            ids.push_back(id.get<std::string>());
    return ids;
}

// Erasing the id before inserting it keeps the list free of duplicates: recording "c" on a, b, c
// gives c, a, b. A new opponent on a full list of 20 makes 21 entries, and the resize drops the
// oldest.
void PutFirst(EmbeddedServer& server, const std::string& userId, const std::string& opponentId) {
    std::vector<std::string> ids = RecentOpponentIds(server, userId);
    ids.erase(std::remove(ids.begin(), ids.end(), opponentId), ids.end());
    ids.insert(ids.begin(), opponentId);
    if (ids.size() > ChatRpcs::MaxRecentOpponents)
        ids.resize(ChatRpcs::MaxRecentOpponents);
    gameserver::WriteStorageObject object;
    object.Collection = ChatRpcs::RecentOpponentsCollection;
    object.Key = ChatRpcs::RecentOpponentsKey;
    object.Value = Answer(Json{{"userIds", ids}});
    object.PermissionRead = gameserver::ReadPermission::NoRead;
    object.PermissionWrite = gameserver::WritePermission::NoWrite;
    server.WriteStorage(userId, object);
}

// Resolves the user name in one member of a seed entry. An absent name and an unknown one fail
// alike, with the file and the member in the message so that the entry can be found.
std::string UserIdOf(const EmbeddedServer& server, const Json& entry, const char* member,
                     const std::filesystem::path& file) {
    const std::optional<std::string> name = TextMember(entry, member);
    std::optional<std::string> id = name ? server.FindUserIdByUsername(*name) : std::nullopt;
    if (!id)
        throw std::runtime_error(file.string() + ": \"" + member + "\" names no known user");
    return *id;
}

}  // namespace

void ChatRpcs::Install(EmbeddedServer& server) {
    const gameserver::embedded::RpcOptions session{RequireSession};
    Register(server, rpcs::PartialSearch,
             [](const RpcContext& context, PartialSearchPayload request) {
                 const std::string& text = request.User;
                 Json ids = Json::array();
                 // One more than shown, as the caller may be among the found.
                 for (const auto& user : context.Server->SearchUsers(text, MaxSearchResults + 1)) {
                     // The search asks for 21 users: if the caller is among them, the other 20
                     // remain; if not, the size check drops the last one.
                     if (user.Id == context.UserId || ids.size() >= MaxSearchResults)
                         continue;
                     ids.push_back(Json{{"id", user.Id}});
                 }
                 return PartialSearchResponse{true, json::Text(Answer(ids))};
             },
             // A member that is absent or of another type counts as not given.
             {RequireSession, {}, gameserver::embedded::PayloadReading::Object});

    Register(
        server, rpcs::GetRecentlyPlayed,
        [](const RpcContext& context) {
            Json players = Json::array();
            for (const auto& id : RecentOpponentIds(*context.Server, context.UserId)) {
                // Only ids are stored, so the name, avatar and online state are those of the
                // moment of the call. An id whose account is gone is left out of the answer but
                // stays in the stored list.
                auto account = context.Server->FindAccount(id);
                if (!account)
                    continue;
                players.push_back(Json{{"id", account->User.Id},
                                       {"username", account->User.Username},
                                       {"avatarUrl", account->User.AvatarUrl},
                                       {"online", account->User.Online}});
            }
            return GetRecentlyPlayedResponse{true, json::Text(Answer(players))};
        },
        session);
}

void ChatRpcs::RecordOpponents(EmbeddedServer& server, const std::string& userId,
                               const std::string& opponentId) {
    // Both accounts are checked before either list is written, so an unknown user on one side
    // leaves the other side's list untouched as well.
    if (userId == opponentId || !server.FindAccount(userId) || !server.FindAccount(opponentId))
        return;
    PutFirst(server, userId, opponentId);
    PutFirst(server, opponentId, userId);
}

void ChatRpcs::LoadSamples(EmbeddedServer& server, const std::filesystem::path& seedFile) {
    std::ifstream in(seedFile);
    if (!in)
        throw std::runtime_error(seedFile.string() + " cannot be opened");
    // Parsing without exceptions turns malformed text into a discarded value, which the object
    // check below rejects with the file's name.
    const Json seed = Json::parse(in, nullptr, false);
    if (!seed.is_object())
        throw std::runtime_error(seedFile.string() + " is not a JSON object");
    const Json chat = seed.value("chat", Json::object());
    // Entries are applied one by one, so an unknown name further down throws with the earlier
    // entries already in place. A friendship without "accepted" counts as accepted.
    for (const auto& entry : chat.value("friendships", Json::array()))
        server.SetFriendship(UserIdOf(server, entry, "userId", seedFile),
                             UserIdOf(server, entry, "friendId", seedFile),
                             entry.value("accepted", true));
    for (const auto& entry : chat.value("messages", Json::array()))
        server.AddDirectMessage(UserIdOf(server, entry, "from", seedFile),
                                UserIdOf(server, entry, "to", seedFile),
                                Answer(Json{{"content", entry.value("text", std::string())}}));
    for (const auto& entry : chat.value("recentOpponents", Json::array())) {
        const std::string userId = UserIdOf(server, entry, "userId", seedFile);
        const Json opponents = entry.value("opponents", Json::array());
        // The list is written latest first: record from its end.
        for (auto it = opponents.rbegin(); it != opponents.rend(); ++it) {
            auto id = it->is_string() ? server.FindUserIdByUsername(it->get<std::string>())
                                      : std::nullopt;
            if (!id)
                throw std::runtime_error(seedFile.string() + ": an opponent names no known user");
            // Writes only this user's list, unlike RecordOpponents; the opponent needs an entry of
            // their own. For x, y, z the calls run z, y, x, which leaves x in front, ahead of
            // whatever the list held before.
            PutFirst(server, userId, *id);
        }
    }
}

}  // namespace gorvane
