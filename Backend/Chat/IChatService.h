#pragma once
// The chat service of one login: the shared room and the friends' direct-message channels, the
// messages the socket delivered, sending, and the friendship requests.
#include <string>
#include <vector>

#include "Backend/Dbos/PlayerDbo.h"
#include "Platform/GameServer/Records.h"
#include "Platform/Tasks/Task.h"

namespace gorvane {

class IChatService {
public:
    virtual ~IChatService() = default;

    // The channel's first `batchSize` messages, oldest first (no cursor).
    virtual tasks::Task<std::vector<gameserver::ChannelMessage>> FetchChannelMessages(
        std::string channelId, int batchSize) = 0;
    // Writes {"content": text} to the channel; the acknowledgement as the server gave it.
    virtual tasks::Task<gameserver::ChannelMessageAck> SendMessage(std::string channelId,
                                                                   std::string text) = 0;
    // Friend requests (or acceptances of the users' requests), by user name or by id.
    virtual tasks::Task<void> AddFriendsByUserName(std::vector<std::string> userNames) = 0;
    virtual tasks::Task<void> AddFriendsByID(std::vector<std::string> userIds) = 0;
    // Removes friends (or refuses or withdraws requests), by user name or by id.
    virtual tasks::Task<void> RemoveFriendsByUserName(std::vector<std::string> userNames) = 0;
    virtual tasks::Task<void> RemoveFriendsByID(std::vector<std::string> userIds) = 0;
    // A copy of the messages received since the service started, in time order (taken under the
    // lock the socket's receive thread inserts under; never the live list).
    virtual std::vector<gameserver::ChannelMessage> FetchMessages() const = 0;
    // "partialSearchRpc": the users whose user name or display name holds `text`, as the server
    // lists them. Fails when there is no connection, no answer or an answer that does not read.
    virtual tasks::Task<std::vector<gameserver::User>> SearchUsersAsync(std::string text) = 0;
    // "getRecentlyPlayedRpc": the players met in battles, latest first; none (logged) when the
    // call fails or its answer does not read.
    virtual tasks::Task<std::vector<PlayerDbo>> GetRecentlyPlayedAsync() = 0;
    // The conversation window closed: the same friend may be opened again.
    virtual void LeaveChatScreen() = 0;
    // Ends the instance: its socket handler, listeners and locator entry.
    virtual void Dispose() = 0;
};

}  // namespace gorvane
