/*
 * Reads a channel page by page from a cursor kept in the device preferences, and builds the
 * preference keys and direct-channel ids that go with it.
 */
#include "Backend/Chat/UnreadMessages.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "Platform/Log/Log.h"
#include "Platform/Prefs/Preferences.h"

namespace gorvane::chat {

std::string CursorKey(const std::string& channelId) {
    return channelId + "_cursor";
}

tasks::Task<std::vector<gameserver::ChannelMessage>> ReadAfterStoredCursor(
    std::shared_ptr<gameserver::IClient> client, std::shared_ptr<gameserver::ISession> session,
    std::string channelId, int batchSize, std::string cursorKey,
    std::shared_ptr<std::vector<gameserver::ChannelMessage>> sink) {
    // With a size of 0 an empty page would count as full, and the loop would not end.
    if (batchSize < 1)
        throw std::invalid_argument("A page holds at least one message");
    std::string cursor = prefs::Preferences::Instance()->GetString(cursorKey);
    std::vector<gameserver::ChannelMessage> result;
    while (true) {
        tasks::Task<gameserver::ChannelMessageList> listing =
            client->ListChannelMessagesAsync(session, channelId, batchSize, true, cursor);
        gameserver::ChannelMessageList page = co_await listing;
        // Copied before the move below empties the page's messages.
        if (sink)
            sink->insert(sink->end(), page.Messages.begin(), page.Messages.end());
        result.insert(result.end(), std::make_move_iterator(page.Messages.begin()),
                      std::make_move_iterator(page.Messages.end()));
        cursor = page.CacheableCursor;
        const int count = static_cast<int>(page.Messages.size());
        log::Info("Got {} messages.", count);
        // With batchSize 100, pages of 100, 100 and 30 take three requests, store the third page's
        // cursor and return 230 messages.
        if (count != batchSize) {
            prefs::Preferences::Instance()->SetString(cursorKey, cursor);
            log::Info("Finished getting a total of {} messages.", result.size());
            co_return result;
        }
        log::Info("Attempting to get more messages.");
    }
}

std::string DirectChannelId(const std::string& userId, const std::string& otherUserId) {
    // std::minmax returns references to the two parameters, which outlive them here. Ids "b" and
    // "a" give "4.a.b." in either argument order.
    const auto [first, second] = std::minmax(userId, otherUserId);
    return "4." + first + "." + second + ".";
}

}  // namespace gorvane::chat
