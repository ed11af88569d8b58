#pragma once
// The screen on which the player prepares a battle: the battle team as figures, slot cards and
// profile slots, the details of the monster last picked, a rough count of players online, the
// battle-mode headline, the rounds and loot pot options, the find-match button and a training
// match against the computer. It offers to rejoin an unfinished match when it opens, and opens
// the battle screen once a match has been joined. It makes no server call of its own: the team
// and the loot pot go through the player data service, matches through the matchmaking service.
#include <memory>
#include <string>
#include <vector>

#include "Platform/Engine/Assets.h"
#include "Platform/GameServer/Fwd.h"
#include "Platform/GameServer/Notice.h"
#include "Platform/Services/EventBus.h"
#include "Platform/Tasks/Task.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Selectable.h"
#include "UI/BattleLobby/LobbyEvents.h"
#include "UI/Core/UIScreen.h"
#include "core/UI/LoadingType.h"
#include "core/UI/ScreenData.h"

namespace gorvane {

class BackToHomeButton;
class BattleRoundsPopUpController;
class IAudioService;
class IAuthenticationService;
class IIntroDialogueProgressService;
class IMatchmakingService;
class IMonsterPersistence;
class IBattleTeamData;
class IProgressData;
class IWalletData;
class LootPotPopup;
class Manager;
class MonsterDataInfoManager;
class MonsterSpawnSystemSettings;
class PopupEquipItemSystem;
class ScreenIntroTextSO;
class SpawnPoints;
class TutorialScreen;
struct AfterJoinMatchEvent;
struct MatchmakingMatchEvent;

class BattleLobbyScreen : public UIScreen {
public:
    static constexpr const char* SelectMonster = "Select a Monster";
    static constexpr const char* BattleModeText = "<color=#FFB000>{0}V{0}</color>";
    static constexpr int MinPlayersOnline = 10;
    static constexpr int MaxPlayersOnline = 30;
    static constexpr const char* MonstersSelectedPref = "LobbyMonstersSelected";
    static constexpr const char* ReconnectMessage = "Do you want to reconnect to the match?";

    // Editor-set.
    std::shared_ptr<ui::Canvas> _rootCanvas;
    std::vector<std::shared_ptr<Manager>> _managers;
    std::shared_ptr<ui::Button> _findMatchButton, _startNpcMatchButton;
    std::shared_ptr<BackToHomeButton> _homeButton, _backButton;
    // Opens the battle-mode picker (the lobby closes like on its other navigation buttons).
    std::shared_ptr<BackToHomeButton> _battleModesButton;
    std::shared_ptr<ui::Label> _usernameText, _battleModeText, _battleModeUpdatedNumber,
        _battleModeOutdatedNumber, _playersOnlineText;
    float topPosition = 40, middlePosition = 0, bottomPosition = -40;
    float duration = 0.3f;
    int vibrato = 3;
    float strengthMult = 0.2f;
    std::shared_ptr<LootPotPopup> _lootPotPopup;
    // The rounds chooser; the rounds button's ShowBattleRoundsEvent shows it.
    std::shared_ptr<BattleRoundsPopUpController> _battleRoundsPopUp;
    std::shared_ptr<ScreenData> _myMonsterScreenData, _battleLobbyScreenData, _battleScreenData,
        _introDialogueScreenData;
    std::shared_ptr<ScreenIntroTextSO> _introDialogueData;
    std::shared_ptr<MonsterDataInfoManager> _monsterDataInfoManager;
    std::shared_ptr<TutorialScreen> _tutorialScreen;
    // One button per battle-item slot: button i opens the equip popup for slot i.
    std::vector<std::shared_ptr<ui::Button>> _buttonsItems;
    std::shared_ptr<PopupEquipItemSystem> _popupItem;
    std::vector<std::shared_ptr<MonsterSpawnSystemSettings>> _spawnSystemSettings;
    std::vector<std::shared_ptr<SpawnPoints>> _nearSpawnPoints, _farSpawnPoints;

    void Setup() override;
    void Dispose() override;

