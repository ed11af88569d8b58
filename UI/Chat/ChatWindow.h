#pragma once
// The conversation panel of the chat screen: the bubbles of the conversation with one friend,
// the text input and the send button.
//
// A conversation starts with StartChatEvent (raised by the chat service): the panel empties,
// then the channel's first 100 messages and the live ones fill it. Live messages arrive on the
// socket's receive thread, which only queues them; a worker thread of the window hands the
// queue to the main thread, one posted call per message, once per second of the frame clock
// (unscaled), so a message reaches the panel about a second after it arrived, the same way on
// every run. Only messages of the open channel are shown: history and live messages of another
// channel (a friend switched away from) are dropped on the main thread. The player's own
// messages are shown from the send acknowledgement, not from the socket.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "Platform/Engine/Assets.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/GameServer/Fwd.h"
#include "Platform/GameServer/Records.h"
#include "Platform/Json/Types.h"
#include "Platform/Services/EventBus.h"
#include "Platform/Tasks/Scheduler.h"
#include "Platform/Tasks/Task.h"
#include "Platform/UI/InputField.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/ScrollRect.h"
#include "Platform/UI/Selectable.h"

namespace gorvane {

class ChatMessage;
class IAuthenticationService;
class IChatService;
struct StartChatEvent;

// The body of a chat message: {"content": text}.
struct MessageContent {
    json::Text Content{};
    static constexpr auto JsonMembers() {
        return std::tuple{json::Field{&MessageContent::Content, "content"}};
    }
};

class ChatWindow : public engine::Component {
public:
    static constexpr const char* NoFriends = "ADD A FRIEND TO START A CHAT";
    static constexpr const char* SelectFriend = "SELECT A FRIEND TO START A CHAT";
    static constexpr const char* TypeMessage = "TYPE A MESSAGE";
    static constexpr int HistorySize = 100;
    // Seconds of the frame clock between two hand-overs of the queue.
    static constexpr double PassSeconds = 1.0;

    ChatWindow() { EnableUpdate(); }
    ~ChatWindow() override;

    // Editor data.
    std::shared_ptr<ui::ScrollRect> _scrollView;
    std::shared_ptr<ui::InputField> _userMessageInputField;
    std::shared_ptr<ui::Button> _sendButton;
    engine::Prefab _messageTemplate;  // carries a ChatMessage
    std::shared_ptr<engine::Sprite> _userImage;
    std::shared_ptr<engine::Sprite> _otherUserImage;

    const std::string& ChannelId() const { return _channelId; }
    const std::vector<std::shared_ptr<ChatMessage>>& DisplayMessages() const {
        return _displayMessages;
    }
    // Messages waiting for the next hand-over.
    std::size_t QueuedMessages() const;
    bool HasFriends() const { return _hasFriends; }

    void HandleStartChatEvent(const StartChatEvent& e);
    tasks::Task<void> SendMessage();

protected:
    void Start() override;
    void Update(float deltaTime) override;
    void OnDestroy() override;

private:
    // What the receive thread and the worker share with the main thread.
    struct Shared {
        mutable std::mutex mutex;
        std::condition_variable wake;
        std::string channelId;  // the open channel, as the receive thread filters by it
        std::string userName;
        std::deque<gameserver::ChannelMessage> queue;
        bool stop = false;
        std::uint64_t passesAsked = 0;
        std::uint64_t passesDone = 0;
    };

    tasks::Task<void> GetUserCurrentInfo();
    tasks::Task<void> LoadOtherAvatar(std::string avatarId, std::string channelId);
    tasks::Task<void> ReadHistory(std::string channelId);
    void EnableMessageBox(bool active);
    void ClearBeforeChat();
    void Queue(std::vector<gameserver::ChannelMessage> messages);
    // Receive thread: a message of the open channel from the other user is queued; nothing else.
    static void HandleReceivedMessage(Shared& shared, const gameserver::ChannelMessage& message);
    void SetupMessage(const gameserver::ChannelMessage& message);
    void AddBubble(const std::string& text, bool own, const std::string& time);
    // Keeps the new bubble and scrolls to the bottom.
    void AfterSetupMessage(const std::shared_ptr<ChatMessage>& bubble);
    void StartMessageProcessing();
    void StopMessageProcessing();
    // Asks the worker for one pass and waits (bounded) until it has posted what was queued.
    void RunPass();
    static void Worker(std::shared_ptr<Shared> shared, tasks::SchedulerHandle mainThread,
                       std::weak_ptr<ChatWindow> window);
    void Dispose();

    std::shared_ptr<Shared> _shared = std::make_shared<Shared>();
    std::thread _messageProcessingTask;
    tasks::SchedulerHandle _syncContext;
    services::ListenerSet _listeners;
    std::shared_ptr<IAuthenticationService> _authentication;
    std::shared_ptr<IChatService> _chatService;
    std::shared_ptr<gameserver::ISocket> _socket;
    std::shared_ptr<gameserver::IClient> _client;
    std::shared_ptr<gameserver::ISession> _session;
    std::shared_ptr<ui::Label> _inputPlaceholder;
    std::shared_ptr<engine::Sprite> _defaultOtherUserImage;

    std::string _channelId;
    std::string _userName;
    std::string _displayName;
    std::string _otherUserAvatar;
    std::string _otherUserDisplayName;
    bool _hasFriends = false;
    std::vector<std::shared_ptr<ChatMessage>> _displayMessages;
    int _bubblesMade = 0;
    double _sincePass = 0;
    bool _disposed = false;
};

}  // namespace gorvane
