#pragma once
// The pre-battle screen inside the loading overlay's battle container: an
// entry animation of two banners, then both players' names and ranks with a
// portrait of every monster, and a countdown to the match start. It shows
// what the battle loader announces and sends back only the end of its entry
// animation. It listens while the container is on.
#include <functional>
#include <memory>
#include <string>

#include "Gameplay/Battle/BattleTypes.h"
#include "Platform/Render2D/Animator.h"
#include "Platform/Services/EventBus.h"
#include "Platform/Tasks/Task.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/Label.h"
#include "UI/Core/UIScreen.h"

namespace gorvane {

class AudioData;
class GenesisIcon;
class IAudioService;

class MonsterLoadingPortrait : public engine::Component {
public:
    // Editor data.
    std::shared_ptr<ui::Image> _monsterPhoto;
    std::shared_ptr<GenesisIcon> gIcon;
    std::shared_ptr<ui::Label> monsterName;
    services::ListenerSet EventHandles;

    // Fills the portrait; `isFlipped` mirrors the photo horizontally.
    void Setup(const MonsterDbo& monster, std::shared_ptr<engine::Sprite> monsterPhoto,
               bool isFlipped);
};

// The banners' entry: both slide into place, then the end is announced.
class BattleLoadingAnimation : public engine::Component {
public:
    static constexpr float Duration = 1.0f;

    // Editor data.
    std::shared_ptr<engine::GameObject> _foundImage;
    std::shared_ptr<engine::GameObject> _battleImage;

    void StartAnimation();
};

class BattleLoading : public UIScreen {
public:
    static constexpr const char* LOADING_MESSAGE_FORMAT =
        "Match starting in <color=#FFB000> {0} secs...</color>";
    static constexpr const char* StartingNowText = "Match starting <color=#FFB000>now</color>.";
    static constexpr const char* readyAnimationName = "ready";
    static constexpr int FillDelay = 1500;

    // Editor data.
    std::shared_ptr<ui::Label> playerName;
    std::shared_ptr<ui::Label> playerRank;
    std::shared_ptr<ui::Label> enemyName;
    std::shared_ptr<ui::Label> enemyRank;
    std::shared_ptr<ui::Label> timer;
    std::shared_ptr<ui::Label> _loadingBattleText;
    std::shared_ptr<engine::GameObject> playerPortraitParent;
    std::shared_ptr<engine::GameObject> enemyPortraitParent;
    std::function<std::shared_ptr<MonsterLoadingPortrait>(engine::GameObject& parent)>
        _portraitTemplate;
    std::shared_ptr<engine::GameObject> preScreen;
    std::shared_ptr<render2d::Animator> animPortraits;
    std::shared_ptr<BattleLoadingAnimation> _battleLoadingAnimation;
    std::shared_ptr<AudioData> _audioData;
    int oneSecDelay = 1000;
    int secondsToStart = 5;

    void Dispose() override;
    void HandleSetupBattleLoadingUIEvent(const SetupBattleLoadingUIEvent& e);
    tasks::Task<void> SetupAnimationAsync();
    // Starts the entry animation at once (for editor bindings).
    void AnchoringTest();
    void SetLoadingText(const std::string& text);
    void SetTextsLoadingScreen(const BattleLoadingPlayerInfo& self,
                               const BattleLoadingPlayerInfo& enemy);
    tasks::Task<void> SetupLoadingScreenInfo(BattleLoadingPlayerInfo self,
                                             BattleLoadingPlayerInfo enemy,
                                             BattleMonstersData battleMonsters);

    bool FinishedEntryAnimation() const { return finishedEntryAnimation; }

protected:
    void OnEnable() override;
    void OnDisable() override { Dispose(); }

private:
    bool StillShown() const;

    bool finishedEntryAnimation = false;
    std::shared_ptr<IAudioService> _audioService;
    services::ListenerSet _eventHandles;
};

// The battle container's content as the overlay makes it, in `container`.
std::shared_ptr<BattleLoading> MakeBattleLoading(engine::GameObject& container);

}  // namespace gorvane
