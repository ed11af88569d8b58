#pragma once
// The scene of the battle result screen. Root "BattleResultScreen" with "Result" (YOU WON or
// DEFEATED), "Opponent", "XpBars/XpBar<i>" (per battle monster: "Level", "Xp", "Before",
// "After", "Photo"; hidden until used), "Rounds/Round<i>", "Rewards" (the reward cards, each
// "Amount", "Icon", "Bonus") with "RewardLock", "Missions" (the progress rows),
// "ContinueButton", "ReportButton", "ExitButton", "Confetti" and the spawn points of the team's
// figures.
#include <memory>

#include "Platform/Engine/Scene.h"
#include "core/UI/ScreenData.h"

namespace gorvane {

class AudioData;
class BattleResultRewardIconData;

inline constexpr const char* kBattleResultScene = "BattleResult";

struct BattleResultSceneData {
    std::shared_ptr<ScreenData> battleLobby, reportPlayer, home;
    std::shared_ptr<BattleResultRewardIconData> rewardIcons;
    std::shared_ptr<AudioData> background, victory, defeat;
};

void BuildBattleResultScene(engine::Scene& scene, const BattleResultSceneData& data);

}  // namespace gorvane
