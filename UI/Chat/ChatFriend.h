#pragma once
// One friend row of the chat screen: name, online state, unread counter, and the button that
// opens the conversation (ChatChangeChatEvent).
#include <memory>
#include <string>

#include "Platform/Engine/GameObject.h"
#include "Platform/Services/EventBus.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Selectable.h"

namespace gorvane {

class ChatFriend : public engine::Component {
public:
    static constexpr std::size_t MaxNameCharacteres = 16;
    static constexpr const char* SuspensionPoints = "...";

    // Editor data.
    std::shared_ptr<ui::Label> _nameText;
    std::shared_ptr<ui::Label> _statusText;
    std::shared_ptr<ui::Label> _unreadCounterText;  // its parent object is the badge
    std::shared_ptr<ui::Image> _avatarImage;
    std::shared_ptr<ui::Image> _selectionHighlight;
    std::shared_ptr<ui::Button> _openButton;

    std::string FriendName;
    std::string DisplayName;
    bool FriendStatus = false;
    std::string FriendAvatar;

    void Setup(std::string friendId, std::string friendName, bool friendStatus,
               std::string avatarId, const std::string& displayName);
    // Names of 16 or more UTF-16 units show their first 16 followed by "...".
    static std::string SetNameFormatted(const std::string& name);
    void SelectionHighlight(bool enabled);
    // Online or offline; the row moves to the first place (its caller then sorts it in).
    void UpdateStatus(bool status);
    void OpenChat();
    void UpdateCounter();
    void AddUnreadMessage();

    const std::string& FriendId() const { return _friendId; }
    int UnreadMessages() const { return _unreadMessages; }

private:
    std::unique_ptr<services::EventKey> _eventKey;
    services::EventBus* _eventBus = nullptr;
    std::uint64_t _busGeneration = 0;
    std::string _friendId;
    int _unreadMessages = 0;
};

}  // namespace gorvane
