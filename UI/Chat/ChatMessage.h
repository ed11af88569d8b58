#pragma once
// One message bubble of the conversation window, and the relative time under it.
#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "Platform/Engine/Assets.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Math.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/Label.h"

namespace gorvane {

struct ChatTimestamp {
    // How long ago a create time "yyyy-MM-ddTHH:mm:ssZ" (UTC) was, from now ("just now",
    // "about 3 minutes ago", ...). Throws std::invalid_argument for a text of another form.
    static std::string AsTimeAgo(std::string_view timestamp);
    static std::string AsTimeAgo(std::string_view timestamp,
                                 std::chrono::system_clock::time_point now);
};

class ChatMessage : public engine::Component {
public:
    // Texts up to this many UTF-16 units take one bubble line; every further run one more.
    static constexpr std::size_t maxLineSize = 60;
    static constexpr std::array<float, 3> lineSize{80, 130, 180};

    // Editor data.
    std::shared_ptr<ui::Label> messageText;
    std::shared_ptr<ui::Label> senderText;
    std::shared_ptr<ui::Label> timeText;
    std::shared_ptr<engine::GameObject> userFrame;
    std::shared_ptr<engine::GameObject> otherUserFrame;
    std::shared_ptr<ui::Image> userImage;
    std::shared_ptr<ui::Image> otherUserImage;
    std::shared_ptr<ui::Image> panelImage;
    engine::Color userColor{1, 1, 1, 1};
    engine::Color otherColor{0.8f, 0.8f, 0.8f, 1};
    engine::Color userColorMessage{1, 1, 1, 1};
    engine::Color otherColorMessage{0.1f, 0.1f, 0.1f, 1};
    std::shared_ptr<engine::Sprite> userSendMessageSprite;
    std::shared_ptr<engine::Sprite> otherUserSendMessageSprite;

    // Fills the bubble: the three labels, the own or other style, both avatars and the height.
    void SetMessage(const std::string& message, const std::string& sender, const std::string& time,
                    bool isUserMessage, std::shared_ptr<engine::Sprite> userAvatar,
                    std::shared_ptr<engine::Sprite> otherUserAvatar);

    bool isUserMessage() const { return _isUserMessage; }
    void SetIsUserMessage(bool own);

    // The bubble height for a text of `length` UTF-16 units.
    static float HeightFor(std::size_t length);

private:
    bool _isUserMessage = false;
};

}  // namespace gorvane
