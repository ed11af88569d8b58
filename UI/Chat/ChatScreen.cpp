#include "UI/Chat/ChatScreen.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "Audio/ButtonAudioPlayer.h"
#include "Backend/Chat/IChatService.h"
#include "Backend/Chat/UnreadMessages.h"
#include "Backend/Events/ChatEvents.h"
#include "Backend/Services/IAuthenticationService.h"
#include "Gameplay/MonsterPersistence/IMonsterPersistence.h"
#include "Platform/GameServer/Client.h"
#include "Platform/GameServer/Exceptions.h"
#include "Platform/GameServer/Socket.h"
#include "Platform/Json/Json.h"
#include "Platform/Log/Log.h"
#include "Platform/Services/ServiceLocator.h"
#include "Platform/Tasks/Scheduler.h"
#include "Platform/Text/Collation.h"
#include "UI/Chat/ChatFriend.h"
#include "UI/Chat/ChatWindow.h"
#include "UI/MonsterOverview/NavigationWidgets.h"
#include "core/UI/FinishedLoadingEvent.h"

namespace gorvane {

bool ChatScreen::SortsBefore(const gameserver::Friend& a, const gameserver::Friend& b) {
    if (a.User.Online != b.User.Online)
        return a.User.Online;
    return text::CompareCollated(a.User.Username, b.User.Username) < 0;
}

std::shared_ptr<ChatFriend> ChatScreen::Row(const std::string& userId) const {
    auto found = _openChats.find(userId);
    return found == _openChats.end() ? nullptr : found->second;
}

// ---- set-up -------------------------------------------------------------------------------

void ChatScreen::Setup() {
    UIScreen::Setup();
    log::Info("Chat Setup");
    SetupAsync().Forget();
}

tasks::Task<void> ChatScreen::SetupAsync() {
    _eventBus = services::EventBus::Current();
    _chatService = services::GetService<IChatService>();
    _monsterPersistence = services::GetService<IMonsterPersistence>();
    _authentication = services::GetService<IAuthenticationService>();
    if (!_eventBus || !_chatService || !_monsterPersistence || !_authentication)
        co_return;
    _busGeneration = _eventBus->Generation();
    _client = _authentication->FetchUserClient();
    _session = _authentication->FetchUserSession();
    _socket = _authentication->FetchUserSocket();
    if (!_client || !_session || !_socket)
        co_return;

    try {
        tasks::Task<void> friends = FetchUserFriends();
        co_await friends;
    } catch (const std::exception& e) {
        // Without the list nothing else of the screen can work; its buttons home still do.
        log::Error("ChatScreen: the friend list could not be read: {}", e.what());
    }
    if (Ended())
        co_return;

    _eventHandles.Listen<AddFriendToChannelsEvent>(*this,
                                                   &ChatScreen::HandleAddFriendToChannelsEvent);
    _eventHandles.Listen<AddFriendEvent>(*this, &ChatScreen::HandleAddFriendEvent);
    _eventHandles.Listen<ChatChangeChatEvent>(*this, &ChatScreen::HandleChatChangeChatEvent);
    _eventHandles.Listen<RefuseFriendRequestEvent>(*this, &ChatScreen::HandleRefuseEvent);

    // Receive thread: each notice goes to the main thread, where the rows live.
    std::weak_ptr<ChatScreen> weak = std::static_pointer_cast<ChatScreen>(shared_from_this());
    tasks::SchedulerHandle main = tasks::Scheduler::InstalledHandle();
    _presenceListener = _socket->ReceivedStatusPresence().Add(
        [weak, main](const gameserver::StatusPresenceEvent& e) {
            main.Post([weak, e] {
                if (auto self = weak.lock(); self && !self->Ended())
                    self->HandleReceivedStatusPresence(e);
            });
        });
    _notificationListener = _socket->ReceivedNotification().Add(
        [weak, main](const gameserver::Notification& notification) {
            main.Post([weak, notification] {
                if (auto self = weak.lock(); self && !self->Ended())
                    self->HandleReceivedNotification(notification);
            });
        });
    _messageListener = _socket->ReceivedChannelMessage().Add(
        [weak, main](const gameserver::ChannelMessage& message) {
            main.Post([weak, message] {
                if (auto self = weak.lock(); self && !self->Ended())
                    self->HandleReceivedChannelMessage(message);
            });
        });

    for (const auto& button : {_homeButton, _backButton}) {
        if (!button)
            continue;
        button->Setup();
        button->OnChangeScene.Add([weak] {
            if (auto self = weak.lock(); self && !self->Ended())
                self->CloseSelf();
        });
    }
    if (_addFriendButton)
        AddButtonSounds::SetupButtonAudio(_addFriendButton, UIAudioNames::CommonButtonClick,
                                          [weak] {
                                              if (auto self = weak.lock(); self && !self->Ended())
                                                  self->OpenAddFriendWindow();
                                          });
    if (_requestButton)
        AddButtonSounds::SetupButtonAudio(_requestButton, UIAudioNames::CommonButtonClick, [weak] {
            if (auto self = weak.lock(); self && !self->Ended())
                self->OpenRequestFriendWindow();
        });

    SetRequestCounter(_requests->size());
    if (_requestWindow)
        _requestWindow->Setup(_requests);

    tasks::Task<std::vector<PlayerDbo>> recent = _chatService->GetRecentlyPlayedAsync();
    _players = co_await recent;
    if (Ended())
        co_return;
    if (_recentlyPlayedWithTemplate)
        _recentlyPlayedWithTemplate->Setup(_players, _friends);

    try {
        std::shared_ptr<IMonsterPersistence> roster = _monsterPersistence;
        tasks::Task<IMonsterPersistence::MonsterList> spawn =
            roster->SpawnTheMonsters(_noMonsters, {}, {}, {});
        co_await spawn;
    } catch (const std::exception& e) {
        log::Warning("ChatScreen: the monsters could not be cleared: {}", e.what());
    }
    if (Ended())
        co_return;
    GetUnreadMessages();
}

void ChatScreen::Open() {
    UIScreen::Open();
    services::Raise(FinishedLoadingEvent(true, ScreensRecorded::none, 0));
}

void ChatScreen::Dispose() {
    UIScreen::Dispose();
    _disposed = true;
    _eventHandles.RemoveAll();
    if (_socket) {
        _socket->ReceivedStatusPresence().Remove(_presenceListener);
        _socket->ReceivedNotification().Remove(_notificationListener);
        _socket->ReceivedChannelMessage().Remove(_messageListener);
    }
    if (_requestWindow)
        _requestWindow->Dispose();
    if (_recentlyPlayedWithTemplate)
        _recentlyPlayedWithTemplate->Dispose();
}

void ChatScreen::OpenAddFriendWindow() {
    if (_addFriendWindow)
        _addFriendWindow->SetActive(true);
}

void ChatScreen::OpenRequestFriendWindow() {
    if (_requestFriendWindow)
        _requestFriendWindow->SetActive(true);
}

// ---- the friend list ----------------------------------------------------------------------

tasks::Task<void> ChatScreen::FetchUserFriends() {
    std::shared_ptr<gameserver::IClient> client = _client;
    tasks::Task<gameserver::FriendList> listing =
        client->ListFriendsAsync(_session, std::nullopt, FriendsLimit, std::string());
    gameserver::FriendList list = co_await listing;
    std::vector<std::string> ids;
    for (const auto& entry : list.Friends)
        ids.push_back(entry.User.Id);
    if (!ids.empty()) {
        std::shared_ptr<gameserver::ISocket> socket = _socket;
        tasks::Task<gameserver::Status> follow = socket->FollowUsersAsync(std::move(ids));
        co_await follow;
    }
    if (Ended())
        co_return;
    _friends->clear();
    std::stable_sort(list.Friends.begin(), list.Friends.end(), &ChatScreen::SortsBefore);
    for (const auto& entry : list.Friends) {
        if (entry.State == gameserver::FriendState::InviteReceived)
            _requests->push_back(std::make_shared<gameserver::User>(entry.User));
        if (entry.State != gameserver::FriendState::Friend)
            continue;
        log::Info("FetchUserFriends, {}", entry.User.Username);
        auto row = CreateRow(entry.User);
        if (!row)
            continue;
        _friends->push_back(std::make_shared<gameserver::User>(entry.User));
        _openChats[entry.User.Id] = row;
        _orderedFriends.push_back(row);
    }
}

std::shared_ptr<ChatFriend> ChatScreen::CreateRow(const gameserver::User& user) {
    if (!_listContent || !_friendTemplate.IsValid())
        return nullptr;
    auto object = engine::Instantiate(_friendTemplate, _listContent.get());
    object->SetName("Friend" + std::to_string(++_rowsMade));
    auto row = object->GetComponent<ChatFriend>();
    if (!row) {
        engine::GameObject::Destroy(object);
        return nullptr;
    }
    row->Setup(user.Id, user.Username, user.Online, user.AvatarUrl, user.DisplayName);
    return row;
}

std::size_t ChatScreen::SortedPlace(const std::string& userName, bool online) const {
    std::size_t onlineRows = 0;
    for (std::size_t i = 0; i < _orderedFriends.size(); ++i) {
        const auto& row = _orderedFriends[i];
        onlineRows += row->FriendStatus ? 1 : 0;
        if (row->FriendStatus == online && text::CompareCollated(row->FriendName, userName) > 0)
            return i;
    }
    return online ? onlineRows : _orderedFriends.size();
}

void ChatScreen::RemoveFromOrder(const std::shared_ptr<ChatFriend>& row) {
    _orderedFriends.erase(std::remove(_orderedFriends.begin(), _orderedFriends.end(), row),
                          _orderedFriends.end());
}

void ChatScreen::Place(const std::shared_ptr<ChatFriend>& row) {
    RemoveFromOrder(row);
    const std::size_t index = SortedPlace(row->FriendName, row->FriendStatus);
    row->gameObject()->SetSiblingIndex(static_cast<int>(index));
    _orderedFriends.insert(_orderedFriends.begin() + static_cast<std::ptrdiff_t>(index), row);
}

void ChatScreen::HandleReceivedStatusPresence(const gameserver::StatusPresenceEvent& e) {
    for (const auto& [presences, online] : {std::pair{&e.Joins, true}, {&e.Leaves, false}}) {
        for (const auto& presence : *presences) {
            auto row = Row(presence.UserId);
            if (!row)
                continue;
            RemoveFromOrder(row);
            row->UpdateStatus(online);
            Place(row);
        }
    }
}

// ---- unread counts ------------------------------------------------------------------------

void ChatScreen::GetUnreadMessages() {
    for (const auto& user : *_friends)
        if (user)
            AddNotificationCounter(user->Id).Forget();
}

tasks::Task<void> ChatScreen::AddNotificationCounter(std::string friendId) {
    const std::string channelId = chat::DirectChannelId(friendId, _session->UserId());
    auto read = std::make_shared<std::vector<gameserver::ChannelMessage>>();
    try {
        tasks::Task<std::vector<gameserver::ChannelMessage>> reading = chat::ReadAfterStoredCursor(
            _client, _session, channelId, UnreadPageSize, channelId + UnreadCursorSuffix, read);
        co_await reading;
    } catch (const gameserver::ApiResponseException& e) {
        // The pages read so far still count; the cursor stays where it was.
        log::Warning("ChatScreen: a page of {} was refused: {}", channelId, e.what());
    } catch (const std::exception& e) {
        log::Warning("ChatScreen: the unread messages of {} were not read: {}", channelId,
                     e.what());
        co_return;
    }
    if (Ended())
        co_return;
    for (const auto& message : *read)
        if (auto row = Row(message.SenderId); row && message.SenderId == friendId)
            row->AddUnreadMessage();
}

void ChatScreen::HandleReceivedChannelMessage(const gameserver::ChannelMessage& message) {
    auto row = Row(message.SenderId);
    if (!row || message.SenderId == _activeChannel)
        return;
    // Only the friend's direct channel counts (not the shared room).
    if (message.ChannelId != chat::DirectChannelId(message.SenderId, _session->UserId()))
        return;
    row->AddUnreadMessage();
}

// ---- requests and new friends -------------------------------------------------------------

void ChatScreen::SetRequestCounter(std::size_t counter) {
    if (!_requestCounter)
        return;
    _requestCounter->SetText(std::to_string(counter));
    if (auto* badge = _requestCounter->gameObject()->parent())
        badge->SetActive(counter > 0);
}

void ChatScreen::RemoveRequests(const std::string& userId) {
    _requests->erase(std::remove_if(_requests->begin(), _requests->end(),
                                    [&](const auto& user) { return user && user->Id == userId; }),
                     _requests->end());
}

void ChatScreen::HandleAddFriendToChannelsEvent(const AddFriendToChannelsEvent& e) {
    if (!e.User)
        return;
    std::shared_ptr<gameserver::ISocket> socket = _socket;
    socket->FollowUsersAsync({e.User->Id}).Forget();
    RemoveRequests(e.User->Id);
    if (!Row(e.User->Id)) {
        if (auto row = CreateRow(*e.User)) {
            Place(row);
            _openChats[e.User->Id] = row;
            _friends->push_back(e.User);
        }
    }
    SetRequestCounter(_requests->size());
}

void ChatScreen::HandleAddFriendEvent(const AddFriendEvent& e) {
    const std::string userId = e.UserId.Str();
    std::shared_ptr<gameserver::User> answered;
    for (const auto& user : *_requests) {
        if (!user || user->Id != userId)
            continue;
        answered = user;
        if (!Row(userId)) {
            if (auto row = CreateRow(*user)) {
                Place(row);
                _friends->push_back(user);
                _openChats[userId] = row;
            }
        }
    }
    _chatService->AddFriendsByID({userId}).Forget();
    std::shared_ptr<gameserver::ISocket> socket = _socket;
    socket->FollowUsersAsync({userId}).Forget();
    if (answered) {
        RemoveRequests(userId);
        if (_requestWindow)
            _requestWindow->DeactivateCard(*answered);
        SetRequestCounter(_requests->size());
    }
}

void ChatScreen::HandleRefuseEvent(const RefuseFriendRequestEvent& e) {
    if (e.User)
        RemoveRequests(e.User->Id);
    SetRequestCounter(_requests->size());
}

void ChatScreen::HandleChatChangeChatEvent(const ChatChangeChatEvent& e) {
    if (e.ChatId.Str() == _activeChannel)
        return;
    if (auto previous = Row(_activeChannel))
        previous->SelectionHighlight(false);
    _activeChannel = e.ChatId.Str();
    if (auto row = Row(_activeChannel))
        row->SelectionHighlight(true);
}

void ChatScreen::HandleReceivedNotification(const gameserver::Notification& notification) {
    if (notification.Code == gameserver::kNotificationFriendAccepted)
        CreateChannelCard(notification).Forget();
    else if (notification.Code == gameserver::kNotificationFriendRequest)
        AddReceivedRequest(notification).Forget();
}

tasks::Task<std::optional<std::vector<gameserver::User>>> ChatScreen::SenderOf(
    gameserver::Notification notification, const char* what) {
    std::shared_ptr<gameserver::IClient> client = _client;
    try {
        tasks::Task<std::vector<gameserver::User>> lookup =
            client->GetUsersAsync(_session, {notification.SenderId});
        co_return co_await lookup;
    } catch (const std::exception& e) {
        log::Warning("ChatScreen: {} could not be read: {}", what, e.what());
    }
    co_return std::nullopt;
}

tasks::Task<void> ChatScreen::CreateChannelCard(gameserver::Notification notification) {
    tasks::Task<std::optional<std::vector<gameserver::User>>> lookup =
        SenderOf(notification, "the new friend");
    std::optional<std::vector<gameserver::User>> sender = co_await lookup;
    if (!sender)
        co_return;
    std::vector<gameserver::User> users = std::move(*sender);
    auto found = std::find_if(users.begin(), users.end(),
                              [&](const auto& user) { return user.Id == notification.SenderId; });
    if (found == users.end() || Ended())
        co_return;
    gameserver::User user = *found;
    try {
        std::shared_ptr<gameserver::ISocket> socket = _socket;
        tasks::Task<gameserver::Status> follow = socket->FollowUsersAsync({user.Id});
        co_await follow;
    } catch (const std::exception& e) {
        log::Warning("ChatScreen: the new friend's presence is not followed: {}", e.what());
    }
    if (Ended() || Row(user.Id))
        co_return;
    if (auto row = CreateRow(user)) {
        Place(row);
        _friends->push_back(std::make_shared<gameserver::User>(user));
        _openChats[user.Id] = row;
    }
}

tasks::Task<void> ChatScreen::AddReceivedRequest(gameserver::Notification notification) {
    tasks::Task<std::optional<std::vector<gameserver::User>>> lookup =
        SenderOf(notification, "the requester");
    std::optional<std::vector<gameserver::User>> sender = co_await lookup;
    if (!sender)
        co_return;
    const std::vector<gameserver::User> users = std::move(*sender);
    if (users.empty() || Ended())
        co_return;
    const std::string id = users.front().Id;
    // A request sent again is listed once.
    const bool known = std::any_of(_requests->begin(), _requests->end(),
                                   [&](const auto& user) { return user && user->Id == id; });
    if (!known)
        _requests->push_back(std::make_shared<gameserver::User>(users.front()));
    SetRequestCounter(_requests->size());
}

}  // namespace gorvane
