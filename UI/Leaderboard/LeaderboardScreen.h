#pragma once
// The leaderboard screen. The catalogue's tabs name the leaderboard families; a family with an
// all-time and a weekly board shows the weekly switch. For the board chosen it shows the first
// 100 rows, the player's own row, a slider placing the player between the first and the last
// row, the board's prizes (weekly and tournament boards) and the countdown to the next reset.
// A board read in the last minute is shown from the screen's cache. An answer that arrives for a
// board that is no longer chosen is kept in the cache but not shown.
//
// The player's selected monster stands in the scene behind the lists. Its back and home buttons
// close it and open the home screen.
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Backend/Dbos/MonsterDbo.h"
#include "Backend/Dbos/TabDbo.h"
#include "Backend/Services/IGlobalDatabaseService.h"
#include "Backend/Struct/LeaderboardObject.h"
#include "Backend/Types/LeaderboardBattleModeType.h"
#include "Gameplay/Monsters/SpawnPoints.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Services/EventBus.h"
#include "Platform/Tasks/Task.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Selectable.h"
#include "UI/Core/UIScreen.h"
#include "UI/Leaderboard/LeaderboardParts.h"
#include "core/UI/ScreenData.h"

namespace gorvane {

class IAuthenticationService;
class IMonsterPersistence;
class ILeaderboardData;
class ToggleForPanels;

struct LeaderboardCache {
    LeaderboardObject SelfRecord;
    std::vector<LeaderboardObject> PlayerRecords;
    std::chrono::system_clock::time_point ExpireTime;
};

class LeaderboardScreen : public UIScreen {
public:
    static constexpr int LeaderboardLimit = 100;
    static constexpr const char* AllTime = "ALL TIME";
    static constexpr const char* Weekly = "WEEKLY";

    // Editor data.
    std::shared_ptr<LeaderboardPositionTemplate> _playerPosition;
    engine::Prefab _templateLeaderboardPosition;
    std::shared_ptr<engine::GameObject> _contentSpawn;
    std::vector<std::shared_ptr<LeaderboardPositionTemplate>> _leaderboardPositions;
    std::shared_ptr<ui::Button> _homeButton;
    std::shared_ptr<ui::Button> _backButton;
    std::shared_ptr<ScreenData> _homeScreenData;
    std::shared_ptr<LeaderboardPrizesHolder> _leaderboardPrizesHolder;
    std::shared_ptr<LeaderboardTimer> _timer;
    std::shared_ptr<ToggleForPanels> _weeklyToggle;
    std::shared_ptr<ui::Label> _toggleLabel;
    int _animationDelay = 100;
    int _animateCards = 15;
    std::shared_ptr<engine::GameObject> _tabsContainer;
    engine::Prefab _tabTemplate;
    std::shared_ptr<engine::GameObject> _loading;
    // Where the selected monster stands.
    std::vector<std::shared_ptr<MonsterSpawnSystemSettings>> _spawnSystemSettings;
    std::vector<std::shared_ptr<SpawnPoints>> _nearSpawnPoints;
    std::vector<std::shared_ptr<SpawnPoints>> _farSpawnPoints;
    LeaderboardBattleModeType _currentFilter = LeaderboardBattleModeType::LEADERBOARD_WIN_MATCH_1;
    // Injected in tests; the engine's UTC clock otherwise.
    UtcClock _utcNow;

    void Setup() override;
    void Open() override;
    void Dispose() override;

    void HandleChooseBattleModeFilter(const BattleModeFilterEvent& e);
    void UpdateWeeklyToggle(bool value);
    tasks::Task<void> UpdateFilter(std::string boardName);

    LeaderboardBattleModeType CurrentFilter() const { return _currentFilter; }
    bool IsWeekly() const { return _isWeekly; }
    const std::vector<std::shared_ptr<LeaderboardTab>>& Tabs() const { return _tabsList; }

private:
    void ShowBoard();
    // Stands the selected monster in the scene, then wires the buttons and the first prizes.
    tasks::Task<void> FinishSetupAsync();
    void LeaveForHome();
    tasks::Task<void> OpenHomeAsync();
    static std::string NameOf(LeaderboardBattleModeType board);

    bool _isWeekly = true;
    bool _disposed = false;
    services::ListenerSet _listeners;
    services::EventBus* _eventService = nullptr;
    std::shared_ptr<IAuthenticationService> _authenticationService;
    std::shared_ptr<IMonsterPersistence> _monsterPersistence;
    std::shared_ptr<ILeaderboardData> _userDatabaseService;
    std::shared_ptr<IGlobalDatabaseService> _globalDatabaseService;
    IGlobalDatabaseService::View<TabDbo> _tabs;
    std::vector<std::shared_ptr<LeaderboardTab>> _tabsList;
    std::map<LeaderboardBattleModeType, LeaderboardCache> _cache;
    services::Subscription _weeklyListener;
    std::vector<MonsterDbo> _shownMonsters;
};

}  // namespace gorvane
