/*
 * Declares lobby controls that are tied together by events and the matchmaking service, not by
 * pointers to one another. The reserved pot event has a handler in both the loot pot chooser and
 * the options row, so one change of the pot can reach the two of them. Handlers are gathered in
 * listener sets that have to be emptied at teardown, or the bus could call into destroyed
 * controls. The editor-set widgets have to be in place before Setup or Initialize hooks them up.
 */
#pragma once
// The battle lobby's controls around matchmaking: the find-match button with its introduction
// text (FindMatchManager), the options row with the mode text, the loot pot value, the rounds
// and loot pot buttons and the back-to-home button (OptionsManager), the loot pot chooser
// (LootPotPopup) and the rounds chooser (BattleRoundsPopUpController).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Audio/AudioData.h"
#include "Backend/Types/LootPotType.h"
#include "Platform/Services/Action.h"
#include "Platform/Services/EventBus.h"
#include "Platform/Tasks/Task.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Selectable.h"
#include "UI/BattleLobby/LobbyEvents.h"
#include "core/Core/SceneSystem.h"

namespace gorvane {

// Forward declarations are enough because the header holds these types through shared_ptr or takes
// them by reference; a source file that calls into them needs the full definitions.
class IAudioService;
class IMatchmakingService;
class IMonsterPersistence;
class IWalletData;
class BackToHomeButton;
struct UpdateUserReservedPotEvent;

enum class FindMatchState : std::int32_t {
    SelectFirstMonster = 0,
    BattleModeSelectedAndRoundTurn = 1,
    FindingMatch = 2,
    CancelMatch = 3,
};

class FindMatchManager : public Manager {
public:
    static constexpr const char* SelectMonsterText = "START SELECTING A MONSTER.";
    // One argument fills both places, so a team size of 3 reads 3V3 BATTLE. The colour tag needs a
    // label that reads rich text.
    static constexpr const char* FormatTeamSelectedText =
        "{0}V{0} BATTLE <color=#FFE00D>READY, LETS GO</color>";
    static constexpr const char* FindingBattleText = "FINDING A BATTLE...";
    static constexpr const char* CancelButtonText = "CANCEL";
    static constexpr const char* FindButtonText = "Find Match";
    static constexpr float DisableCanvasGroup = 0.5f;

    // Editor-set.
    std::shared_ptr<engine::GameObject> _vfxSearching;
    std::shared_ptr<ui::Button> _findMatchButton;
    std::shared_ptr<ui::Label> _findMatchText, _introductionText;
    std::shared_ptr<ui::CanvasGroup> _canvasGroup;
    std::shared_ptr<AudioData> _findMatchButtonAudioData, _findMatchMusicAudioData,
        _backgroundMusicAudioData;

    void Setup() override;
    void Dispose() override;

    void UpdateMonsterTeam(int index);
    void ChangeTextIntroduction(bool isSearchingMatch);
    void ChangeState(FindMatchState state);
    void StartMatchmaking(int battleMode);
    void FindMatch();
    tasks::Task<void> CancelMatchmaking();
    void HandleFindMatchButtonClick();
    void HandleCancelFindMatchButtonClick();
    void HandleCancelMatchmakingEvent(const CancelMatchmakingEvent&);

    FindMatchState CurrentState() const { return _currentFindMatchState; }
    int SelectedBattleMode() const { return _selectedBattleMode; }

protected:
    // Destruction goes through Dispose as well, so Dispose can run twice when the owner has
    // already called it and has to tolerate the second call.
    void OnDestroy() override { Dispose(); }

private:
    // One button serves both roles and one subscription holds its click. Wiring one role therefore
    // has to replace the other, or a single click would both find and cancel.
    void AddListenerFindMatchButton();
    void AddListenerCancelMatchButton();
    void SetButtonInteractable(bool value);
    void PlayMusic(const std::shared_ptr<AudioData>& data);

