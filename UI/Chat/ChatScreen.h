#pragma once
// The social hub the home screen opens: the player's friends as rows (online first, each block
// in the device language's name order) with their online state and unread direct messages, the
// received friend requests with a counter badge, the add-friend and request panels and the
// conversation window. Rows, order and counters follow the socket's presence changes, friend
// notifications (-3 accepted, -2 received) and channel messages while the screen is open.
//
// Unread counts read each friend's direct channel after the screen's own stored read cursor
// (preference "<channel id>_unread_cursor"): the messages the chat service reads at sign-in
// still count here. Live messages count only when they come on that friend's direct channel.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Backend/Dbos/MonsterDbo.h"
#include "Backend/Dbos/PlayerDbo.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/GameServer/Fwd.h"
#include "Platform/GameServer/Records.h"
#include "Platform/Services/EventBus.h"
#include "Platform/Tasks/Task.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Selectable.h"
#include "UI/Core/UIScreen.h"
#include "UI/Friends/FriendPanels.h"
#include "core/UI/ScreenData.h"

namespace gorvane {

class BackToHomeButton;
class ChatFriend;
class ChatWindow;
class IAuthenticationService;
class IChatService;
class IMonsterPersistence;
struct AddFriendEvent;
struct ChatChangeChatEvent;

class ChatScreen : public UIScreen {
public:
    static constexpr int FriendsLimit = 100;
    static constexpr int UnreadPageSize = 100;
    static constexpr const char* UnreadCursorSuffix = "_unread_cursor";

    // Editor data.
    std::shared_ptr<BackToHomeButton> _homeButton;
    std::shared_ptr<BackToHomeButton> _backButton;
    std::shared_ptr<ui::Button> _addFriendButton;
    std::shared_ptr<engine::GameObject> _addFriendWindow;
    std::shared_ptr<ui::Button> _requestButton;
    std::shared_ptr<engine::GameObject> _requestFriendWindow;
    engine::Prefab _friendTemplate;  // carries a ChatFriend
    std::shared_ptr<engine::GameObject> _listContent;
    std::shared_ptr<ChatAddFriendContainer> _recentlyPlayedWithTemplate;
    std::shared_ptr<ChatRequestWindow> _requestWindow;
    std::shared_ptr<ui::Label> _requestCounter;  // its parent object is the badge
    std::shared_ptr<ChatWindow> _chatWindow;

    void Setup() override;
    void Dispose() override;
    void Open() override;
    void OpenAddFriendWindow();
    void OpenRequestFriendWindow();

    // Rows in display order, and the lists behind them.
    const std::vector<std::shared_ptr<ChatFriend>>& OrderedFriends() const {
        return _orderedFriends;
    }
    const UserList& Friends() const { return *_friends; }
    const UserList& Requests() const { return *_requests; }
    const std::string& ActiveChannel() const { return _activeChannel; }
    std::shared_ptr<ChatFriend> Row(const std::string& userId) const;

    // The order of the friend list: online first, then by user name in the device language's
    // order (ordinal when no collator is there).
    static bool SortsBefore(const gameserver::Friend& a, const gameserver::Friend& b);

private:
    tasks::Task<void> SetupAsync();
    tasks::Task<void> FetchUserFriends();
    void GetUnreadMessages();
    tasks::Task<void> AddNotificationCounter(std::string friendId);
    tasks::Task<void> CreateChannelCard(gameserver::Notification notification);
    tasks::Task<void> AddReceivedRequest(gameserver::Notification notification);
    // The server's user records of a notification's sender; none (logged) when the look-up failed.
    tasks::Task<std::optional<std::vector<gameserver::User>>> SenderOf(
        gameserver::Notification notification, const char* what);
    void SetRequestCounter(std::size_t counter);
    std::shared_ptr<ChatFriend> CreateRow(const gameserver::User& user);
    std::size_t SortedPlace(const std::string& userName, bool online) const;
    void Place(const std::shared_ptr<ChatFriend>& row);
    void RemoveFromOrder(const std::shared_ptr<ChatFriend>& row);
    void RemoveRequests(const std::string& userId);

    void HandleAddFriendToChannelsEvent(const AddFriendToChannelsEvent& e);
    void HandleAddFriendEvent(const AddFriendEvent& e);
    void HandleChatChangeChatEvent(const ChatChangeChatEvent& e);
    void HandleRefuseEvent(const RefuseFriendRequestEvent& e);
    void HandleReceivedStatusPresence(const gameserver::StatusPresenceEvent& e);
    void HandleReceivedNotification(const gameserver::Notification& notification);
    void HandleReceivedChannelMessage(const gameserver::ChannelMessage& message);
    bool Ended() const { return _disposed || IsDestroyed(); }

    services::EventBus* _eventBus = nullptr;
    std::uint64_t _busGeneration = 0;
    std::shared_ptr<IChatService> _chatService;
    std::shared_ptr<gameserver::IClient> _client;
    std::shared_ptr<gameserver::ISession> _session;
    std::shared_ptr<gameserver::ISocket> _socket;
    std::shared_ptr<IAuthenticationService> _authentication;
    std::shared_ptr<IMonsterPersistence> _monsterPersistence;
    std::vector<PlayerDbo> _players;
    std::shared_ptr<UserList> _friends = std::make_shared<UserList>();
    std::shared_ptr<UserList> _requests = std::make_shared<UserList>();
    services::ListenerSet _eventHandles;
    std::vector<std::shared_ptr<ChatFriend>> _orderedFriends;
    std::map<std::string, std::shared_ptr<ChatFriend>> _openChats;
    std::string _activeChannel;
    std::vector<MonsterDbo> _noMonsters;
    std::uint64_t _presenceListener = 0;
    std::uint64_t _notificationListener = 0;
    std::uint64_t _messageListener = 0;
    int _rowsMade = 0;
    bool _disposed = false;
};

}  // namespace gorvane
