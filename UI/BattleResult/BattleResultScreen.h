#pragma once
// The screen shown after a battle: whether the player won, the opponent, an experience bar per
// battle monster, the reward cards (loot pot won, missions completed in this battle, level-up
// rewards), the mission progress rows, the result music then the background music. It leaves
// the match on the server once, during its set-up, and lays the battle team out again. From it
// the player continues to the battle lobby, reports the opponent or leaves.
//
// The results come from the finished match's battle service, whose life ends with the leave:
// the screen takes its own copy of everything it shows before it starts the leave.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Audio/AudioData.h"
#include "Audio/AudioTypes.h"
#include "Backend/Dbos/MissionDbo.h"
#include "Backend/Dbos/MonsterDbo.h"
#include "Backend/Struct/UserPresence.h"
#include "Backend/Types/CoinType.h"
#include "Gameplay/Battle/BattleTypes.h"
#include "Platform/Engine/Assets.h"
#include "Platform/Tasks/Task.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Selectable.h"
#include "Platform/UI/Slider.h"
#include "UI/Core/UIScreen.h"
#include "core/Core/SceneSystem.h"
#include "core/UI/ScreenData.h"

namespace gorvane {

class BackToHomeButton;
class BattleResultRewardIconData;
class IAudioService;
class IBattleService;
class IItemService;
class IMatchmakingService;
class IMonsterPersistence;
class IMonsterGrowthData;
class MissionInfoTemplate;
class MonsterSpawnSystemSettings;
class SpawnPoints;

class XpBarController : public engine::Component {
public:
    static constexpr const char* MaxLevelText = "Max Level";
    static constexpr const char* XpTextFormat = "+{0} XP";

    // Editor-set.
    std::shared_ptr<ui::Label> _xpValueText, _levelText;
    std::shared_ptr<ui::Slider> _xpSlider, _xpGainedSlider;
    std::shared_ptr<ui::Image> _monsterPhoto;

    void Setup(const MonsterDbo& monster, std::shared_ptr<engine::Sprite> monsterPhoto,
               float xpGained);

    // The bar before and after the battle, as fractions of the level (floating point).
    struct Fill {
        float before = 1, after = 1;
        bool maxLevel = true;
    };
    static Fill FillFor(std::uint32_t xp, std::uint32_t nextLvl, float xpGained);
};

class RewardCardView : public engine::Component {
public:
    // Editor-set.
    std::shared_ptr<ui::Label> _rewardText;
    std::shared_ptr<ui::Image> _rewardIcon;
    std::shared_ptr<engine::GameObject> _rewardBonus;

    void Setup(std::shared_ptr<engine::Sprite> rewardIcon, float rewardAmount, bool isBonus);
    void Show();
    void Hide();
};

class ConfettiParticlesControlller : public engine::Component {
public:
    // Editor-set: switched on after a win.
    std::vector<std::shared_ptr<engine::GameObject>> _particleObjects;

protected:
    void Awake() override;
};

class RoundResultDisplay : public engine::Component {
public:
    // Editor-set.
    engine::Color _lostColor{0.8f, 0.2f, 0.2f, 1}, _wonColor{0.2f, 0.8f, 0.3f, 1};
    std::shared_ptr<ui::Image> _iconImage;
    std::shared_ptr<engine::Sprite> _lostSprite, _wonSprite;
    std::shared_ptr<ui::Label> _roundText;

    void Setup(bool isWinner);
    bool ShowsWin() const { return _won; }

private:
    bool _won = false;
};

class RoundResultManager : public Manager {
public:
    // Editor-set: one per possible round.
    std::vector<std::shared_ptr<RoundResultDisplay>> _roundResultDisplays;

    void Setup() override;
    void DisplayResult(const std::vector<RoundResult>& roundResults);
};

class BattleResultScreen : public UIScreen {
public:
    static constexpr const char* WonText = "YOU WON";
    static constexpr const char* DefeatedText = "DEFEATED";
    static constexpr const char* PlayerNameTextFormat = "You played: <color=#FFB000>@{0}</color>";
    static constexpr const char* ReportPlayerTextFormat = "Report <color=#FFB000>@{0}</color>";
    static constexpr int OneSecMultiply = 1000;
    static constexpr int CardInterval = 180;     // ms between two reward cards
    static constexpr int MissionInterval = 200;  // ms after each mission row
    static constexpr const char* NpcUserId = "npc";

