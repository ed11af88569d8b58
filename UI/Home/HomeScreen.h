#pragma once
// The home screen, the hub of the game. It shows the player's display name, overall rank and
// avatar and the default monster standing in the scene, offers one button per feature screen,
// opens the small popups (notification inbox, settings, profile, and the trainer-name change
// while the account has no display name) over itself, checks whether the server version changed
// since this device last saw one, and asks for its intro dialogue.
//
// The feature buttons open their screen first and only then record the screen-ended analytics
// and close home, so a failed open leaves home open and usable. A button whose screen is not part
// of this build shows a "not available" popover instead of opening anything.
//
// A set-up that cannot finish (a missing service, a failed step) never leaves the player behind
// the loading overlay: the overlay is closed and the failure goes to the shared error report.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Backend/Dbos/MonsterDbo.h"
#include "Gameplay/Monsters/IMonster.h"
#include "Gameplay/Monsters/SpawnPoints.h"
#include "Platform/GameServer/Notice.h"
#include "Platform/Services/EventBus.h"
#include "Platform/Tasks/Cancellation.h"
#include "Platform/Tasks/Task.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Selectable.h"
#include "UI/Core/UIScreen.h"
#include "core/UI/LoadingType.h"
#include "core/UI/ScreenData.h"

namespace gorvane {

namespace gameserver {
class IClient;
class ISession;
class ISocket;
}  // namespace gameserver

class IAuthenticationService;
class IGlobalDatabaseService;
class IIntroDialogueProgressService;
class IMatchmakingService;
class IMonsterPersistence;
class IAccountData;
class IInboxData;
class IProgressData;
class ScreenIntroTextSO;
class HomeScreen;

// One row of the home screen's button table: which button opens which screen, how, and what
// follows once the open has returned.
struct HomeButtonTarget {
    const char* buttonName;                           // the field's name, for logs and tests
    std::shared_ptr<ui::Button> HomeScreen::*button;  // none for the forced name popup
    std::shared_ptr<ScreenData> HomeScreen::*screenData;
    bool isAdditive;
    bool showLoadingScreen;
    LoadingType loadingType;
    bool doubleScene;
    // Raise ReceivePreviousScreenEvent with home's own descriptor after the open.
    bool raisesPreviousScreen;
    // The screen-ended analytics detail; set exactly for the targets after which home closes.
    const char* analyticsDetail;
};

class HomeScreen : public UIScreen {
public:
    // The home scene shows one monster.
    static constexpr int MonsterCount = 1;
    static constexpr const char* CurrentGameVersionKey = "CurrentGameVersion";
    static constexpr const char* OverallLeaderboard = "LEADERBOARD_WIN_OVERALL";
    static constexpr const char* RankFormat = "   Rank: <color=#2DC8FF>#{0}</color>";
    static constexpr const char* Unranked = "unranked";
    // The popover of a button whose screen is not part of this build ({0}: the screen's name).
    static constexpr const char* NotAvailableFormat = "{0} is not available yet.";
    static constexpr const char* SetupFailedMessage =
        "The home screen could not be set up. Please try again.";

    // Editor data.
    std::shared_ptr<ui::Canvas> _rootCanvas;
    std::shared_ptr<ui::Button> _monstersButton, _battleArenaButton, _myTeamsButton,
        _marketplaceButton, _inventoryButton, _myMonsterButton, _leaderboardButton,
        _openNotificationButton, _generateMonsterButton, _settingsButton, _openChatButton,
        _casinoButton, _userContainer, _openMissionsButton;
    std::shared_ptr<ui::Label> _userRank, _usernameText;
    std::shared_ptr<ui::Image> _userImage, _placeholderImage;
    std::shared_ptr<ScreenData> _editDnaScreenData, _battleLobbyScreenData, _myTeamsScreenData,
        _marketplaceScreenData, _inventoryScreenData, _myMonsterScreenData, _leaderboardScreenData,
        _chatScreenData, _casinoScreenData, _monsterGeneratorData, _missionSceneScreenData,
        _notificationScreenData, _settingsScreenData, _profileScreenData,
        _changeDisplayNameScreenData;
    // This screen's own descriptor (scene "HomeScene"), handed on as the previous screen.
    std::shared_ptr<ScreenData> _homeScreenData;
    std::shared_ptr<ScreenIntroTextSO> _introDialogueData;  // may be unset
    std::shared_ptr<ScreenData> _introDialogueScreenData;
    // Where the home monster stands.
    std::vector<std::shared_ptr<MonsterSpawnSystemSettings>> _spawnSystemSettings;
    std::vector<std::shared_ptr<SpawnPoints>> _nearSpawnPoints, _farSpawnPoints;
    // The feedback form's web address (configuration); empty: no form.
    std::string _feedbackFormUrl;

