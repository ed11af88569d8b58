#pragma once
// The screen on which the player picks how many monsters fight per side. 1V1 opens the screen
// for building a battle team; 2V2 and 3V3 start matchmaking at once behind the match-making
// overlay, join the match found and open the battle. It also leads back to the lobby and home.
#include <memory>
#include <string>

#include "Platform/Engine/Assets.h"
#include "Platform/Services/EventBus.h"
#include "Platform/Tasks/Task.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Selectable.h"
#include "Platform/UI/Toggle.h"
#include "UI/Core/UIScreen.h"
#include "core/UI/LoadingType.h"
#include "core/UI/ScreenData.h"

namespace gorvane {

struct AfterJoinMatchEvent;
struct MatchmakingMatchEvent;

class BattleSelectScreen : public UIScreen {
public:
    static constexpr const char* BattleModeTextFormat = "{0}V{1} BATTLE";
    static constexpr const char* BattleModeDescriptionTextFormat =
        "SELECT YOUR {0} BEST MONSTER AND FIGHT TO THE END!";
    static constexpr const char* StartBattleText = "START THE BATTLE WITH YOUR SELECTED TEAM";
    static constexpr const char* StartBattleButtonText = "START BATTLE";
    static constexpr const char* SelectTeamButtonText = "SELECT TEAM";
    // Told when the battle team has fewer monsters than the chosen mode fights with.
    static constexpr const char* TeamTooSmallTextFormat =
        "A {0}V{0} battle needs {0} monsters in your battle team.";

    // Editor-set.
    std::shared_ptr<ui::Toggle> _battleModeOneToggle, _battleModeTwoToggle, _battleModeThreeToggle;
    std::shared_ptr<engine::Sprite> _selectedToggleSprite, _unselectedToggleSprite,
        _battleModeOneSprite, _battleModeTwoSprite, _battleModeThreeSprite;
    std::shared_ptr<ui::Image> _selectedModeImage;
    std::shared_ptr<ui::Label> _selectedModeText, _selectedModeDescriptionText, _confirmButtonText;
    std::shared_ptr<ui::Button> _confirmButton, _backButton, _homeButton;
    std::shared_ptr<ScreenData> _battleScreenData, _battleLobbyScreenData, _buildTeamScreenData,
        _homeScreenData, _loadingScreenData;

    void Setup() override;
    void Open() override;
    void CloseSelf() override;

    void HandleBattleModeOneToggleValueChanged(bool isOn);
    void HandleBattleModeTwoToggleValueChanged(bool isOn);
    void HandleBattleModeThreeToggleValueChanged(bool isOn);
    void HandleSelectTeamButtonClick();
    // The filled slots of the roster's battle team.
    static int TeamSize();
    void HandleBackButtonClick();
    void HandleHomeButtonClick();

    tasks::Task<void> StartMatchmakingAsync(int battleMode);
    tasks::Task<void> OpenBattleAsync();
    tasks::Task<void> OpenBuildTeamAsync();
    tasks::Task<void> OpenBattleLobbyAsync();
    tasks::Task<void> OpenHomeAsync();

    bool Searching() const { return _searching; }

private:
    void ShowMode(int mode, const std::shared_ptr<ui::Toggle>& toggle, bool isOn);
    void HandleMatchmakingMatchEvent(const MatchmakingMatchEvent& e);
    void HandleAfterJoinMatchEvent(const AfterJoinMatchEvent& e);
    tasks::Task<void> CheckEnabledBattleModes();
    tasks::Task<void> OpenAsync(std::shared_ptr<ScreenData> data, LoadingType type);
    static std::shared_ptr<ui::Image> ImageOf(const std::shared_ptr<ui::Toggle>& toggle);

    services::EventBus* _eventService = nullptr;
    services::ListenerSet _eventHandles;
    std::shared_ptr<ui::Image> _battleModeOneImage, _battleModeTwoImage, _battleModeThreeImage;
    bool _searching = false;
    bool _joining = false;
    bool _opening = false;
    bool _closed = false;
};

}  // namespace gorvane