    // Editor-set.
    std::shared_ptr<ui::Canvas> _rootCanvas;
    std::shared_ptr<ui::Button> _continueButton, _reportButton;
    std::shared_ptr<BackToHomeButton> _exitButton;
    std::shared_ptr<ui::Label> _resultText, _opponentNameText;
    std::vector<std::shared_ptr<XpBarController>> _xpBarControllers;
    std::shared_ptr<ScreenData> _battleLobbyData, _reportPlayerData;
    std::shared_ptr<AudioData> _backgroundAudioData, _backgrounVictoryAudioData,
        _backgroundDefeatAudioData;
    std::shared_ptr<engine::GameObject> _missionContainer;
    engine::Prefab _missionTemplate;
    std::shared_ptr<engine::GameObject> _rewardContainer, _lockRewardObject;
    engine::Prefab _rewardCardTemplate;
    std::shared_ptr<BattleResultRewardIconData> rewardsIconData;
    std::shared_ptr<RoundResultManager> _roundResultManager;
    std::vector<std::shared_ptr<MonsterSpawnSystemSettings>> _spawnSystemSettings;
    std::vector<std::shared_ptr<SpawnPoints>> _nearSpawnPoints, _farSpawnPoints;

    // Everything the screen shows of the finished match, copied before the leave.
    struct Results {
        std::optional<bool> isWinner;
        std::string enemyName;
        std::shared_ptr<UserPresence> enemy;
        std::vector<IMonsterWithPhoto> battleMonsters;
        std::vector<float> expEarned;
        float lootpotWon = 0;
        std::vector<MissionDbo> postBattleMissionData, preBattleMissionData;
        std::vector<MonsterDbo> updatedMonsters;
        std::vector<RoundResult> roundResults;
    };
    static Results CopyResults(IBattleService& battle);

    // What a monster's level-up check does with the level stored on the device.
    enum class LevelCheck { FirstSeen, Unchanged, LevelUp };
    static LevelCheck CheckLevel(int stored, std::uint32_t level);
    static std::string LevelPreferenceKey(const std::string& nftId) {
        return "Monster" + nftId + "Level";
    }

    void Setup() override;
    void Dispose() override;

    void HandleContinueButtonClick();
    void HandleReportButtonClick();
    tasks::Task<void> OpenBattleLobbyAsync();
    tasks::Task<void> OpenReportPlayerAsync();
    tasks::Task<void> ShowRewards();
    tasks::Task<void> SetupMissionsProgress();
    tasks::Task<void> SetupMissions();
    tasks::Task<void> SetupMissionRewards();
    tasks::Task<void> SetupLevelUpRewards();
    tasks::Task<void> StartAudiosAfterBattle(bool isWinner);
    // The wait after the result clip before the background music: whole seconds of it in ms.
    static int MusicDelayMs(float clipSeconds);

    const Results& results() const { return _results; }
    const std::vector<std::shared_ptr<RewardCardView>>& RewardCards() const { return _rewardCards; }
    bool LeftMatch() const { return _leftMatch; }

protected:
    void OnDestroy() override { Dispose(); }

private:
    tasks::Task<void> SetupAsync();
    // Steps 8 to 13 of the set-up; the leave follows them whatever happens.
    tasks::Task<void> ShowResultsAsync();
    tasks::Task<std::shared_ptr<engine::Sprite>> LoadIcon(CoinType coin);
    tasks::Task<std::shared_ptr<engine::Sprite>> LoadSprite(std::string key);
    std::shared_ptr<RewardCardView> AddRewardCard();
    void HideLock();

    std::shared_ptr<IMonsterGrowthData> _userDatabaseService;
    std::shared_ptr<IMonsterPersistence> _monsterPersistence;
    std::shared_ptr<IAudioService> _audioService;
    std::shared_ptr<IItemService> _itemService;
    std::shared_ptr<IMatchmakingService> _matchmakingService;
    Results _results;
    std::vector<std::shared_ptr<RewardCardView>> _rewardCards;
    std::vector<MonsterDbo> _team;
    bool rewardLocked = false;
    bool _won = false;
    bool _leftMatch = false;
    bool _opening = false;
    services::Subscription _exitSubscription;
};

}  // namespace gorvane
