#pragma once
// The chat screen's panels for finding users and answering friend requests:
// - ChatAddFriendContainer: up to eight ChatAddFriendCard cards with the players recently met in
//   battle, or the users a search found; each card sends a friend request;
// - ChatSearchFriendWindow: the user search field (IChatService::SearchUsersAsync);
// - ChatAddFriendWindow: the add-friend panel (a close button around a search field);
// - ChatRequestWindow: up to eight RequestFriendCard cards, one per received request, each with
//   accept and refuse; it takes requests that arrive while it is open (notification -2) and
//   filters its cards by any user search.
// They speak to the chat screen through the event bus (AddFriendEvent,
// AddFriendToChannelsEvent, RefuseFriendRequestEvent, ChatSearchUsersEvent,
// ResetActiveScreenEvent) and send friendship changes through IChatService.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Backend/Dbos/PlayerDbo.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/GameServer/Fwd.h"
#include "Platform/GameServer/Records.h"
#include "Platform/Services/EventBus.h"
#include "Platform/Tasks/Task.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/InputField.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Selectable.h"
#include "UI/Core/UIScreen.h"

namespace gorvane {

class IAuthenticationService;
class IChatService;
struct AddFriendToChannelsEvent;
struct ChatSearchUsersEvent;
struct RefuseFriendRequestEvent;

using UserList = std::vector<std::shared_ptr<gameserver::User>>;

// Loads avatar `avatarId` into `image` unless the image is gone by then; a failed load is logged.
tasks::Task<void> LoadAvatarInto(std::weak_ptr<ui::Image> image, std::string avatarId);

class ChatAddFriendCard : public engine::Component {
public:
    // Editor data.
    std::shared_ptr<ui::Button> _addButton;
    std::shared_ptr<ui::Label> _nameText;
    std::shared_ptr<ui::Label> _statusText;
    std::shared_ptr<ui::Image> _avatarImage;
    std::shared_ptr<ui::CanvasGroup> _canvasGroup;

    tasks::Task<void> Setup(PlayerDbo playerDbo);
    void AddFriend();
    void AlreadyFriend(bool isFriend);
    void Dispose();
    const std::string& UserId() const { return _userId; }

protected:
    void Awake() override;

private:
    services::EventBus* _eventBus = nullptr;
    std::string _userId;
};

class ChatAddFriendContainer : public engine::Component {
public:
    static constexpr std::size_t CardsLimit = 8;

    // Editor data.
    engine::Prefab _cardTemplate;  // carries a ChatAddFriendCard
    std::shared_ptr<engine::GameObject> _content;
    std::shared_ptr<engine::GameObject> _placeholder;

    void Setup(std::vector<PlayerDbo> players, std::shared_ptr<UserList> friends);
    void Dispose();
    // The recent opponents again (the panel became active, or a search was reset).
    void LastOpponents();
    void HandleSearch(const ChatSearchUsersEvent& e);

    const std::vector<PlayerDbo>& Players() const { return _players; }
    const std::vector<std::shared_ptr<ChatAddFriendCard>>& Cards() const { return _cardInstances; }

protected:
    void OnEnable() override;

private:
    void Show(std::size_t index, const PlayerDbo& player);
    bool IsFriend(const std::string& userName) const;

    std::vector<PlayerDbo> _players;
    services::EventBus* _eventBus = nullptr;
    std::vector<std::shared_ptr<ChatAddFriendCard>> _cardInstances;
    std::shared_ptr<UserList> _friends;
    bool _setUp = false;
};

class ChatSearchFriendWindow : public engine::Component {
public:
    // Editor data.
    std::shared_ptr<ui::InputField> _userNameInput;
    std::shared_ptr<ui::Button> _addFriendButton;  // the search button

    void Setup();
    tasks::Task<void> SearchUsers();
    // The users whose names match `username`, as the server found them.

private:
    std::shared_ptr<IChatService> _chatService;
    std::shared_ptr<gameserver::IClient> _client;
    std::shared_ptr<gameserver::ISession> _session;
    std::shared_ptr<gameserver::ISocket> _socket;
    services::EventBus* _eventBus = nullptr;
    std::shared_ptr<IAuthenticationService> _authentication;
};

class ChatAddFriendWindow : public UIScreen {
public:
    // Editor data.
    std::shared_ptr<ui::Button> _closeButton;
    std::shared_ptr<ChatSearchFriendWindow> _searchWindow;

    void Setup() override;
    void CloseSelf() override;

protected:
    void Start() override { Setup(); }
};

class RequestFriendCard : public engine::Component {
public:
    // Editor data.
    std::shared_ptr<ui::Button> _acceptButton;
    std::shared_ptr<ui::Button> _refuseButton;
    std::shared_ptr<ui::Image> _avatarImage;
    std::shared_ptr<ui::Label> _nameText;
    std::shared_ptr<ui::Label> _statusText;

    std::string Username;

    void Setup(std::shared_ptr<gameserver::User> user);
    void AcceptRequest();
    void RefuseRequest();
    const std::shared_ptr<gameserver::User>& User() const { return _user; }

protected:
    void Awake() override;

private:
    std::shared_ptr<IChatService> _chatService;
    services::EventBus* _eventBus = nullptr;
    std::shared_ptr<gameserver::User> _user;
    std::string _status;
};

class ChatRequestWindow : public engine::Component {
public:
    static constexpr std::size_t MaxRequests = 8;

    // Editor data.
    engine::Prefab _cardTemplate;  // carries a RequestFriendCard
    std::shared_ptr<engine::GameObject> _container;
    std::shared_ptr<engine::GameObject> _placeholder;

    // `users` is the chat screen's list of received requests (shared, not copied).
    void Setup(std::shared_ptr<UserList> users);
    void Dispose();
    void DeactivateCard(const gameserver::User& user);
    void TurnRequestsVisible();
    void HandleFilter(const ChatSearchUsersEvent& e);

    const std::map<std::string, std::shared_ptr<RequestFriendCard>>& ActiveRequests() const {
        return _activeRequests;
    }

protected:
    void OnEnable() override;

private:
    void HandleAnswered(const std::shared_ptr<gameserver::User>& user);
    void HandleReceivedNotification(const gameserver::Notification& notification);
    tasks::Task<void> ShowLiveRequest(std::string userName);

    services::EventBus* _eventBus = nullptr;
    std::shared_ptr<IAuthenticationService> _authentication;
    std::shared_ptr<gameserver::ISocket> _socket;
    std::shared_ptr<gameserver::IClient> _client;
    std::shared_ptr<gameserver::ISession> _session;
    std::shared_ptr<UserList> _users;
    std::vector<std::shared_ptr<RequestFriendCard>> _requestTemplates;
    std::map<std::string, std::shared_ptr<RequestFriendCard>> _activeRequests;
    std::uint64_t _notificationListener = 0;
    bool _setUp = false;
};

}  // namespace gorvane
