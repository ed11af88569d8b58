#pragma once
// The chat service (IChatService): one instance per login, created by the delivery of
// AfterLoginEvent, ended by the logout or a re-authentication.
//
// At creation it joins the shared room "global-room" and, one after the other, a hidden
// direct-message channel with each of the first 10 entries of the player's friend listing;
// after each join it reads the channel after its stored read cursor (UnreadMessages.h), so the
// cursors reach the channels' ends. From then on it keeps every channel message the socket
// delivers, in time order (create time, then message id, both compared ordinally).
//
// Messages arrive on the socket's receive thread and are inserted there under a lock; readers
// get a copy taken under the same lock (FetchMessages), never the live list.
//
// Choosing a friend (ChatChangeChatEvent) joins the conversation with that friend and raises
// StartChatEvent for the conversation window; choosing the friend already open does nothing
// until the window closes (LeaveChatScreen).
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Backend/Chat/IChatService.h"
#include "Platform/GameServer/Client.h"
#include "Platform/GameServer/Socket.h"
#include "Platform/Services/ScopedService.h"

namespace gorvane {

struct AfterLoginEvent;
struct ChatChangeChatEvent;

class ChatSystem : public IChatService,
                   public std::enable_shared_from_this<ChatSystem>,
                   public services::ScopedService<ChatSystem> {
public:
    static constexpr const char* globalRoom = "global-room";
    // Friends whose channels are joined at creation.
    static constexpr int FriendsJoinedAtStart = 10;
    // Messages per page of the unread catch-up.
    static constexpr int CatchUpPageSize = 100;

    // A new instance for the login; the login's service table registers it under IChatService
    // (replacing an earlier one).
    static std::shared_ptr<ChatSystem> Provide(std::shared_ptr<gameserver::ISocket> socket,
                                               std::shared_ptr<gameserver::IClient> client,
                                               std::shared_ptr<gameserver::ISession> session);
    using ScopedService::RegisterAs;

    ChatSystem(std::shared_ptr<gameserver::ISocket> socket,
               std::shared_ptr<gameserver::IClient> client,
               std::shared_ptr<gameserver::ISession> session);
    ChatSystem(const ChatSystem&) = delete;
    ChatSystem& operator=(const ChatSystem&) = delete;

    tasks::Task<std::vector<gameserver::ChannelMessage>> FetchChannelMessages(
        std::string channelId, int batchSize) override;
    tasks::Task<gameserver::ChannelMessageAck> SendMessage(std::string channelId,
                                                           std::string text) override;
    tasks::Task<void> AddFriendsByUserName(std::vector<std::string> userNames) override;
    tasks::Task<void> AddFriendsByID(std::vector<std::string> userIds) override;
    tasks::Task<void> RemoveFriendsByUserName(std::vector<std::string> userNames) override;
    tasks::Task<void> RemoveFriendsByID(std::vector<std::string> userIds) override;
    std::vector<gameserver::ChannelMessage> FetchMessages() const override;
    tasks::Task<std::vector<gameserver::User>> SearchUsersAsync(std::string text) override;
    tasks::Task<std::vector<PlayerDbo>> GetRecentlyPlayedAsync() override;
    void LeaveChatScreen() override { _activeChannel.clear(); }
    void Dispose() override { ScopedService::Dispose(); }
    using ScopeCore::IsDisposed;

    // The friend whose conversation was opened last ("" when none).
    const std::string& ActiveChannel() const { return _activeChannel; }
    const std::string& FriendsCursor() const { return _friendsCursor; }

    // The received messages, shared with the socket's receive thread.
    struct MessageList {
        mutable std::mutex mutex;
        std::vector<gameserver::ChannelMessage> messages;
        // Inserts at the message's sorted place; gives the list's text for the log.
        std::string Add(const gameserver::ChannelMessage& message);
        std::vector<gameserver::ChannelMessage> Copy() const;
    };

protected:
    void OnScopeEnd() override { _friendsCursor.clear(); }

private:
    void Initialize();
    tasks::Task<void> EnterGlobalRoom();
    tasks::Task<void> InitializeFriends();
    tasks::Task<void> GetFriends(int limit);
    tasks::Task<std::vector<gameserver::ChannelMessage>> GetUnreadMessages(std::string channelId,
                                                                           int batchSize);
    void HandleChangeChatEvent(const ChatChangeChatEvent& e);
    tasks::Task<void> SetupChatWindow(std::string friendId, std::string avatarId,
                                      std::string displayName);

    std::shared_ptr<gameserver::ISocket> _socket;
    std::shared_ptr<gameserver::IClient> _client;
    std::shared_ptr<gameserver::ISession> _session;
    std::shared_ptr<MessageList> _messageList;
    std::string _friendsCursor;
    std::string _activeChannel;
};

}  // namespace gorvane