    // The battle-mode headline for n filled slots when the last one shown was p.
    struct Headline {
        std::string outdated;                // the outdated label's text
        std::optional<std::string> updated;  // the updated label's text (none: unchanged)
        std::string suffix;                  // `_battleModeText`
        bool animates = false;
    };
    static Headline HeadlineFor(int n, int p);
    // The users-online banner for a count.
    static std::string UsersOnlineText(int count);
    // The non-empty ids, each once, in the order of their first occurrence.
    static std::vector<std::string> RemoveDuplicateStrings(const std::vector<std::string>& array);

    void BattleTextAnimation(int monsterCount);
    tasks::Task<void> SetCurrentBattleTeamAsync(
        std::vector<std::string> monstersId, int battleMode,
        std::function<void(const SetBattleMonstersResponse&)> callback);
    tasks::Task<void> OpenBattleAsync(bool isReconnection);
    void OpenMyMonster(int index, std::shared_ptr<IMonsterCard> monsterCard);
    tasks::Task<void> GetUsersOnline();
    tasks::Task<void> CheckForOngoingMatch();
    tasks::Task<void> HandleReconnectConfirmButtonClick(bool onConfirm);
    void HandleMatchWithNpcRpc();
    void HandleCloseButtonClick(const std::string& nameButton);
    void HandleOpenTutorialClick();
    void HandleButtonClick(int slotId);
    void SetUsername();
    void SetupManagers();
    bool FinishedLoading() const { return finishedLoading; }

protected:
    void OnDestroy() override { Dispose(); }

private:
    tasks::Task<void> SetupAsync();
    tasks::Task<bool> RunSetupAsync();
    // The steps of the set-up, in order.
    bool FindServices();
    void PrepareCanvasAndAnalytics();
    void ListenToLobbyEvents(const std::weak_ptr<BattleLobbyScreen>& weak);
    void SetupButtons(const std::weak_ptr<BattleLobbyScreen>& weak);
    void ListenToStreamPresence();
    void StartLobbyFetches();
    tasks::Task<void> LoadAndSpawnTeamAsync();
    tasks::Task<void> SetupPanelsAsync(std::weak_ptr<BattleLobbyScreen> weak);
    void StartIntroDialogue();
    tasks::Task<void> OpenMyMonsterAsync(int index, std::shared_ptr<IMonsterCard> monsterCard);
    void HandleMonsterCardSelectedEvent(const SelectMonsterEvent& e);
    void HandleTeamMonsterSelectedEvent(const SetMonstersToBattleEvent& e);
    void HandleMatchmakingMatchEvent(const MatchmakingMatchEvent& e);
    // Joins through the matchmaking service; `_joining` holds unless the join fails.
    tasks::Task<void> JoinAsync(std::shared_ptr<IMatchmakingService> matchmaking,
                                std::string matchId, bool isReconnection);
    void HandleAfterJoinMatchEvent(const AfterJoinMatchEvent& e);
    void HandleOnCloseSceneEvent(const CloseSceneEvent& e);
    void HandleShowLootPotPopUpEvent(const ShowLootPotPopUpEvent& e);
    void HandleMonsterSelectedEvent(const ConfirmSelectMonsterEvent&) {}
    void FinishLoadingEvent();
    // The rounds, loot pot and equip popups show one at a time: opening one closes the others.
    enum class OptionPopup { Rounds, LootPot, Equip };
    void CloseOptionPopups(OptionPopup keep);
    void SetMatchButtonsInteractable(bool value);
    void CloseAfter(ReasonsToEnded reason, const std::string& detail);

    services::EventBus* _eventService = nullptr;
    std::shared_ptr<IAuthenticationService> _authenticationService;
    std::shared_ptr<IAudioService> _audioService;
    std::shared_ptr<IWalletData> _userDatabaseService;
    std::shared_ptr<IBattleTeamData> _battleTeamData;
    std::shared_ptr<IProgressData> _progressData;
    std::shared_ptr<IMonsterPersistence> _monsterPersistence;
    std::shared_ptr<IMatchmakingService> _matchmakingService;
    std::shared_ptr<IIntroDialogueProgressService> _introDialogueProgressService;
    std::shared_ptr<gameserver::ISocket> _socket;
    services::Subscription _streamPresenceListener;
    services::ListenerSet _eventHandles;
    std::vector<MonsterDbo> _team;
    bool finishedLoading = false;
    bool _setupRunning = false;
    bool _closed = false;
    bool _joining = false;
    bool _searchStarted = false;
    bool _openingBattle = false;
    bool _disposed = false;
};

}  // namespace gorvane
