#pragma once
// Reading a channel after the read cursor stored for it in the device preferences: pages of
// `batchSize` messages, oldest first, one after the other, until a page comes back shorter than
// `batchSize` (an empty one included); k full pages therefore take k + 1 requests. Only then is
// the last page's cacheable cursor stored under `cursorKey`, so a reading that fails stores
// nothing. Logs "Got {0} messages." per page, "Attempting to get more messages." before each
// further page and "Finished getting a total of {0} messages." at the end.
#include <memory>
#include <string>
#include <vector>

#include "Platform/GameServer/Client.h"
#include "Platform/GameServer/Records.h"
#include "Platform/Tasks/Task.h"

namespace gorvane::chat {

// The preference key of a channel's read cursor as the chat service keeps it.
std::string CursorKey(const std::string& channelId);

// Every message read; the messages of the pages read so far are also appended to `sink` (when
// given) as they arrive, so a caller keeps them when a later page fails.
tasks::Task<std::vector<gameserver::ChannelMessage>> ReadAfterStoredCursor(
    std::shared_ptr<gameserver::IClient> client, std::shared_ptr<gameserver::ISession> session,
    std::string channelId, int batchSize, std::string cursorKey,
    std::shared_ptr<std::vector<gameserver::ChannelMessage>> sink = nullptr);

// The direct-message channel id of two users as the server builds it: "4." + the smaller id +
// "." + the other + "." (ordinal order, as the server compares them).
std::string DirectChannelId(const std::string& userId, const std::string& otherUserId);

}  // namespace gorvane::chat
