/*
 * Runs the friend panels: players offered as friends, a user search and the list of incoming
 * friend requests. The search and the lists talk over the event bus. A search publishes its
 * result, which fills the add-friend cards and filters the request cards; a reset event brings
 * both lists back. Answering a request card raises an event that makes the list forget it, which
 * frees the card for a request arriving live on the socket. Both lists refill a fixed set of cards
 * built in Setup, and being enabled before Setup has no effect on them.
 */
#include "UI/Friends/FriendPanels.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <utility>

#include "Audio/ButtonAudioPlayer.h"
#include "Backend/Chat/IChatService.h"
#include "Backend/Events/ChatEvents.h"
#include "Backend/Events/PopoverEvents.h"
#include "Backend/Services/IAuthenticationService.h"
#include "Platform/GameServer/Client.h"
#include "Platform/GameServer/Socket.h"
#include "Platform/Json/Document.h"
#include "Platform/Json/Json.h"
#include "Platform/Log/Log.h"
#include "Platform/Services/ServiceLocator.h"
#include "Platform/Tasks/Scheduler.h"
#include "UI/Home/AvatarLoader.h"

namespace gorvane {

namespace {

void SetShown(const std::shared_ptr<engine::GameObject>& object, bool shown) {
    if (object)
        object->SetActive(shown);
}

void SetText(const std::shared_ptr<ui::Label>& label, const std::string& text) {
    if (!label)
        return;
    label->SetRichText(false);  // user names are shown as written
    label->SetText(text);
}

PlayerDbo PlayerOf(const gameserver::User& user) {
    PlayerDbo player;
    player.Id = json::Text(user.Id);
    player.Username = json::Text(user.Username);
    player.AvatarUrl = json::Text(user.AvatarUrl);
    player.Online = user.Online;
    return player;
}

}  // namespace

// Awaits the sprite and sets it if the image is still there. A standard exception ends here as a
// log line, so a caller may drop the task or await it without a try of its own; the image then
// keeps what it showed.
tasks::Task<void> LoadAvatarInto(std::weak_ptr<ui::Image> image, std::string avatarId) {
    try {
        tasks::Task<std::shared_ptr<engine::Sprite>> load =
            AvatarLoader::LoadAvatarDataAsync(std::move(avatarId));
        std::shared_ptr<engine::Sprite> icon = co_await load;
        if (auto target = image.lock(); target && !target->IsDestroyed())
            target->SetSprite(std::move(icon));
    } catch (const std::exception& e) {
        log::Warning("Friends: an avatar did not load: {}", e.what());
    }
}

// ---- add-friend card ----------------------------------------------------------------------

void ChatAddFriendCard::Awake() {
    if (!_addButton)
        return;
    std::weak_ptr<ChatAddFriendCard> weak =
        std::static_pointer_cast<ChatAddFriendCard>(shared_from_this());
    _addClick =
        AddButtonSounds::ListenButtonAudio(_addButton, UIAudioNames::CommonButtonClick, [weak] {
            if (auto self = weak.lock(); self && !self->IsDestroyed())
                self->AddFriend();
        });
}

// A player without an id leaves the card as it was. The texts are set before the avatar is
// awaited, so a slow picture does not hold them back, and no member is touched after the wait.
tasks::Task<void> ChatAddFriendCard::Setup(PlayerDbo playerDbo) {
    if (playerDbo.Id.IsNullOrEmpty())
        co_return;
    _userId = playerDbo.Id.Str();
    SetText(_nameText, playerDbo.Username.Str());
    SetText(_statusText, playerDbo.Online ? "Online" : "Offline");
    _eventBus = services::EventBus::Current();
    if (_eventBus && !playerDbo.AvatarUrl.IsNullOrEmpty() && _avatarImage) {
        tasks::Task<void> load = LoadAvatarInto(_avatarImage, playerDbo.AvatarUrl.Str());
        co_await load;
    }
    log::Info("ChatAddFriendCard Setup");
}

void ChatAddFriendCard::AddFriend() {
    // The bus kept from Setup is compared with the current one before use, so nothing is raised on
    // a bus that was since replaced or taken down.
    if (_eventBus && services::EventBus::Current() == _eventBus) {
        _eventBus->Invoke(AddFriendEvent{json::Text(_userId)});
        _eventBus->Invoke(CornerPopoverEvent{"A friend request has been sent!", false});
    }
    gameObject()->SetActive(false);
}

// Half transparent and not clickable for a friend; both are set back for anyone else, since the
// same card is reused for different players.
void ChatAddFriendCard::AlreadyFriend(bool isFriend) {
    if (_addButton)
        _addButton->SetInteractable(!isFriend);
    if (_canvasGroup)
        _canvasGroup->SetAlpha(isFriend ? 0.5f : 1.0f);
}

void ChatAddFriendCard::Dispose() {
    _addClick.End();
}

// ---- recent opponents and search results --------------------------------------------------

void ChatAddFriendContainer::Setup(std::vector<PlayerDbo> players,
                                   std::shared_ptr<UserList> friends) {
    log::Info("ChatAddFriendContainer Setup");
    _eventBus = services::EventBus::Current();
    if (!_eventBus)
        return;
    _busListeners.Listen<ChatSearchUsersEvent>(*this, &ChatAddFriendContainer::HandleSearch);
    _busListeners.Listen<ResetActiveScreenEvent>(*this, &ChatAddFriendContainer::LastOpponents);
    for (const auto& card : _cardInstances)
        engine::GameObject::Destroy(card->gameObjectPtr());
    _cardInstances.clear();
    // Builds the fixed stock of cards, hidden until Show fills them. A missing content object or
    // template ends the loop at once, and a prefab without the card component adds no entry, which
    // is why later code goes by the size of _cardInstances.
    for (std::size_t i = 0; i < CardsLimit && _content && _cardTemplate.IsValid(); ++i) {
        auto object = engine::Instantiate(_cardTemplate, _content.get());
        object->SetName("Card" + std::to_string(i + 1));
        object->SetActive(false);
        if (auto card = object->GetComponent<ChatAddFriendCard>())
            _cardInstances.push_back(card);
    }
    // The list is shared, not copied, so IsFriend sees changes made to it elsewhere when a card is
    // next shown.
    _friends = std::move(friends);
    _players.clear();
    for (std::size_t i = 0; i < players.size() && i < CardsLimit; ++i) {
        if (players[i].Id.IsNullOrEmpty())
            continue;
        _players.push_back(players[i]);
        Show(i, players[i]);
    }
    _setUp = true;
}

// Matches by user name, not by id. Without a friend list nobody counts as a friend.
bool ChatAddFriendContainer::IsFriend(const std::string& userName) const {
    if (!_friends)
        return false;
    return std::any_of(_friends->begin(), _friends->end(),
                       [&](const auto& user) { return user && user->Username == userName; });
}

// Fills one card and turns it on; an index past the built cards is ignored. The card's task is not
// waited for, so the card can appear before its avatar.
void ChatAddFriendContainer::Show(std::size_t index, const PlayerDbo& player) {
    if (index >= _cardInstances.size())
        return;
    const auto& card = _cardInstances[index];
    card->Setup(player).Forget();
    card->gameObject()->SetActive(true);
    card->AlreadyFriend(IsFriend(player.Username.Str()));
}

void ChatAddFriendContainer::OnEnable() {
    if (_setUp)
        LastOpponents();
}

// Puts the remembered players back and hides the cards beyond them: with 3 players and 5 cards,
// cards 4 and 5 are switched off.
void ChatAddFriendContainer::LastOpponents() {
    SetShown(_placeholder, false);
    for (std::size_t i = 0; i < _cardInstances.size(); ++i) {
        if (i < _players.size())
            Show(i, _players[i]);
        else
            _cardInstances[i]->gameObject()->SetActive(false);
    }
}

void ChatAddFriendContainer::HandleSearch(const ChatSearchUsersEvent& e) {
    if (e.Users.empty()) {
        // Hides the children first and shows the placeholder after, so the placeholder ends up
        // active even if it lies under the same parent.
        if (_content)
            for (const auto& child : _content->children())
                child->SetActive(false);
        SetShown(_placeholder, true);
        return;
    }
    SetShown(_placeholder, false);
    for (std::size_t i = 0; i < _cardInstances.size(); ++i) {
        if (i < e.Users.size() && e.Users[i])
            Show(i, PlayerOf(*e.Users[i]));
        else
            _cardInstances[i]->gameObject()->SetActive(false);
    }
}

void ChatAddFriendContainer::Dispose() {
    _players.clear();
    _busListeners.RemoveAll();
    for (const auto& card : _cardInstances) {
        card->Dispose();
        engine::GameObject::Destroy(card->gameObjectPtr());
    }
    _cardInstances.clear();
    _setUp = false;
}

// ---- user search --------------------------------------------------------------------------

void ChatSearchFriendWindow::Setup() {
    _chatService = services::GetService<IChatService>();
    _eventBus = services::EventBus::Current();
    _authentication = services::GetService<IAuthenticationService>();
    if (!_chatService || !_eventBus || !_authentication)
        return;
    _client = _authentication->FetchUserClient();
    _session = _authentication->FetchUserSession();
    _socket = _authentication->FetchUserSocket();
    if (_addFriendButton) {
        std::weak_ptr<ChatSearchFriendWindow> weak =
            std::static_pointer_cast<ChatSearchFriendWindow>(shared_from_this());
        AddButtonSounds::SetupButtonAudio(
            _addFriendButton, UIAudioNames::CommonButtonClick, [weak] {
                if (auto self = weak.lock(); self && !self->IsDestroyed())
                    self->Spawn(self->SearchUsers());
            });
    }
    log::Info("ChatSearchFriendWindow Setup");
}

tasks::Task<void> ChatSearchFriendWindow::SearchUsers() {
    if (!_userNameInput || !_eventBus)
        co_return;
    const std::string text = _userNameInput->text();
    // Nothing typed, or the player's own name, is no search: both lists are told to show their
    // usual content again.
    if (text.empty() || (_session && text == _session->Username())) {
        _eventBus->Invoke(ResetActiveScreenEvent{});
        co_return;
    }
    std::vector<gameserver::User> found;
    try {
        if (!_chatService)
            throw std::runtime_error("There is no game-server connection");
        tasks::Task<std::vector<gameserver::User>> search = _chatService->SearchUsersAsync(text);
        found = co_await search;
    } catch (const std::exception& e) {
        // A failed search publishes nothing and leaves the typed text for another try.
        log::Warning("ChatSearchFriendWindow: the search failed: {}", e.what());
        co_return;
    }
    if (services::EventBus::Current() != _eventBus)
        co_return;
    ChatSearchUsersEvent result;
    // An empty result is published too: the container then shows its placeholder and the request
    // list reports that no user was found.
    for (auto& user : found)
        result.Users.push_back(std::make_shared<gameserver::User>(std::move(user)));
    _eventBus->Invoke(result);
    log::Info("SearchFriend: {}", text);
    _userNameInput->SetText("");
}

// ---- add-friend panel ---------------------------------------------------------------------

void ChatAddFriendWindow::Setup() {
    UIScreen::Setup();
    log::Info("ChatAddFriendWindow Setup");
    if (_closeButton) {
        std::weak_ptr<ChatAddFriendWindow> weak =
            std::static_pointer_cast<ChatAddFriendWindow>(shared_from_this());
        Hold(_closeButton->onClick.AddListener([weak] {
            if (auto self = weak.lock(); self && !self->IsDestroyed())
                self->CloseSelf();
        }));
    }
    if (_searchWindow)
        _searchWindow->Setup();
}

void ChatAddFriendWindow::CloseSelf() {
    UIScreen::CloseSelf();
    gameObject()->SetActive(false);
}

// ---- request cards ------------------------------------------------------------------------

void RequestFriendCard::Awake() {
    std::weak_ptr<RequestFriendCard> weak =
        std::static_pointer_cast<RequestFriendCard>(shared_from_this());
    if (_acceptButton)
        AddButtonSounds::SetupButtonAudio(_acceptButton, UIAudioNames::ConfirmButtonClick, [weak] {
            if (auto self = weak.lock(); self && !self->IsDestroyed())
                self->AcceptRequest();
        });
    if (_refuseButton)
        AddButtonSounds::SetupButtonAudio(_refuseButton, UIAudioNames::CommonButtonClick, [weak] {
            if (auto self = weak.lock(); self && !self->IsDestroyed())
                self->RefuseRequest();
        });
}

// A null user leaves the card unchanged. The user object is kept because the answer events carry
// it back to the list, which finds the request by its user name.
void RequestFriendCard::Setup(std::shared_ptr<gameserver::User> user) {
    if (!user)
        return;
    Username = user->Username;
    _status = user->Online ? "Online" : "Offline";
    _user = user;
    _eventBus = services::EventBus::Current();
    _chatService = services::GetService<IChatService>();
    if (!_chatService)
        return;
    SetText(_nameText, Username);
    SetText(_statusText, _status);
    if (!user->AvatarUrl.empty() && _avatarImage)
        LoadAvatarInto(_avatarImage, user->AvatarUrl).Forget();
}

// Sends the answer without waiting for its result, then raises the event. The list drops the name
// from its active requests in response, and the hidden card can serve a later request.
void RequestFriendCard::AcceptRequest() {
    if (_chatService)
        _chatService->AddFriendsByUserName({Username}).Forget();
    if (_eventBus && services::EventBus::Current() == _eventBus)
        _eventBus->Invoke(AddFriendToChannelsEvent{_user});
    gameObject()->SetActive(false);
}

// Refuses by removing the user from the friends; the rest runs as in AcceptRequest, with the
// refuse event.
void RequestFriendCard::RefuseRequest() {
    if (_chatService)
        _chatService->RemoveFriendsByUserName({Username}).Forget();
    if (_eventBus && services::EventBus::Current() == _eventBus)
        _eventBus->Invoke(RefuseFriendRequestEvent{_user});
    gameObject()->SetActive(false);
}

// ---- request list -------------------------------------------------------------------------

void ChatRequestWindow::Setup(std::shared_ptr<UserList> users) {
    _eventBus = services::EventBus::Current();
    _authentication = services::GetService<IAuthenticationService>();
    if (!_eventBus || !_authentication)
        return;
    _socket = _authentication->FetchUserSocket();
    _client = _authentication->FetchUserClient();
    _session = _authentication->FetchUserSession();

    _listeners.Listen<ChatSearchUsersEvent>(*this, &ChatRequestWindow::HandleFilter);
    std::weak_ptr<ChatRequestWindow> weak =
        std::static_pointer_cast<ChatRequestWindow>(shared_from_this());
    _listeners.Add<AddFriendToChannelsEvent>([weak](const AddFriendToChannelsEvent& e) {
        if (auto self = weak.lock(); self && !self->IsDestroyed())
            self->HandleAnswered(e.User);
    });
    _listeners.Add<RefuseFriendRequestEvent>([weak](const RefuseFriendRequestEvent& e) {
        if (auto self = weak.lock(); self && !self->IsDestroyed())
            self->HandleAnswered(e.User);
    });
    _listeners.Listen<ResetActiveScreenEvent>(*this, &ChatRequestWindow::TurnRequestsVisible);
    if (_socket) {
        // Receive thread: hand the notice to the main thread, where the list lives.
        tasks::SchedulerHandle main = tasks::Scheduler::InstalledHandle();
        // The notice is copied into the posted task because the reference belongs to the receive
        // thread's call. The weak pointer is locked only on the main thread, as the window may go
        // before the task runs.
        _listeners += _socket->ReceivedNotification().Add(
            [weak, main](const gameserver::Notification& notification) {
                main.Post([weak, notification] {
                    if (auto self = weak.lock(); self && !self->IsDestroyed())
                        self->HandleReceivedNotification(notification);
                });
            });
    }

    _users = users ? std::move(users) : std::make_shared<UserList>();
    // Builds MaxRequests cards and gives the first ones to the waiting requests; the others stay
    // hidden as spares for live ones. With 2 requests, cards 1 and 2 are shown and keyed by user
    // name. Requests beyond MaxRequests get no card.
    for (std::size_t i = 0; i < MaxRequests && _container && _cardTemplate.IsValid(); ++i) {
        auto object = engine::Instantiate(_cardTemplate, _container.get());
        object->SetName("Request" + std::to_string(i + 1));
        auto card = object->GetComponent<RequestFriendCard>();
        if (!card)
            continue;
        _requestTemplates.push_back(card);
        if (i < _users->size() && (*_users)[i]) {
            card->Setup((*_users)[i]);
            object->SetActive(true);
            _activeRequests[(*_users)[i]->Username] = card;
        } else {
            object->SetActive(false);
        }
    }
    // Set last, so a Setup that returned early leaves OnEnable without effect.
    _setUp = true;
}

void ChatRequestWindow::OnEnable() {
    if (_setUp)
        TurnRequestsVisible();
}

// Undoes a filter: the cards still waiting for an answer come back, and the placeholder shows if
// there are none.
void ChatRequestWindow::TurnRequestsVisible() {
    for (const auto& [name, card] : _activeRequests)
        card->gameObject()->SetActive(true);
    SetShown(_placeholder, _activeRequests.empty());
}

// Runs for both answers. The card hides itself; here just its name is dropped, which marks the
// card as free. A name not listed is no error.
void ChatRequestWindow::HandleAnswered(const std::shared_ptr<gameserver::User>& user) {
    if (!user)
        return;
    _activeRequests.erase(user->Username);
    SetShown(_placeholder, _activeRequests.empty());
}

void ChatRequestWindow::DeactivateCard(const gameserver::User& user) {
    auto found = _activeRequests.find(user.Username);
    if (found == _activeRequests.end())
        return;
    found->second->gameObject()->SetActive(false);
    _activeRequests.erase(found);
}

// Shows the waiting requests whose user name is among the search results. If 3 wait and 1 matches,
// the other 2 are hidden. With no match the whole list comes back, with a popover, instead of
// leaving the window empty.
void ChatRequestWindow::HandleFilter(const ChatSearchUsersEvent& e) {
    if (e.Users.empty())
        TurnRequestsVisible();
    int shown = 0;
    for (const auto& entry : _activeRequests) {
        const std::shared_ptr<RequestFriendCard>& card = entry.second;
        const bool match = std::any_of(e.Users.begin(), e.Users.end(), [&](const auto& user) {
            return user && user->Username == card->Username;
        });
        card->gameObject()->SetActive(match);
        shown += match ? 1 : 0;
    }
    if (shown == 0) {
        TurnRequestsVisible();
        if (services::EventBus::Current() == _eventBus && _eventBus)
            _eventBus->Invoke(CornerPopoverEvent{"No user found!", false});
    }
}

// Turns a friend request notice into a card; other notices are ignored. The content is read as
// JSON, and one that does not parse is logged and dropped.
void ChatRequestWindow::HandleReceivedNotification(const gameserver::Notification& notification) {
    if (notification.Code != gameserver::kNotificationFriendRequest)
        return;
    std::string userName;
    try {
        const json::Document content = json::Document::Parse(notification.Content);
        if (auto name = content.Find("username"))
            userName = name->AsString();
    } catch (const std::exception& e) {
        log::Warning("ChatRequestWindow: a friend request notice does not read: {}", e.what());
        return;
    }
    if (userName.empty() || _activeRequests.count(userName))
        return;
    Spawn(ShowLiveRequest(std::move(userName)));
}

tasks::Task<void> ChatRequestWindow::ShowLiveRequest(std::string userName) {
    // The local copy keeps the client alive while the lookup runs.
    std::shared_ptr<gameserver::IClient> client = _client;
    if (!client)
        co_return;
    std::vector<gameserver::User> users;
    try {
        tasks::Task<std::vector<gameserver::User>> lookup =
            client->GetUsersAsync(_session, {}, {userName});
        users = co_await lookup;
    } catch (const std::exception& e) {
        log::Warning("ChatRequestWindow: the requester could not be read: {}", e.what());
        co_return;
    }
    // Checked again because the same request may have got a card during the lookup. The name the
    // server returned is used, as it becomes the key below.
    if (users.empty() || _activeRequests.count(users.front().Username))
        co_return;
    auto user = std::make_shared<gameserver::User>(users.front());
    for (const auto& card : _requestTemplates) {
        // A card is free when no active request points to it; visibility is no sign, since a
        // filter hides taken cards as well. When all are taken, the request is not shown.
        const bool taken = std::any_of(_activeRequests.begin(), _activeRequests.end(),
                                       [&](const auto& entry) { return entry.second == card; });
        if (taken)
            continue;
        card->Setup(user);
        card->gameObject()->SetActive(true);
        _activeRequests[user->Username] = card;
        co_return;
    }
}

// Ends the bus and socket subscriptions together and forgets the cards; a later enable does
// nothing until Setup has run again.
void ChatRequestWindow::Dispose() {
    _requestTemplates.clear();
    _activeRequests.clear();
    _listeners.RemoveAll();
    _setUp = false;
}

}  // namespace gorvane
