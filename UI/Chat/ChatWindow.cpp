/*
 * Runs the conversation panel on three threads. The socket's receive thread queues messages for
 * the open channel, and history joins the same queue once it is read. The main thread checks the
 * queue about once a second and wakes a worker, which posts each message back to the main thread
 * to become a bubble. Only the queue, the filter names, the stop flag and the pass counters are
 * shared, all under one mutex; the other state belongs to the main thread. Work that resumes later
 * checks for disposal and compares its channel with the open one before it touches the panel.
 */
#include "UI/Chat/ChatWindow.h"

#include <chrono>
#include <exception>
#include <utility>

#include "Audio/ButtonAudioPlayer.h"
#include "Backend/Chat/IChatService.h"
#include "Backend/Events/ChatEvents.h"
#include "Backend/Services/IAuthenticationService.h"
#include "Platform/Engine/Engine.h"
#include "Platform/GameServer/Client.h"
#include "Platform/GameServer/Socket.h"
#include "Platform/Json/Json.h"
#include "Platform/Log/Log.h"
#include "Platform/Services/ServiceLocator.h"
#include "UI/Chat/ChatMessage.h"
#include "UI/Home/AvatarLoader.h"

namespace gorvane {

// Destroying a std::thread that is still joinable terminates the program, so the worker has to be
// joined here if Dispose has not done it already.
ChatWindow::~ChatWindow() {
    // A window freed without its destroy hook still never leaves its worker running.
    StopMessageProcessing();
}

// ---- set-up and disposal ------------------------------------------------------------------

void ChatWindow::Start() {
    // The worker posts through this handle, and StartMessageProcessing starts no thread when it is
    // empty.
    _syncContext = tasks::Scheduler::InstalledHandle();
    // Keeps the editor's sprite, because _otherUserImage is overwritten by each friend's loaded
    // avatar.
    _defaultOtherUserImage = _otherUserImage;
    services::EventBus* bus = services::EventBus::Current();
    _authentication = services::GetService<IAuthenticationService>();
    _chatService = services::GetService<IChatService>();
    // If one of these is missing, no listener is registered, so no conversation can start through
    // the event; the box is still disabled and the worker still started below.
    if (bus && _authentication && _chatService) {
        _socket = _authentication->FetchUserSocket();
        _client = _authentication->FetchUserClient();
        _session = _authentication->FetchUserSession();
        if (auto account = _authentication->FetchApiAccount())
            _displayName = account->User.DisplayName.empty() ? account->User.Username
                                                             : account->User.DisplayName;
        if (_socket) {
            // Receive thread: filter by the open channel and queue; nothing else.
            _listeners += _socket->ReceivedChannelMessage().Add(
                [shared = _shared](const gameserver::ChannelMessage& message) {
                    // The closure holds the shared block and not the window, so a message arriving
                    // on the receive thread during teardown touches only memory the closure itself
                    // keeps alive.
                    HandleReceivedMessage(*shared, message);
                });
        }
        if (_userMessageInputField)
            _inputPlaceholder =
                std::dynamic_pointer_cast<ui::Label>(_userMessageInputField->placeholder());
        GetUserCurrentInfo().Forget();
        _listeners.Listen<StartChatEvent>(*this, &ChatWindow::HandleStartChatEvent);
        if (_sendButton) {
            // A weak reference, so the button's listener does not keep the window alive.
            std::weak_ptr<ChatWindow> weak =
                std::static_pointer_cast<ChatWindow>(shared_from_this());
            _listeners += AddButtonSounds::ListenButtonAudio(
                _sendButton, UIAudioNames::CommonButtonClick, [weak] {
                    if (auto self = weak.lock(); self && !self->_disposed)
                        self->SendMessage().Forget();
                });
        }
    }
    EnableMessageBox(false);
    StartMessageProcessing();
}

void ChatWindow::OnDestroy() {
    Dispose();
}

// Runs its body once. The flag is set first because coroutines and posted calls still in flight
// test it when they continue. The listeners go before the queue is emptied, and the worker is
// joined last.
void ChatWindow::Dispose() {
    if (_disposed)
        return;
    _disposed = true;
    _listeners.RemoveAll();
    {
        std::lock_guard lock(_shared->mutex);
        _shared->queue.clear();
    }
    if (_chatService)
        _chatService->LeaveChatScreen();
    StopMessageProcessing();
}

// Reads the account for two things: whether the player has friends, which picks the placeholder
// text, and the player's avatar. An avatar that fails to load is caught separately, so the friend
// flag read before it still counts.
tasks::Task<void> ChatWindow::GetUserCurrentInfo() {
    std::shared_ptr<gameserver::IClient> client = _client;
    if (!client || !_session)
        co_return;
    std::weak_ptr<ChatWindow> weak = std::static_pointer_cast<ChatWindow>(shared_from_this());
    try {
        tasks::Task<gameserver::Account> read = client->GetAccountAsync(_session);
        gameserver::Account account = co_await read;
        if (_disposed)
            co_return;
        _hasFriends = account.User.EdgeCount > 0;
        if (!account.User.AvatarUrl.empty()) {
            tasks::Task<std::shared_ptr<engine::Sprite>> load =
                AvatarLoader::LoadAvatarDataAsync(account.User.AvatarUrl);
            std::shared_ptr<engine::Sprite> icon;
            try {
                icon = co_await load;
            } catch (const std::exception& e) {
                log::Warning("ChatWindow: the player's avatar did not load: {}", e.what());
            }
            if (_disposed)
                co_return;
            _userImage = std::move(icon);
        }
    } catch (const std::exception& e) {
        log::Warning("ChatWindow: the account could not be read: {}", e.what());
    }
    // A conversation opened meanwhile keeps its message box.
    if (!_disposed && _channelId.empty())
        EnableMessageBox(false);
}

// The inactive text depends on _hasFriends, which is false until the account has been read;
// GetUserCurrentInfo therefore calls this again afterwards to refresh the placeholder.
void ChatWindow::EnableMessageBox(bool active) {
    if (_sendButton)
        _sendButton->SetInteractable(active);
    if (_userMessageInputField)
        _userMessageInputField->SetInteractable(active);
    if (_inputPlaceholder)
        _inputPlaceholder->SetText(active ? TypeMessage : _hasFriends ? SelectFriend : NoFriends);
}

// ---- conversations ------------------------------------------------------------------------

void ChatWindow::ClearBeforeChat() {
    {
        std::lock_guard lock(_shared->mutex);
        _shared->queue.clear();
    }
    for (const auto& bubble : _displayMessages)
        if (bubble && bubble->gameObject())
            engine::GameObject::Destroy(bubble->gameObjectPtr());
    _displayMessages.clear();
}

// Switches the panel to another conversation. Old bubbles and queued messages go first, then the
// names are set, and only then are the avatar and history requested, since both compare their
// channel with _channelId when they finish.
void ChatWindow::HandleStartChatEvent(const StartChatEvent& e) {
    ClearBeforeChat();
    log::Info("HandleStartChatEvent {}", e.ChannelId.Str());
    _channelId = e.ChannelId.Str();
    _userName = e.UserName.Str();
    _otherUserAvatar = e.AvatarId.Str();
    _otherUserDisplayName = e.DisplayName.Str();
    {
        // The receive thread filters by these copies, so they change together under the lock;
        // _channelId and _userName themselves are read on the main thread without it.
        std::lock_guard lock(_shared->mutex);
        _shared->channelId = _channelId;
        _shared->userName = _userName;
    }
    log::Info("HandleStartChatEvent {}", _otherUserAvatar);
    // An event with an empty channel id leaves the input and the send button disabled.
    EnableMessageBox(!_channelId.empty());
    if (_otherUserAvatar.empty())
        _otherUserImage = _defaultOtherUserImage;  // not the previous friend's face
    else
        LoadOtherAvatar(_otherUserAvatar, _channelId).Forget();
    ReadHistory(_channelId).Forget();
}

tasks::Task<void> ChatWindow::LoadOtherAvatar(std::string avatarId, std::string channelId) {
    std::shared_ptr<engine::Sprite> icon;
    try {
        tasks::Task<std::shared_ptr<engine::Sprite>> load =
            AvatarLoader::LoadAvatarDataAsync(avatarId);
        icon = co_await load;
    } catch (const std::exception& e) {
        log::Warning("ChatWindow: the friend's avatar did not load: {}", e.what());
    }
    // The load may finish after a switch. If A is opened and then B, A's late avatar finds
    // _channelId equal to B and is dropped.
    if (!_disposed && channelId == _channelId)
        _otherUserImage = std::move(icon);
}

// Takes the id by value, because _channelId can change while the read is awaited and the
// comparison afterwards needs the channel that was asked for.
tasks::Task<void> ChatWindow::ReadHistory(std::string channelId) {
    std::shared_ptr<IChatService> chat = _chatService;
    if (!chat)
        co_return;
    std::vector<gameserver::ChannelMessage> history;
    try {
        tasks::Task<std::vector<gameserver::ChannelMessage>> read =
            chat->FetchChannelMessages(channelId, HistorySize);
        history = co_await read;
    } catch (const std::exception& e) {
        log::Warning("ChatWindow: the conversation's history could not be read: {}", e.what());
        co_return;
    }
    if (_disposed || channelId != _channelId)
        co_return;  // another conversation opened meanwhile
    // History takes the same route as live messages, so its bubbles appear with the next pass and
    // not at once.
    Queue(std::move(history));
}

// The whole batch goes in under one lock, so a live message cannot land in the middle of the
// history.
void ChatWindow::Queue(std::vector<gameserver::ChannelMessage> messages) {
    std::lock_guard lock(_shared->mutex);
    for (auto& message : messages)
        _shared->queue.push_back(std::move(message));
}

std::size_t ChatWindow::QueuedMessages() const {
    std::lock_guard lock(_shared->mutex);
    return _shared->queue.size();
}

// Sends the input text to the channel open at the time of the call. When the send throws, the
// input keeps its text so the player can try again; it is cleared only after the acknowledgement.
tasks::Task<void> ChatWindow::SendMessage() {
    if (!_userMessageInputField || !_chatService)
        co_return;
    const std::string text = _userMessageInputField->text();
    if (text.empty())
        co_return;
    std::string channelId = _channelId;
    std::shared_ptr<IChatService> chat = _chatService;
    gameserver::ChannelMessageAck ack;
    try {
        tasks::Task<gameserver::ChannelMessageAck> send = chat->SendMessage(channelId, text);
        ack = co_await send;
    } catch (const std::exception& e) {
        log::Warning("ChatWindow: the message was not sent: {}", e.what());
        co_return;
    }
    if (_disposed)
        co_return;
    _userMessageInputField->SetText("");
    // The bubble goes to the main thread's queue like any other; a conversation switched away
    // from meanwhile does not get it.
    std::weak_ptr<ChatWindow> weak = std::static_pointer_cast<ChatWindow>(shared_from_this());
    const bool own = ack.Username == _userName;
    _syncContext.Post([weak, channelId, text, own] {
        auto self = weak.lock();
        if (!self || self->_disposed || self->IsDestroyed() || channelId != self->_channelId)
            return;
        self->AddBubble(text, own, "just now");
    });
}

// Static and limited to the shared block because it runs off the main thread. The user name test
// drops the player's own messages, which SendMessage already shows; without it they would appear
// twice. Before a conversation is opened the stored channel id is empty, so a message that names a
// channel does not match.
void ChatWindow::HandleReceivedMessage(Shared& shared, const gameserver::ChannelMessage& message) {
    if (message.Content.empty())
        return;
    std::lock_guard lock(shared.mutex);
    if (message.ChannelId != shared.channelId || message.Username == shared.userName)
        return;
    shared.queue.push_back(message);
}

// Runs on the main thread from the worker's posted calls. A body that does not parse is logged and
// skipped, and the messages after it are still shown.
void ChatWindow::SetupMessage(const gameserver::ChannelMessage& message) {
    if (message.ChannelId != _channelId)
        return;  // of a conversation switched away from
    try {
        const auto content = json::FromJson<MessageContent>(message.Content);
        const std::string time = ChatTimestamp::AsTimeAgo(message.CreateTime);
        AddBubble(content.Content.Str(), message.Username == _userName, time);
    } catch (const std::exception& e) {
        log::Warning("ChatWindow: message {} cannot be shown: {}", message.MessageId, e.what());
    }
}

void ChatWindow::AddBubble(const std::string& text, bool own, const std::string& time) {
    if (!_scrollView || !_scrollView->content() || !_messageTemplate.IsValid())
        return;
    auto object = engine::Instantiate(_messageTemplate, _scrollView->content().get());
    // The counter is not reset between conversations: after three bubbles in one chat, the next
    // chat starts with Message4.
    object->SetName("Message" + std::to_string(++_bubblesMade));
    auto bubble = object->GetComponent<ChatMessage>();
    // Without a ChatMessage the new object would stay in the list as a row nobody tracks, since
    // ClearBeforeChat destroys only bubbles kept in _displayMessages.
    if (!bubble) {
        engine::GameObject::Destroy(object);
        return;
    }
    bubble->SetMessage(text, own ? _displayName : _otherUserDisplayName, time, own, _userImage,
                       _otherUserImage);
    AfterSetupMessage(bubble);
}

// Relies on AddBubble, its caller, having checked _scrollView.
void ChatWindow::AfterSetupMessage(const std::shared_ptr<ChatMessage>& bubble) {
    _displayMessages.push_back(bubble);
    _scrollView->SetNormalizedPosition({0, 0});
}

// ---- the worker ---------------------------------------------------------------------------

void ChatWindow::StartMessageProcessing() {
    // A joinable thread means the worker already runs; assigning a new one over it would terminate
    // the program.
    if (_messageProcessingTask.joinable() || !_syncContext)
        return;
    {
        std::lock_guard lock(_shared->mutex);
        _shared->stop = false;
    }
    // Weakly held: the worker never keeps the window alive, nor drops its last reference.
    std::weak_ptr<ChatWindow> window = std::static_pointer_cast<ChatWindow>(shared_from_this());
    _messageProcessingTask = std::thread(&ChatWindow::Worker, _shared, _syncContext, window);
}

void ChatWindow::StopMessageProcessing() {
    if (!_messageProcessingTask.joinable())
        return;
    {
        // Setting the flag under the mutex keeps the worker from missing the wake-up between
        // testing its condition and going to sleep. The lock must be released before the join,
        // because the worker needs it to leave its wait.
        std::lock_guard lock(_shared->mutex);
        _shared->stop = true;
    }
    _shared->wake.notify_all();
    _messageProcessingTask.join();
}

// Sleeps until a pass is asked for or the window stops. Stop is tested before the queue is
// drained, so messages still waiting at that point are not posted.
void ChatWindow::Worker(std::shared_ptr<Shared> shared, tasks::SchedulerHandle mainThread,
                        std::weak_ptr<ChatWindow> window) {
    std::unique_lock lock(shared->mutex);
    while (true) {
        shared->wake.wait(lock,
                          [&] { return shared->stop || shared->passesAsked > shared->passesDone; });
        if (shared->stop)
            return;
        // One posted call per message, in queue order.
        while (!shared->queue.empty()) {
            gameserver::ChannelMessage message = std::move(shared->queue.front());
            shared->queue.pop_front();
            mainThread.Post([window, message = std::move(message)] {
                auto self = window.lock();
                if (self && !self->_disposed && !self->IsDestroyed())
                    self->SetupMessage(message);
            });
        }
        // Copying the counter answers every request made so far. If request 4 timed out and 5
        // followed, one pass sets passesDone to 5 and covers both.
        shared->passesDone = shared->passesAsked;
        // Worker and main thread wait on the same condition variable, each with its own condition,
        // so both are woken and test again.
        shared->wake.notify_all();
    }
}

void ChatWindow::RunPass() {
    if (!_messageProcessingTask.joinable())
        return;
    // The lock is held from the request until wait_for releases it, which is when the worker can
    // take it and drain the queue.
    std::unique_lock lock(_shared->mutex);
    const std::uint64_t asked = ++_shared->passesAsked;
    _shared->wake.notify_all();
    // The pass is short; the bound only guards against a stuck worker.
    _shared->wake.wait_for(lock, std::chrono::seconds(1),
                           [&] { return _shared->passesDone >= asked || _shared->stop; });
}

void ChatWindow::Update(float) {
    if (_disposed)
        return;
    _sincePass += engine::CurrentTime().unscaledDeltaTime;
    // The tolerance absorbs rounding: ten steps of 0.1 add up to 0.9999999999999999 in doubles,
    // which would otherwise wait one more frame.
    if (_sincePass + 1e-9 < PassSeconds)
        return;
    // Time beyond the second is dropped, so a frame of 2.5 seconds gives one pass and not two.
    _sincePass = 0;
    // An empty queue skips the pass, which would block the main thread while the worker answers.
    if (QueuedMessages() > 0)
        RunPass();
}

}  // namespace gorvane
