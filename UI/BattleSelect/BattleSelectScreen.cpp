/*
 * Turns the player's choice of mode into either a team-building screen or a running match search.
 * The toggles feed ShowMode, which repaints the shared picture and texts, and the confirm button
 * reads the toggles again to pick the route. A search runs through events: StartMatchmakingAsync
 * sets _searching, the match event then joins once, and the event after the join opens the battle.
 * Every change of screen goes through OpenAsync, which closes this one only after the next has
 * opened. The flags _searching, _joining and _opening keep repeated clicks and events from
 * starting a step twice.
 */
#include "UI/BattleSelect/BattleSelectScreen.h"

#include "Backend/Events/MatchEvents.h"
#include "Backend/Events/PopoverEvents.h"
#include "Backend/Services/IBattleTeamData.h"
#include "Backend/Services/IMatchmakingService.h"
#include "Backend/Services/IMonsterRosterData.h"
#include "Gameplay/MonsterPersistence/IMonsterPersistence.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Log/Log.h"
#include "Platform/Services/ServiceLocator.h"
#include "Platform/Tasks/Try.h"
#include "Platform/Text/Format.h"
#include "Platform/Text/Strings.h"
#include "UI/Core/WeakCall.h"
#include "core/UI/FinishedLoadingEvent.h"
#include "core/UI/ILoadingService.h"
#include "core/UI/IUIService.h"
#include "core/UI/ScreenSpec.h"

