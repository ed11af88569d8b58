#pragma once
// The missions screen's scene (its ScreenData: data/ScreenData/Missions.json):
//   MissionScreen/{Background, Content (shown once the account is read)/{
//       Title, TimeToReset, MissionCoins, CloseButton/Label,
//       OngoingMissions/<cards>, CompletedMissions (hidden until the first completed)/<cards>}}
// Each card is a MissionInfoTemplate::Template() copy.
#include "Platform/Engine/Scene.h"

namespace gorvane {

inline constexpr const char* kMissionsScene = "Missions";

void BuildMissionsScene(engine::Scene& scene);

}  // namespace gorvane
