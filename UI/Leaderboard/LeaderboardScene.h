#pragma once
// The scene of the leaderboard screen.
#include <memory>

#include "Platform/Engine/Scene.h"
#include "core/UI/ScreenData.h"

namespace gorvane {

inline constexpr const char* kLeaderboardScene = "Leaderboard";

// Root "LeaderboardScreen": "BackButton", "HomeButton", the tabs under "Tabs" (one object per
// catalogue tab, named by its key), the weekly switch "WeeklySwitch/WeeklyToggle" with its label
// "WeeklySwitch/ToggleLabel", "Loading", the rows "Rows/Viewport/Content/Row1" to "Row100" (each
// "Position", "Name", "Trophies", "St"), the own row "PlayerPosition", the prizes "Prizes" (rows
// "Prize1" to "Prize4", each "Image", "ItemName", "Quantity", "Trophy", "Placement", and the
// slider "Prizes/PlayerSlider" with "Prizes/PlayerSlider/PositionText") and the countdown
// "Timer". `homeScreenData` is what the back and home buttons open.
void BuildLeaderboardScene(engine::Scene& scene, std::shared_ptr<ScreenData> homeScreenData);

}  // namespace gorvane