    int _selectedBattleMode = 0;
    FindMatchState _currentFindMatchState = FindMatchState::SelectFirstMonster;
    std::shared_ptr<IMonsterPersistence> _monsterPersistence;
    std::shared_ptr<IAudioService> _audioService;
    std::shared_ptr<IMatchmakingService> _matchmakingService;
    services::ListenerSet _eventHandles;
    services::Subscription _teamChange;
    // The find-match button's click (find or cancel, by state).
    services::Subscription _findMatchClick;
};

class LootPotPopup : public engine::Component {
public:
    struct LootPotOption {
        LootPotType _lootPotType = LootPotType::None;
        std::shared_ptr<ui::Button> _lootPotButton;
        LootPotType LootPotType() const { return _lootPotType; }
        const std::shared_ptr<ui::Button>& LootPotButton() const { return _lootPotButton; }
    };
    // Free play shares its value with None, so _lootPotSelected looks the same before a choice and
    // after choosing the free pot.
    static constexpr LootPotType FreeLootPotType = LootPotType::None;

    // Editor-set.
    std::vector<LootPotOption> _lootPotOptions;
    std::shared_ptr<ui::Button> _closeButton;

    void Initialize();
    void ShowPopUp(bool value);
    void GetCurrentLootPot();
    void SetLootPotMatchMaking(LootPotType lootPotType);
    void HandleLootPotOptionClick(LootPotType lootPotType);
    void ChangeLootPot(LootPotType lootPotType);
    void HandleCloseButtonClick() { ShowPopUp(false); }
    void HandleChangeModeLootPotEvent(const ChangeModeLootPotEvent& event);
    void HandleReceivedChangeLootPot(const UpdateUserReservedPotEvent& event);

    LootPotType Selected() const { return _lootPotSelected; }

protected:
    // The popup declares no Dispose, so its listeners are dropped here, before an event can reach
    // a destroyed object.
    void OnDestroy() override { _eventHandles.RemoveAll(); }

private:
    void SetListeners();

    LootPotType _lootPotSelected = LootPotType::None;
    bool _initialized = false;
    std::shared_ptr<IWalletData> _userDatabaseService;
    services::ListenerSet _eventHandles;
};

class OptionsManager : public Manager {
public:
    enum class Mode : std::int32_t { Free = 0, Ruthless = 1 };
    static constexpr const char* FormatLootPot = "{0}";

    // Editor-set.
    std::shared_ptr<ui::Label> _modeText, _lootPotText;
    std::shared_ptr<ui::Button> _battleRoundsButton, _lootPotOption;
    std::shared_ptr<engine::GameObject> _toggleOn, _toggleOff;
    std::shared_ptr<BackToHomeButton> _backToHomeButton;

    void Setup() override;
    // This class declares no OnDestroy of its own, unlike FindMatchManager, so its own clean-up
    // depends on Dispose being reached through the base or the owner.
    void Dispose() override;
    void SetModeText(int lootPotType);
    void HandleSetLootPotEvent(const UpdateUserReservedPotEvent& event);

private:
    void SetListeners();
    void SetBackToHomeButton();
    void ButtonAudioSetup();

    services::ListenerSet _eventHandles;
};

class BattleRoundsPopUpController : public SceneSystem {
public:
    // The values are the round counts themselves, so x3 converts to the 3 that the int-based
    // methods take. Renumbering them would change the number of rounds.
    enum class BattleRounds : std::int32_t { x1 = 1, x3 = 3 };
    // The option defaults to one round, so the three-round button needs its value set to x3
    // explicitly; otherwise both buttons would stand for one round.
    struct RoundOption {
        std::shared_ptr<ui::Button> _button;
        BattleRounds _battleRoundsOption = BattleRounds::x1;
    };

    // Editor-set.
    RoundOption _oneRoundOption, _threeRoundsOption;
    std::shared_ptr<ui::Button> _closePopUp;

    void Initialize();
    void ShowPopUp();
    void ClosePopUp();
    void SetBattleRounds(int rounds);
    void HandleChangeBattleOption(int battleRounds);

private:
    bool _initialized = false;
    std::shared_ptr<IMatchmakingService> _matchmakingService;
};

}  // namespace gorvane
