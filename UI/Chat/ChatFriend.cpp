#include "UI/Chat/ChatFriend.h"

#include <utility>

#include "Audio/ButtonAudioPlayer.h"
#include "Backend/Events/ChatEvents.h"
#include "Platform/Log/Log.h"
#include "Platform/Text/Strings.h"
#include "UI/Friends/FriendPanels.h"

namespace gorvane {

void ChatFriend::Setup(std::string friendId, std::string friendName, bool friendStatus,
                       std::string avatarId, const std::string& displayName) {
    _eventBus = services::EventBus::Current();
    if (!_eventBus)
        return;
    _busGeneration = _eventBus->Generation();
    _eventKey = std::make_unique<services::EventKey>();
    _friendId = std::move(friendId);
    FriendName = std::move(friendName);
    FriendAvatar = std::move(avatarId);
    FriendStatus = friendStatus;
    DisplayName = SetNameFormatted(displayName.empty() ? FriendName : displayName);
    if (_nameText) {
        _nameText->SetRichText(false);
        _nameText->SetText(DisplayName);
    }
    if (_statusText)
        _statusText->SetText(FriendStatus ? "Online" : "Offline");
    if (_openButton) {
        std::weak_ptr<ChatFriend> weak = std::static_pointer_cast<ChatFriend>(shared_from_this());
        AddButtonSounds::SetupButtonAudio(_openButton, UIAudioNames::CommonButtonClick, [weak] {
            if (auto self = weak.lock(); self && !self->IsDestroyed())
                self->OpenChat();
        });
    }
    if (!FriendAvatar.empty() && _avatarImage)
        LoadAvatarInto(_avatarImage, FriendAvatar).Forget();
    UpdateCounter();
}

std::string ChatFriend::SetNameFormatted(const std::string& name) {
    if (text::Utf16Length(name) < MaxNameCharacteres)
        return name;
    return std::string(text::TruncateUtf16(name, MaxNameCharacteres)) + SuspensionPoints;
}

void ChatFriend::SelectionHighlight(bool enabled) {
    if (_selectionHighlight)
        _selectionHighlight->gameObject()->SetActive(enabled);
}

void ChatFriend::UpdateStatus(bool status) {
    FriendStatus = status;
    if (_statusText)
        _statusText->SetText(status ? "Online" : "Offline");
    gameObject()->SetAsFirstSibling();
}

void ChatFriend::OpenChat() {
    if (services::EventBus* bus = services::EventBus::IfCurrent(_busGeneration)) {
        ChatChangeChatEvent change;
        change.ChatId = json::Text(_friendId);
        change.ChatName = json::Text(FriendName);
        change.OtherUserAvatar = json::Text(FriendAvatar);
        change.DisplayName = json::Text(DisplayName);
        bus->Invoke(change, _eventKey.get());
    }
    log::Info("Changed channel, id: {}, username: {}", _friendId, FriendName);
    _unreadMessages = 0;
    UpdateCounter();
}

void ChatFriend::UpdateCounter() {
    if (!_unreadCounterText)
        return;
    _unreadCounterText->SetText(std::to_string(_unreadMessages));
    if (auto* badge = _unreadCounterText->gameObject()->parent())
        badge->SetActive(_unreadMessages > 0);
}

void ChatFriend::AddUnreadMessage() {
    ++_unreadMessages;
    UpdateCounter();
}

}  // namespace gorvane
