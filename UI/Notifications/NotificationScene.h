#pragma once
// The scene of the notification inbox.
#include <memory>

#include "Platform/Engine/Scene.h"
#include "core/UI/ScreenData.h"

namespace gorvane {

inline constexpr const char* kNotificationsScene = "Notifications";

// Root "NotificationScreen": "CloseButton", the tabs "Tabs/RewardsToggle" and
// "Tabs/ChangeLogsToggle" (with "ChangeLogNotifier"), the lists "RewardsList" and
// "ChangeLogsList" (rows under "<list>/Viewport/Content", named "Row1", "Row2", ... in the
// order they were made; each has "Title", "Description", "AcceptButton", and an info or claim
// row "ItemIcon" and "ItemText", a request row "RejectButton"), "NoNotificationsSign" and
// "LoadingText". `changeLogScreenData` is the change-log popup (may be none).
void BuildNotificationScene(engine::Scene& scene, std::shared_ptr<ScreenData> changeLogScreenData);

}  // namespace gorvane
