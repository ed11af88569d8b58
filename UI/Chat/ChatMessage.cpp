#include "UI/Chat/ChatMessage.h"

#include <algorithm>
#include <stdexcept>

#include "Platform/Text/Strings.h"
#include "Platform/Text/TimeAgo.h"

namespace gorvane {

std::string ChatTimestamp::AsTimeAgo(std::string_view timestamp) {
    return AsTimeAgo(timestamp, std::chrono::system_clock::now());
}

std::string ChatTimestamp::AsTimeAgo(std::string_view timestamp,
                                     std::chrono::system_clock::time_point now) {
    const auto then = text::TryParseUtcTimestamp(timestamp);
    if (!then)
        throw std::invalid_argument("A create time is not of the form yyyy-MM-ddTHH:mm:ssZ");
    return text::TimeAgo(*then, now);
}

float ChatMessage::HeightFor(std::size_t length) {
    const std::size_t index = std::min(length / maxLineSize, lineSize.size() - 1);
    return lineSize[index];
}

void ChatMessage::SetMessage(const std::string& message, const std::string& sender,
                             const std::string& time, bool isUserMessage,
                             std::shared_ptr<engine::Sprite> userAvatar,
                             std::shared_ptr<engine::Sprite> otherUserAvatar) {
    // Peers' texts are shown as written, never read as markup.
    for (const auto& [label, text] :
         {std::pair{messageText, &message}, {senderText, &sender}, {timeText, &time}})
        if (label) {
            label->SetRichText(false);
            label->SetText(*text);
        }
    SetIsUserMessage(isUserMessage);
    if (otherUserImage)
        otherUserImage->SetSprite(std::move(otherUserAvatar));
    if (userImage)
        userImage->SetSprite(std::move(userAvatar));
    transform().SetSizeDelta({0, HeightFor(text::Utf16Length(message))});
}

void ChatMessage::SetIsUserMessage(bool own) {
    _isUserMessage = own;
    if (panelImage)
        panelImage->SetSprite(own ? userSendMessageSprite : otherUserSendMessageSprite);
    if (userFrame)
        userFrame->SetActive(own);
    if (otherUserFrame)
        otherUserFrame->SetActive(!own);
    if (timeText)
        timeText->SetColor(own ? userColor : otherColor);
    if (messageText)
        messageText->SetColor(own ? userColorMessage : otherColorMessage);
}

}  // namespace gorvane
