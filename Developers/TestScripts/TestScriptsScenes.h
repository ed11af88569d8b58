#pragma once
// The scenes of the service test scripts and the battle debug menu.
//
// "ServiceTestScripts":
//   keys 0 to 4        save battle teams (SetBattleTeamTest)
//   key a              log out, once (DisconnectTest)
//   key escape         ease the pulsing ServiceTestScripts/Pulse back to 1 and stop it
//   ServiceTestScripts/AddMissionCard   add a sample mission card under .../Missions
//   ServiceTestScripts/CallMissile      spawn the next effect template at the first monster spot
// "PictureTest": loads the sample IPFS picture through the gateway of the developer tool
//   settings into PictureTest/Picture (it reaches the network).
// "BattleDebugMenu": the debug panel (BattleDebugMenu/DebugPanel/DebugMenu/Page0/<button>),
//   the match debug overlay (BattleDebugMenu/MatchDebug) and the frame-rate graph
//   (BattleDebugMenu/FrameRateGraph).
#include "Platform/Engine/Scene.h"

namespace gorvane {

inline constexpr const char* kServiceTestScriptsScene = "ServiceTestScripts";
inline constexpr const char* kPictureTestScene = "PictureTest";
inline constexpr const char* kBattleDebugMenuScene = "BattleDebugMenu";

void BuildServiceTestScriptsScene(engine::Scene& scene);
void BuildPictureTestScene(engine::Scene& scene);
void BuildBattleDebugMenuScene(engine::Scene& scene);

}  // namespace gorvane
