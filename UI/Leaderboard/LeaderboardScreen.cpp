/*
 * Runs the leaderboard screen: it collects its services, makes the tabs and rows, and draws the
 * board held in _currentFilter. A tab's event or the weekly switch changes _currentFilter and then
 * calls ShowBoard, whose UpdateFilter task takes records from _cache or the backend and fills the
 * rows, own row, slider, prizes and timer. Several reads can be under way together, so a task
 * draws only while its board is still the current one. Dispose sets _disposed, which the listeners
 * and the tasks that fill the screen test before they go on.
 */
#include "UI/Leaderboard/LeaderboardScreen.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "Audio/ButtonAudioPlayer.h"
#include "Backend/Services/IAuthenticationService.h"
#include "Backend/Services/ILeaderboardData.h"
#include "Gameplay/MonsterPersistence/IMonsterPersistence.h"
#include "Platform/GameServer/Session.h"
#include "Platform/Json/Enum.h"
#include "Platform/Log/Log.h"
#include "Platform/Services/ServiceLocator.h"
#include "UI/Widgets/ToggleForPanels.h"
#include "core/UI/FinishedLoadingEvent.h"
#include "core/UI/IUIService.h"

namespace gorvane {

namespace {

// The limit is inclusive: a board stored at 12:00:00 is still taken from the cache at 12:01:00 and
// is read again one second later.
constexpr auto kCacheLifetime = std::chrono::minutes(1);

void SetShown(engine::GameObject* object, bool shown) {
    if (object)
        object->SetActive(shown);
}

}  // namespace

// The enum's name doubles as the board's key in the backend calls and in the prizes' Setup, so
// renaming an enumerator changes what is asked for.
std::string LeaderboardScreen::NameOf(LeaderboardBattleModeType board) {
    return std::string(json::EnumName(board));
}

// ---- set-up -------------------------------------------------------------------------------

void LeaderboardScreen::Setup() {
    UIScreen::Setup();
    _eventService = services::EventBus::Current();
    // Each missing service ends the set-up at its check, which leaves the screen without tabs,
    // rows, listeners or wired buttons. The code below can therefore use all the services
    // untested.
    if (!_eventService)
        return;
    _authenticationService = services::GetService<IAuthenticationService>();
    if (!_authenticationService)
        return;
    _monsterPersistence = services::GetService<IMonsterPersistence>();
    if (!_monsterPersistence)
        return;
    _userDatabaseService = services::GetService<ILeaderboardData>();
    if (!_userDatabaseService)
        return;
    _globalDatabaseService = services::GetService<IGlobalDatabaseService>();
    if (!_globalDatabaseService)
        return;

    // The tabs, ordered by the board of their default version (equal boards keep the
    // catalogue's order); the first one made starts on.
    _tabs = _globalDatabaseService->FetchTabs();
    std::vector<std::pair<std::string, TabDbo>> entries;
    // The entries are copied out of the catalogue's view, so sorting them leaves the view as it
    // is.
    if (_tabs)
        for (const auto& entry : *_tabs)
            entries.push_back(entry);
    // A tab whose default version has no board in Versions sorts by the value of None instead of
    // failing.
    const auto boardOf = [](const TabDbo& tab) {
        const AlternateLeaderboard* board = tab.Versions.TryGet(tab.Default);
        return board ? static_cast<int>(board->Id)
                     : static_cast<int>(LeaderboardBattleModeType::None);
    };
    std::stable_sort(entries.begin(), entries.end(), [&](const auto& a, const auto& b) {
        return boardOf(a.second) < boardOf(b.second);
    });
    auto group = _tabsContainer ? _tabsContainer->GetComponent<ui::ToggleGroup>() : nullptr;
    for (const auto& [key, tab] : entries) {
        if (!tab.Active || !_tabTemplate.IsValid() || !_tabsContainer)
            continue;
        auto object = engine::Instantiate(_tabTemplate, _tabsContainer.get());
        object->SetName(key);
        auto made = object->GetComponent<LeaderboardTab>();
        if (!made)
            continue;
        // The index is the count of tabs made so far, not the place in the catalogue. With three
        // entries of which the second is inactive, the made tabs get 0 and 1, so one of them is
        // still the first.
        made->Setup(key, tab, group, static_cast<int>(_tabsList.size()));
        _tabsList.push_back(made);
    }

    // The listeners hold the screen weakly, so a subscription does not keep it alive. They also
    // test _disposed, because a disposed screen can still be held by someone else.
    std::weak_ptr<LeaderboardScreen> weak =
        std::static_pointer_cast<LeaderboardScreen>(shared_from_this());
    _listeners.Add<BattleModeFilterEvent>([weak](const BattleModeFilterEvent& e) {
        if (auto self = weak.lock(); self && !self->_disposed)
            self->HandleChooseBattleModeFilter(e);
    });

    // The rows exist before the first board is shown, so an answer that comes at once fills them.
    if (_contentSpawn && _templateLeaderboardPosition.IsValid()) {
        for (int i = 0; i < LeaderboardLimit; ++i) {
            auto row = engine::Instantiate(_templateLeaderboardPosition, _contentSpawn.get());
            // Names count from 1 while the list counts from 0: "Row1" is _leaderboardPositions[0]
            // and "Row100" is index 99.
            row->SetName("Row" + std::to_string(i + 1));
            row->SetActive(false);
            if (auto position = row->GetComponent<LeaderboardPositionTemplate>())
                _leaderboardPositions.push_back(position);
        }
    }

    // The switch is off in the scene: switching it on shows the first board, weekly.
    if (_weeklyToggle) {
        _weeklyListener = _weeklyToggle->OnToggleValueChange.Add([weak](bool value) {
            if (auto self = weak.lock(); self && !self->_disposed)
                self->UpdateWeeklyToggle(value);
        });
        _weeklyToggle->Setup({UIAudioNames::ToggleOnClick, UIAudioNames::ToggleOffClick}, true);
    }

    if (_timer)
        _timer->Setup(_globalDatabaseService->FetchTournamentExpire());

    // Runs on by itself, so Setup returns before the monster stands and before the buttons are
    // wired.
    FinishSetupAsync().Forget();
}

tasks::Task<void> LeaderboardScreen::FinishSetupAsync() {
    // The list is a member, not a local, so it outlives this task's frame.
    _shownMonsters = {_monsterPersistence->GetCurrentIndexMonsterDbo()};
    try {
        std::shared_ptr<IMonsterPersistence> roster = _monsterPersistence;
        tasks::Task<IMonsterPersistence::MonsterList> spawn = roster->SpawnTheMonsters(
            _shownMonsters, _spawnSystemSettings, _nearSpawnPoints, _farSpawnPoints);
        co_await spawn;
    } catch (const std::exception& e) {
        // The lists work without the monster: the player is not left without a way back.
        log::Error("LeaderboardScreen: the selected monster could not be shown: {}", e.what());
    }
    // The screen may have been disposed while the monster was being made; buttons and prizes are
    // then left alone.
    if (_disposed)
        co_return;

    std::weak_ptr<LeaderboardScreen> weak =
        std::static_pointer_cast<LeaderboardScreen>(shared_from_this());
    for (const auto& button : {_backButton, _homeButton})
        if (button)
            AddButtonSounds::SetupButtonAudio(button, UIAudioNames::CommonButtonClick, [weak] {
                if (auto self = weak.lock(); self && !self->_disposed)
                    self->LeaveForHome();
            });

    if (_leaderboardPrizesHolder)
        _leaderboardPrizesHolder->Setup(NameOf(_currentFilter), false);
}

void LeaderboardScreen::Open() {
    UIScreen::Open();
    services::Raise(FinishedLoadingEvent(true));
}

// Setting _disposed makes an UpdateFilter or FinishSetupAsync that resumes later stop at its next
// check. Ending the listeners and the timer cuts off the other ways in.
void LeaderboardScreen::Dispose() {
    UIScreen::Dispose();
    _disposed = true;
    _listeners.RemoveAll();
    _weeklyListener.End();
    _tabsList.clear();
    _cache.clear();
    if (_timer)
        _timer->Stop();
}

// ---- leaving ------------------------------------------------------------------------------

void LeaderboardScreen::LeaveForHome() {
    // The screen closes first, then home opens behind the loading overlay.
    auto ui = services::GetService<IUIService>();
    // Checked before closing, so without a UI service the screen stays open instead of closing
    // with nothing to follow it.
    if (!ui)
        return;
    CloseSelf();
    OpenHomeAsync().Forget();
}

tasks::Task<void> LeaderboardScreen::OpenHomeAsync() {
    auto ui = services::GetService<IUIService>();
    if (!ui)
        co_return;
    ScreenSpec screenSpec{_homeScreenData, true, false};
    tasks::Task<std::shared_ptr<IUIScreen>> open =
        ui->OpenScreenAsync(screenSpec, true, LoadingType::Splash, false);
    co_await open;
}

// ---- boards -------------------------------------------------------------------------------

void LeaderboardScreen::HandleChooseBattleModeFilter(const BattleModeFilterEvent& e) {
    // None stands for no board, so the event is ignored and the current board stays.
    if (e.BattleMode == LeaderboardBattleModeType::None)
        return;
    SetShown(_loading.get(), true);
    if (_weeklyToggle)
        SetShown(_weeklyToggle->gameObject()->parent(), e.HasAlternate);
    // Must be set before ShowBoard, which takes the board's name from it.
    _currentFilter = e.BattleMode;
    ShowBoard();
}

void LeaderboardScreen::UpdateWeeklyToggle(bool value) {
    _isWeekly = value;
    SetShown(_loading.get(), true);
    if (_toggleLabel)
        _toggleLabel->SetText(value ? Weekly : AllTime);
    const LeaderboardVersion version =
        value ? LeaderboardVersion::WEEKLY : LeaderboardVersion::ALLTIME;
    // The tab that owns the current board swaps it for its board of the new version. That
    // comparison comes before HandleFilterChange, while the tab has not yet been told of the new
    // version. The tabs that do not match are told as well, so all of them follow the switch.
    for (const auto& tab : _tabsList) {
        if (tab->BattleModeType() == _currentFilter)
            _currentFilter = tab->FetchTabValue(version);
        tab->HandleFilterChange(version);
    }
    ShowBoard();
}

void LeaderboardScreen::ShowBoard() {
    UpdateFilter(NameOf(_currentFilter)).Forget();
}

// The name must be that of _currentFilter, as ShowBoard passes it: the reads go by the name, but
// the cache key and the test for a changed board go by the filter. The filter is copied into
// `requested` before the first wait, since a tab can change it during the reads.
tasks::Task<void> LeaderboardScreen::UpdateFilter(std::string boardName) {
    std::shared_ptr<gameserver::ISession> session =
        _authenticationService ? _authenticationService->FetchUserSession() : nullptr;
    const bool tournament = boardName == NameOf(LeaderboardBattleModeType::LEADERBOARD_TOURNAMENT);
    const LeaderboardBattleModeType requested = _currentFilter;

    LeaderboardObject self;
    std::vector<LeaderboardObject> records;
    auto cached = _cache.find(requested);
    // ExpireTime holds the moment the entry was stored, so the difference is the entry's age.
    if (cached != _cache.end() && UtcNow(_utcNow) - cached->second.ExpireTime <= kCacheLifetime) {
        self = cached->second.SelfRecord;
        records = cached->second.PlayerRecords;
    } else {
        std::shared_ptr<ILeaderboardData> userDatabase = _userDatabaseService;
        if (!userDatabase)
            co_return;
        try {
            tasks::Task<LeaderboardObject> own = tournament
                                                     ? userDatabase->TournamentSelfCall(boardName)
                                                     : userDatabase->LeaderboardSelfCall(boardName);
            // The own record is awaited before the rows are requested. If either read fails,
            // nothing is cached, and choosing the board again asks the backend again.
            self = co_await own;
            tasks::Task<std::vector<LeaderboardObject>> rows =
                tournament ? userDatabase->TournamentCall(boardName)
                           : userDatabase->LeaderboardCall(boardName);
            records = co_await rows;
        } catch (const std::exception& e) {
            // The loading indicator stays and the rows keep what they showed.
            log::Error("LeaderboardScreen: board {} could not be read: {}", boardName, e.what());
            co_return;
        }
        if (_disposed)
            co_return;
        // Stored before the test for a changed board, so a late answer still serves the next
        // visit. If A is chosen and then B, A's answer is kept here without being drawn.
        _cache[requested] = LeaderboardCache{self, records, UtcNow(_utcNow)};
    }
    // Another board was chosen meanwhile: its own update shows it.
    if (_disposed || requested != _currentFilter)
        co_return;

    if (_timer)
        _timer->UpdateTimer(tournament);
    if (_playerPosition)
        _playerPosition->Setup(self, session ? session->Username() : std::string());

    // All rows are hidden first, so a short board leaves none of the longer one before it. With 37
    // records, rows 0 to 36 come back and 63 stay hidden; with 250 records, the 100 rows are the
    // limit.
    for (const auto& row : _leaderboardPositions)
        row->gameObject()->SetActive(false);
    const std::size_t shown = std::min(records.size(), _leaderboardPositions.size());
    for (std::size_t i = 0; i < shown; ++i) {
        const auto& row = _leaderboardPositions[i];
        row->gameObject()->SetActive(true);
        row->Setup(records[i], std::string());
        // With the default of 15, rows 0 to 14 are animated and the rest appear at once. Each
        // passes its index along with the delay.
        if (static_cast<int>(i) < _animateCards)
            row->Spawn(row->AnimateCard(static_cast<int>(i), _animationDelay));
    }

    int position = 0;
    if (!self.Position.IsNull())
        try {
            // std::stoi throws on text without a leading number or on one too large for int; such
            // a position counts as 0, like a null one.
            position = std::stoi(self.Position.Str());
        } catch (const std::exception&) {
            position = 0;
        }
    if (_leaderboardPrizesHolder)
        _leaderboardPrizesHolder->SetupSlider(static_cast<int>(records.size()), position);

    SetShown(_loading.get(), false);

    const bool isTournament = _currentFilter == LeaderboardBattleModeType::LEADERBOARD_TOURNAMENT;
    if (_leaderboardPrizesHolder) {
        _leaderboardPrizesHolder->Setup(NameOf(_currentFilter), isTournament);
        // Prizes show for the tournament board whatever the switch says, and for other boards only
        // while it is on weekly.
        _leaderboardPrizesHolder->gameObject()->SetActive(isTournament || _isWeekly);
    }
}

}  // namespace gorvane
