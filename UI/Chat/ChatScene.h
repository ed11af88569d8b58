#pragma once
// The scene of the chat screen.
#include <memory>

#include "Platform/Engine/Scene.h"
#include "core/UI/ScreenData.h"

namespace gorvane {

inline constexpr const char* kChatScene = "Chat";

// Root "ChatScreen":
//   "HomeButton", "BackButton" (both open `homeScreenData`), "AddFriendButton",
//   "RequestButton" with "RequestBadge/Count";
//   "Friends/Viewport/Content": the rows "Friend1", "Friend2", ... in display order, each with
//   "Name", "Status", "UnreadBadge/Count", "Highlight" and "OpenButton";
//   "ChatWindow": "Messages/Viewport/Content" with the bubbles "Message1", ... (each "Sender",
//   "Text", "Time"), "MessageInput" and "SendButton";
//   "AddFriendPanel" (hidden until its button): "CloseButton", "Search/UserNameInput",
//   "Search/SearchButton", "Players/Content" with the cards "Card1" to "Card8" (each "Name",
//   "Status", "AddButton") and "Players/Placeholder";
//   "RequestPanel" (hidden until its button): "CloseButton", "Requests/Content" with the cards
//   "Request1" to "Request8" (each "Name", "Status", "AcceptButton", "RefuseButton") and
//   "Requests/Placeholder".
void BuildChatScene(engine::Scene& scene, std::shared_ptr<ScreenData> homeScreenData);

}  // namespace gorvane