    // The monster object shown on home (none before the spawn, or with an empty roster).
    const std::shared_ptr<IMonster>& Monster() const { return _monster; }

    // Every button of the screen with its target, in the order the set-up wires them, followed
    // by the forced trainer-name popup (no button).
    static const std::vector<HomeButtonTarget>& ButtonTable();

    void Setup() override;
    // Does nothing: the screen reports itself ready at the end of its set-up.
    void Open() override {}
    void Dispose() override;

    // The open operations of the button table.
    tasks::Task<void> OpenMonsterOverviewAsync();
    tasks::Task<void> OpenBattleLobbyAsync();
    tasks::Task<void> OpenMyTeamsAsync();
    tasks::Task<void> OpenMarketplaceAsync();
    tasks::Task<void> OpenInventoryAsync();
    tasks::Task<void> OpenMyMonsterAsync();
    tasks::Task<void> OpenLeaderboardAsync();
    tasks::Task<void> OpenCasinoAsync();
    tasks::Task<void> OpenChatAsync();
    tasks::Task<void> OpenMonsterGenerator();
    tasks::Task<void> OpenMissionScreen();
    tasks::Task<void> OpenNotificationScreen();
    tasks::Task<void> OpenSettingsScreen();
    tasks::Task<void> OpenProfileScreen();
    tasks::Task<void> OpenChangeDisplayNameScreen();
    // Opens the target of one row of the button table.
    tasks::Task<void> OpenTargetAsync(const HomeButtonTarget& target);
    // Opens the feedback form in the platform's browser.
    void HandleOpenSurveyClick();

    // The set-up's operations, also started on their own by the listeners.
    tasks::Task<void> SetUserRank(std::shared_ptr<gameserver::IClient> client,
                                  std::shared_ptr<gameserver::ISession> session);
    tasks::Task<void> FetchAccountDisplayName();
    tasks::Task<void> GetUserCurrentAvatar(std::shared_ptr<gameserver::IClient> client,
                                           std::shared_ptr<gameserver::ISession> session);
    tasks::Task<void> CheckVersionChangeAndShowPopup();

    // Whether the screen of `data` is part of this build (its scene can be loaded).
    static bool IsScreenAvailable(const std::shared_ptr<ScreenData>& data);

private:
    tasks::Task<void> SetupAsync();
    // Steps 2 to 14 of the set-up; false when it ended early at a missing service.
    tasks::Task<bool> RunSetupAsync();
    void ReportSetupFailure(const std::string& what);
    void AddListeners();
    void WireButtons();
    // Step 12: the default monster placed in the scene (a default index outside the roster shows
    // the first monster), then its idle flourishes.
    tasks::Task<void> SpawnDefaultMonsterAsync();
    // Every 5 to 24 seconds (until dispose) the home monster plays its win celebration.
    tasks::Task<void> RandomizeMonsterAnimation();
    void FinishLoadingEvent();
    void HandleSceneFinishedLoadingEvent();

    services::ListenerSet _eventHandles;
    services::EventBus* _eventService = nullptr;
    std::shared_ptr<IAuthenticationService> _authenticationService;
    std::shared_ptr<IMonsterPersistence> _monsterPersistence;
    std::shared_ptr<IMatchmakingService> _matchmakingService;
    std::shared_ptr<IAccountData> _userdatabaseService;
    std::shared_ptr<IInboxData> _inboxData;
    std::shared_ptr<IProgressData> _progressData;
    std::shared_ptr<IIntroDialogueProgressService> _introDialogueProgressService;
    std::shared_ptr<IGlobalDatabaseService> _globalDatabaseService;
    std::shared_ptr<tasks::CancellationTokenSource> _cancellationTokenSource;
    std::vector<MonsterDbo> _shownMonsters;
    std::shared_ptr<IMonster> _monster;
    services::Subscription _streamPresenceListener;
    // Set while the overlay is closed after a failed set-up, so that this close asks for no
    // intro dialogue.
    bool _closingAfterFailure = false;
};

}  // namespace gorvane
