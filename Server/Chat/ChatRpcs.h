#pragma once
// The chat's and friends' handlers on the embedded game server (descriptors in
// Backend/Rpc/SocialRpcs.h):
//
//   "partialSearchRpc"      (socket) {"user": text} -> {"success", "response": a JSON text of
//                                    [{"id"}]}: the users whose user name or display name holds
//                                    the text (ignoring case), the caller left out, at most
//                                    MaxSearchResults; an empty text finds nobody
//   "getRecentlyPlayedRpc"  (socket) no payload -> {"success", "response": a JSON text of
//                                    [{"id", "username", "avatarUrl", "online"}]}: the players
//                                    the caller met in battles, the latest first
//
// Recent opponents are kept per player in "RecentOpponents" (key "recent",
// {"userIds": [..]}, latest first, at most MaxRecentOpponents), which the player cannot read
// or write. A battle between two players records each as the other's opponent; a computer
// opponent is not a player and is not recorded.
//
// Sample data: the "chat" section of a seed file ({"friendships": [{"userId", "friendId",
// "accepted"}], "messages": [{"from", "to", "text"}], "recentOpponents": [{"userId",
// "opponents": [..]}]}, users by user name) sets friendships, direct-message history and recent
// opponents once the world's accounts are there.
#include <cstddef>
#include <filesystem>
#include <string>

namespace gorvane::gameserver::embedded {
class EmbeddedServer;
}

namespace gorvane {

struct ChatRpcs {
    static constexpr const char* RecentOpponentsCollection = "RecentOpponents";
    static constexpr const char* RecentOpponentsKey = "recent";
    static constexpr std::size_t MaxSearchResults = 20;
    static constexpr std::size_t MaxRecentOpponents = 20;

    static void Install(gameserver::embedded::EmbeddedServer& server);
    // Applies the "chat" section of a seed file (none: nothing). Throws std::runtime_error
    // naming the file when it cannot be read or names an unknown user.
    static void LoadSamples(gameserver::embedded::EmbeddedServer& server,
                            const std::filesystem::path& seedFile);
    // Records two players as each other's latest opponent (no-op for the same or an unknown user).
    static void RecordOpponents(gameserver::embedded::EmbeddedServer& server,
                                const std::string& userId, const std::string& opponentId);
};

}  // namespace gorvane