namespace gorvane {

std::shared_ptr<ui::Image> BattleSelectScreen::ImageOf(const std::shared_ptr<ui::Toggle>& toggle) {
    return toggle ? toggle->gameObject()->GetComponent<ui::Image>() : nullptr;
}

void BattleSelectScreen::Setup() {
    UIScreen::Setup();
    // The toggle listeners are attached before the 1V1 toggle is switched on further down, so that
    // this first change reaches ShowMode and fills in the picture and texts.
    const std::pair<std::shared_ptr<ui::Toggle>, void (BattleSelectScreen::*)(bool)> toggles[] = {
        {_battleModeOneToggle, &BattleSelectScreen::HandleBattleModeOneToggleValueChanged},
        {_battleModeTwoToggle, &BattleSelectScreen::HandleBattleModeTwoToggleValueChanged},
        {_battleModeThreeToggle, &BattleSelectScreen::HandleBattleModeThreeToggleValueChanged}};
    for (const auto& [toggle, handler] : toggles)
        if (toggle)
            Hold(toggle->onValueChanged.AddListener(WeakCall(*this, handler)));
    if (_confirmButton)
        Hold(_confirmButton->onClick.AddListener(
            WeakCall(*this, &BattleSelectScreen::HandleSelectTeamButtonClick)));
    if (_backButton)
        Hold(_backButton->onClick.AddListener(
            WeakCall(*this, &BattleSelectScreen::HandleBackButtonClick)));
    if (_homeButton)
        Hold(_homeButton->onClick.AddListener(
            WeakCall(*this, &BattleSelectScreen::HandleHomeButtonClick)));
    _eventService = services::EventBus::Current();
    if (!_eventService)
        return;
    _eventHandles.Add<MatchmakingMatchEvent>(
        WeakCall(*this, &BattleSelectScreen::HandleMatchmakingMatchEvent));
    _eventHandles.Add<AfterJoinMatchEvent>(
        WeakCall(*this, &BattleSelectScreen::HandleAfterJoinMatchEvent));
    // The 1V1 toggle takes the focus: it starts chosen.
    if (_battleModeOneToggle)
        _battleModeOneToggle->SetIsOn(true);
    _battleModeOneImage = ImageOf(_battleModeOneToggle);
    _battleModeTwoImage = ImageOf(_battleModeTwoToggle);
    _battleModeThreeImage = ImageOf(_battleModeThreeToggle);
    CheckEnabledBattleModes().Forget();
}

void BattleSelectScreen::Open() {
    UIScreen::Open();
    services::Raise(FinishedLoadingEvent(true));
}

void BattleSelectScreen::CloseSelf() {
    if (_closed)
        return;
    // Set before the base call, so a second call, even one made from inside it, returns at once.
    // The event listeners are dropped as well, so a closed screen no longer reacts to matches.
    _closed = true;
    UIScreen::CloseSelf();
    _eventHandles.RemoveAll();
}

tasks::Task<void> BattleSelectScreen::CheckEnabledBattleModes() {
    auto database = services::GetService<IBattleTeamData>();
    auto roster = services::GetService<IMonsterRosterData>();
    if (!database || !roster)
        co_return;
    tasks::Task<IBattleTeamData::ReadOnlyList<BattleTeamDbo>> team =
        database->FetchCurrentBattleTeamAsync();
    // A failed fetch must not end this task, so the failure is swallowed and the outcome is not
    // looked at.
    co_await tasks::IgnoringFailure(team);
    // Read, not used: every mode stays offered.
    auto monsters = roster->GetMonsters(false);
    (void)monsters;
}

// Runs for the toggle going off as well as for the one coming on. Going off changes only that
// toggle's own sprite; the shared picture, texts and button caption belong to the toggle that is
// on, so the order of the two calls does not matter. Mode 2, for example, gives "2V2 BATTLE" and
// the caption "START BATTLE".
void BattleSelectScreen::ShowMode(int mode, const std::shared_ptr<ui::Toggle>& toggle, bool isOn) {
    const auto image = ImageOf(toggle);
    if (!isOn) {
        if (image)
            image->SetSprite(_unselectedToggleSprite);
        return;
    }
    if (image)
        image->SetSprite(_selectedToggleSprite);
    if (_selectedModeImage)
        _selectedModeImage->SetSprite(mode == 1   ? _battleModeOneSprite
                                      : mode == 2 ? _battleModeTwoSprite
                                                  : _battleModeThreeSprite);
    if (_selectedModeText)
        _selectedModeText->SetText(text::Format(BattleModeTextFormat, mode, mode));
    if (_selectedModeDescriptionText)
        _selectedModeDescriptionText->SetText(
            mode == 1 ? text::Format(BattleModeDescriptionTextFormat, mode) : StartBattleText);
    if (_confirmButtonText)
        _confirmButtonText->SetText(mode == 1 ? SelectTeamButtonText : StartBattleButtonText);
}

void BattleSelectScreen::HandleBattleModeOneToggleValueChanged(bool isOn) {
    ShowMode(1, _battleModeOneToggle, isOn);
}
void BattleSelectScreen::HandleBattleModeTwoToggleValueChanged(bool isOn) {
    ShowMode(2, _battleModeTwoToggle, isOn);
}
void BattleSelectScreen::HandleBattleModeThreeToggleValueChanged(bool isOn) {
    ShowMode(3, _battleModeThreeToggle, isOn);
}

void BattleSelectScreen::HandleSelectTeamButtonClick() {
    // Disabled first so that a second click cannot start a second search or opening. The branches
    // that stay on the picker enable it again.
    if (_confirmButton)
        _confirmButton->SetInteractable(false);
    auto matchmaking = services::GetService<IMatchmakingService>();
    if (!matchmaking)
        return;
    const auto on = [](const std::shared_ptr<ui::Toggle>& toggle) {
        return toggle && toggle->isOn();
    };
    if (on(_battleModeOneToggle)) {
        // 1V1 stores 0 rather than 1, while the other two modes pass their own number from
        // StartMatchmakingAsync.
        matchmaking->SetBattleMode(0);
        Spawn(OpenBuildTeamAsync());
    } else if (on(_battleModeTwoToggle) || on(_battleModeThreeToggle)) {
        const int mode = on(_battleModeTwoToggle) ? 2 : 3;
        // With 3V3 chosen and two filled slots, 2 < 3 shows the popover; with three filled slots
        // the search starts.
        if (TeamSize() < mode) {
            // No smaller battle instead: the picker stays and says why.
            services::Raise(
                SimplePopoverEvent{json::Text(text::Format(TeamTooSmallTextFormat, mode))});
            if (_confirmButton)
                _confirmButton->SetInteractable(true);
            return;
        }
        Spawn(StartMatchmakingAsync(mode));
    } else if (_confirmButton) {
        _confirmButton->SetInteractable(true);
    }
}

// A slot counts only if its NftId is not empty: ids "a", "" and "b" give 2. Without a roster the
// result is 0, which turns down both 2V2 and 3V3.
int BattleSelectScreen::TeamSize() {
    auto roster = services::GetService<IMonsterPersistence>();
    if (!roster)
        return 0;
    int filled = 0;
    for (const auto& member : roster->MonsterBattleTeam())
        filled += member.NftId.IsNullOrEmpty() ? 0 : 1;
    return filled;
}

tasks::Task<void> BattleSelectScreen::StartMatchmakingAsync(int battleMode) {
    auto ui = services::GetService<IUIService>();
    std::weak_ptr<BattleSelectScreen> weak =
        std::static_pointer_cast<BattleSelectScreen>(shared_from_this());
    if (ui && _loadingScreenData) {
        tasks::Task<std::shared_ptr<IUIScreen>> overlay =
            ui->OpenScreenAdditiveAsync(_loadingScreenData);
        // The overlay is only decoration for the wait, so failing to open it does not stop the
        // search.
        co_await tasks::IgnoringFailure(overlay);
    }
    auto self = weak.lock();
    // Hidden, not closed: the listeners of this screen still have to join the match and open the
    // battle.
    self->SetVisibility(VisibilityState::Hidden);
    if (auto loading = services::GetService<ILoadingService>())
        loading->SetLoading(LoadingType::MatchMaking);
    if (auto matchmaking = services::GetService<IMatchmakingService>()) {
        // Set before the search starts, because the match handler ignores events while it is
        // false.
        self->_searching = true;
        matchmaking->SetBattleMode(battleMode);
        matchmaking->StartMatchmakingAsync().Forget();
    }
}

void BattleSelectScreen::HandleMatchmakingMatchEvent(const MatchmakingMatchEvent& e) {
    // Only the search this screen started is joined here, once.
    if (!_searching || _joining)
        return;
    auto matchmaking = services::GetService<IMatchmakingService>();
    if (!matchmaking)
        return;
    // Set before the join, so another match event arriving during it is ignored.
    _joining = true;
    matchmaking->JoinMatchAsync(e.MatchId.Str(), false).Forget();
}

void BattleSelectScreen::HandleAfterJoinMatchEvent(const AfterJoinMatchEvent&) {
    if (!_searching || _opening)
        return;
    // The loading type changes only while loading is in progress; otherwise the battle opens
    // without touching it.
    if (auto loading = services::GetService<ILoadingService>(); loading && loading->IsLoading())
        loading->SetLoading(LoadingType::Battle);
    Spawn(OpenBattleAsync());
}

// Common route of all four openings. It checks that the target scene is registered before asking
// the UI service, and null data takes the same popover path under the name "This screen".
tasks::Task<void> BattleSelectScreen::OpenAsync(std::shared_ptr<ScreenData> data,
                                                LoadingType type) {
    auto ui = services::GetService<IUIService>();
    if (!ui || _opening)
        co_return;
    engine::Engine* engine = engine::Engine::Current();
    if (!data || !engine || !engine->scenes().IsRegistered(data->SceneName())) {
        // A screen this build does not have: the picker stays and says so.
        const std::string name = data && !data->name().empty() ? text::SplitCamelCase(data->name())
                                                               : std::string("This screen");
        services::Raise(SimplePopoverEvent{json::Text(name + " is not available yet.")});
        if (_confirmButton)
            _confirmButton->SetInteractable(true);
        co_return;
    }
    // Stays true across the wait, so a click on Back or Home during an opening is dropped by the
    // check at the top. A failure clears it, which lets the player try again.
    _opening = true;
    tasks::Task<std::shared_ptr<IUIScreen>> opening =
        ui->OpenScreenAsync(ScreenSpec{data, true, false}, true, type, false);
    auto opened = co_await tasks::Try(opening);
    if (!opened) {
        log::Error("BattleSelectScreen: opening '{}' failed: {}", data->name(), opened.Message());
        _opening = false;
        co_return;
    }
    // Reached only on success, so a failed opening leaves the picker in place.
    CloseSelf();
}

tasks::Task<void> BattleSelectScreen::OpenBattleAsync() {
    // The battle opens with its own loading type; the other three destinations use Splash.
    return OpenAsync(_battleScreenData, LoadingType::Battle);
}
tasks::Task<void> BattleSelectScreen::OpenBuildTeamAsync() {
    return OpenAsync(_buildTeamScreenData, LoadingType::Splash);
}
tasks::Task<void> BattleSelectScreen::OpenBattleLobbyAsync() {
    return OpenAsync(_battleLobbyScreenData, LoadingType::Splash);
}
tasks::Task<void> BattleSelectScreen::OpenHomeAsync() {
    return OpenAsync(_homeScreenData, LoadingType::Splash);
}

void BattleSelectScreen::HandleBackButtonClick() {
    Spawn(OpenBattleLobbyAsync());
}
void BattleSelectScreen::HandleHomeButtonClick() {
    Spawn(OpenHomeAsync());
}

}  // namespace gorvane
