/*
 * Runs the my-monsters screen and its detail panel from set-up to closing. The screen registers
 * itself as a service, subscribes to events, sets up its managers and then loads the roster,
 * picker, tutorial, intro dialogue and scene monster in one asynchronous chain. The panel finds
 * the screen through the service locator, follows card picks through events and calls back into
 * the screen for edit and select. Both share the roster service, which holds the selected index
 * and the battle team. Leaving takes one of several routes, and each ends in CloseSelf.
 */
#include "UI/MyMonsters/MyMonsterScreen.h"

#include <exception>

#include "Backend/Events/CatalogueEvents.h"
#include "Backend/Events/PopoverEvents.h"
#include "Backend/Services/IProgressData.h"
#include "Gameplay/MonsterPersistence/IMonsterPersistence.h"
#include "Gameplay/Monsters/IMonsterSpawnService.h"
#include "Platform/Json/Json.h"
#include "Platform/Log/Log.h"
#include "Platform/Services/ServiceLocator.h"
#include "Platform/Text/Format.h"
#include "Rendering/CameraDeaphRendering.h"
#include "Rendering/MainCamera.h"
#include "UI/Core/WeakCall.h"
#include "UI/MonsterOverview/MonsterScreenEvents.h"
#include "UI/Tutorial/IIntroDialogueProgressService.h"
#include "UI/Tutorial/TutorialScreen.h"
#include "UI/Widgets/SharedWidgets.h"
#include "core/UI/FinishedLoadingEvent.h"
#include "core/UI/IUIService.h"

namespace gorvane {

std::string MonsterSelectedDataInfo::RatioText(const MonsterDbo& monster) {
    const auto history = monster.MatchHistory.value_or(MonsterMatchHistory{});
    // Either zero returns early: no matches would divide by zero, and no wins gives the short "0%"
    // instead of "0.00%". With 3 wins in 8 matches the code goes on to 0.375 x 100 and returns
    // "37.50%".
    if (history.wins == 0 || history.matchs == 0)
        return "0%";
    const float ratio = static_cast<float>(history.wins) / static_cast<float>(history.matchs) *
                        static_cast<float>(MultiplyToBeNumberInsteadPercentage);
    return text::Format("{0:0.00}", ratio) + "%";
}

// Percentage is treated as a fraction: 0.5 becomes 50, and the pattern, put together as "{0:0}",
// prints it without decimals as "50". No percent sign is added, unlike in RatioText.
std::string MonsterSelectedDataInfo::EnergyText(const MonsterDbo& monster) {
    const float energy = monster.CurrentEnergyPoints.Percentage *
                         static_cast<float>(MultiplyToBeNumberInsteadPercentage);
    return text::Format(std::string("{0:") + FormatEnergyValue + "}", energy);
}

// Needs the screen, the roster and the spawn service registered beforehand, as well as a current
// event bus. If one is absent the panel stays unregistered, without button handlers or listeners,
// and keeps its default-built monster.
void MonsterSelectedDataInfo::Setup() {
    std::shared_ptr<IMyMonsterScreen> screen = services::GetService<IMyMonsterScreen>();
    _monsterPersistence = services::GetService<IMonsterPersistence>();
    _monsterSpawnService = services::GetService<IMonsterSpawnService>();
    if (!services::EventBus::Current() || !screen || !_monsterPersistence || !_monsterSpawnService)
        return;
    // Held weakly because the screen owns this panel through its managers list; a strong pointer
    // back would keep both alive in a cycle.
    _screen = screen;
    services::RegisterService<IMonsterSelectedDataInfo>(
        std::static_pointer_cast<MonsterSelectedDataInfo>(shared_from_this()));
    AddButtonSounds::SetupButtonAudio(
        _editButton, UIAudioNames::CommonButtonClick,
        WeakCall<MonsterSelectedDataInfo>(*this, &MonsterSelectedDataInfo::HandleEdit));
    AddButtonSounds::SetupButtonAudio(
        _defaultButton, UIAudioNames::CommonButtonClick,
        WeakCall<MonsterSelectedDataInfo>(*this, &MonsterSelectedDataInfo::HandleDefault));
    if (_selectButton) {
        _selectButton->Setup(
            WeakCall<MonsterSelectedDataInfo>(*this, &MonsterSelectedDataInfo::HandleSelect),
            UIAudioNames::ConfirmButtonClick);
        _selectButton->UpdateText(SelectValue);
    }
    _listeners.Listen<MonsterCardSelectedEvent>(*this,
                                                &MonsterSelectedDataInfo::HandleCardSelected);
    // The index from this event is the team slot that HandleSelect later fills. It stays 0 until
    // such an event arrives.
    _listeners.Add<SelectMonsterEvent>([weak = weak_from_this()](const SelectMonsterEvent& e) {
        if (auto self = weak.lock())
            static_cast<MonsterSelectedDataInfo&>(*self)._monsterPosition = e.Index;
    });
    _monster = _monsterPersistence->GetCurrentIndexMonsterDbo();
    ShowMonster(_monster);
    CheckInTeam();
}

void MonsterSelectedDataInfo::Dispose() {
    _listeners.RemoveAll();
    services::ClearServiceIfMine<IMonsterSelectedDataInfo>(this);
}

void MonsterSelectedDataInfo::SetupButtons(bool fromHomeScene) {
    if (fromHomeScene) {
        if (_selectButton)
            _selectButton->gameObject()->SetActive(false);
    } else if (_defaultButton) {
        _defaultButton->gameObject()->SetActive(false);
    }
}

void MonsterSelectedDataInfo::ShowMonster(const MonsterDbo& monster) {
    const auto history = monster.MatchHistory.value_or(MonsterMatchHistory{});
    if (_monsterNameText)
        _monsterNameText->SetText(ui::rich_text::Escape(monster.Nickname.Str()));
    if (_monsterLevelText)
        _monsterLevelText->SetText(std::to_string(monster.Level));
    if (_monsterWinText)
        _monsterWinText->SetText(std::to_string(history.wins));
    if (_monsterLosesText)
        _monsterLosesText->SetText(std::to_string(history.losses));
    if (_monsterRatioText)
        _monsterRatioText->SetText(RatioText(monster));
    if (_monsterEnergyText)
        _monsterEnergyText->SetText(EnergyText(monster));
    if (_monsterTierIconShowUI)
        _monsterTierIconShowUI->ShowIcons(monster.Tier);
}

bool MonsterSelectedDataInfo::CheckInTeam() {
    if (!_monsterPersistence)
        return false;
    // Enabled first so that the button comes back when the pick moves from a team member to a free
    // monster; the loop below disables it again on a match.
    if (_selectButton)
        _selectButton->EnableButton();
    for (const auto& member : _monsterPersistence->MonsterBattleTeam()) {
        // The second test keeps an empty id from matching: without it a team entry with no id
        // would count as equal to a monster with no id and block the button.
        if (member.NftId.Str() == _monster.NftId.Str() && !member.NftId.Str().empty()) {
            if (_selectButton)
                _selectButton->DisableButton();
            return true;
        }
    }
    return false;
}

void MonsterSelectedDataInfo::HandleCardSelected(const MonsterCardSelectedEvent& e) {
    ShowMonster(e.SelectedMonster);
    _monster = e.SelectedMonster;
    _monsterIndex = e.Index;
    if (!_monsterPersistence)
        return;
    _monsterPersistence->SetMonsterIndex(_monsterIndex);
    const auto& spawned = _monsterPersistence->SpawnedMonsters();
    // LoadAsync asks for a single monster to be spawned, so the first entry is the one to change.
    // Before that spawn the list can be empty, and then the pick is only recorded.
    if (!spawned.empty() && spawned.front() && _monsterSpawnService)
        _monsterSpawnService->SetMonsterData(spawned.front(), _monster, true).Forget();
    CheckInTeam();
}

// A monster nicknamed Rex produces the text "Rex is now your default monster."; the space after
// the name comes from DefaultMessage. The roster is told by NftId, not by list index.
void MonsterSelectedDataInfo::HandleDefault() {
    services::Raise(SimplePopoverEvent{json::Text(_monster.Nickname.Str() + DefaultMessage)});
    if (_monsterPersistence)
        _monsterPersistence->UpdateDefaultIndexMonster(_monster.NftId.Str());
}

void MonsterSelectedDataInfo::HandleSelect() {
    // Checked again at click time because the team may have changed since the last card pick; the
    // call also refreshes the button.
    if (CheckInTeam())
        return;
    if (auto screen = _screen.lock())
        screen->ConfirmSelectMonster(_monster, _monsterPosition);
    if (_monsterPersistence)
        _monsterPersistence->UpdateMonsterSelectedTeam(_monster, _monsterPosition);
}

void MonsterSelectedDataInfo::HandleEdit() {
    if (!_monsterPersistence)
        return;
    if (auto screen = _screen.lock())
        screen->ChangeMonsterOverview();
}

void MyMonsterScreen::Setup() {
    UIScreen::Setup();
    if (auto camera = MainCamera::Instance(); camera && _rootCanvas)
        camera->SetupCanvas(_rootCanvas);
    // Before the managers: the detail panel looks the screen up in its own set-up.
    services::RegisterService<IMyMonsterScreen>(
        std::static_pointer_cast<MyMonsterScreen>(shared_from_this()));
    _monsterPersistence = services::GetService<IMonsterPersistence>();
    _userDatabaseService = services::GetService<IProgressData>();
    _introDialogueProgressService = services::GetService<IIntroDialogueProgressService>();
    if (!services::EventBus::Current() || !_monsterPersistence || !_userDatabaseService ||
        !_introDialogueProgressService)
        return;
    InitializeAnalyticsOnScreen(ScreensRecorded::my_monsters);
    _eventHandles.Listen<ReceivePreviousScreenEvent>(*this, &MyMonsterScreen::HandlePrevious);
    _eventHandles.Listen<CloseSceneEvent>(*this, &MyMonsterScreen::HandleCloseScene);
    _eventHandles.Listen<CloseScreenEvent>(*this, &MyMonsterScreen::HandleCloseScreen);
    _eventHandles.Add<MonsterCompleteReloadEvent>(
        [weak = weak_from_this()](const MonsterCompleteReloadEvent&) {
            if (auto self = weak.lock())
                static_cast<MyMonsterScreen&>(*self).Leave("event:MonsterCompleteReloadEvent");
        });
    _eventHandles.Listen<FinishLoadingMonstersEvent>(*this, &MyMonsterScreen::HandleFinishLoading);
    AddButtonSounds::SetupButtonAudio(
        _sortByButton, UIAudioNames::CommonButtonClick,
        WeakCall<MyMonsterScreen>(*this, &MyMonsterScreen::ToggleSortOptions));
    AddButtonSounds::SetupButtonAudio(
        _backButton, UIAudioNames::CommonButtonClick, [weak = weak_from_this()] {
            if (auto self = weak.lock())
                static_cast<MyMonsterScreen&>(*self).Leave("BackButton");
        });
    if (_homeButton) {
        _homeButton->Setup();
        // This raises an event the screen itself listens for, so a home click ends in
        // HandleCloseScreen, which records the reason and closes without opening a target itself.
        Hold(_homeButton->OnChangeScene.Add(
            [] { services::Raise(CloseScreenEvent(ReasonsToEnded::click_button, "HomeButton")); }));
    }
    if (_cameraRef)
        _cameraRef->Setup();
    for (const auto& manager : _managers)
        if (manager)
            manager->Setup();
    LoadAsync().Forget();
}

// Runs the steps one after the other, and each await is a point where the screen may be disposed.
// That is why _disposed is tested after every wait before members are used again.
tasks::Task<void> MyMonsterScreen::LoadAsync() {
    // The local pointers keep the screen and the roster alive while the coroutine is suspended,
    // even if the last outside owner lets go.
    std::shared_ptr<engine::Object> keep = shared_from_this();
    std::shared_ptr<IMonsterPersistence> roster = _monsterPersistence;
    try {
        tasks::Task<bool> reload = roster->UpdateMonstersDbo(false);
        co_await reload;
        if (_disposed)
            co_return;
        if (_popUpAllMonsters) {
            tasks::Task<void> init = _popUpAllMonsters->Initialize(roster->MonsterDboDictionary());
            co_await init;
        }
        if (_disposed)
            co_return;
        if (_monsterGenesisFilter)
            _monsterGenesisFilter->Setup();
        if (_tutorialScreen) {
            _tutorialScreen->Setup();
            if (_tutorialButton)
                AddButtonSounds::SetupButtonAudio(
                    _tutorialButton, UIAudioNames::CommonButtonClick,
                    WeakCall<TutorialScreen>(*_tutorialScreen, &TutorialScreen::Open));
        }
        if (_introDialogueData && _introDialogueScreenData) {
            tasks::Task<void> intro = _introDialogueProgressService->PlayIntroDialogue(
                _introDialogueData, _userDatabaseService, services::EventBus::Current(),
                _introDialogueScreenData);
            co_await intro;
        }
        if (_disposed)
            co_return;
        // Read only now, since a card picked during the earlier waits may have moved the roster's
        // index.
        std::vector<MonsterDbo> shown{roster->GetCurrentIndexMonsterDbo()};
        tasks::Task<IMonsterPersistence::MonsterList> spawning = roster->SpawnTheMonsters(
            shown, _spawnSystemSettings, _nearSpawnPoints, _farSpawnPoints);
        co_await spawning;
    } catch (const std::exception& e) {
        log::Error("MyMonsterScreen: loading stopped: {}", e.what());
        // The picker's finish gives the controls back and lets the loading overlay leave.
        if (!_disposed)
            services::Raise(FinishLoadingMonstersEvent{});
        co_return;
    }
    if (_disposed)
        co_return;
    if (_sortByOptionsObject)
        _sortByOptionsObject->SetActive(false);
    _loaded = true;
}

// Turns the picker's finish, or the one raised by LoadAsync after an exception, into the
// screen-level event with the time spent.
void MyMonsterScreen::HandleFinishLoading(const FinishLoadingMonstersEvent&) {
    services::Raise(FinishedLoadingEvent(true, ScreensRecorded::my_monsters, GetTimeSpent()));
}

void MyMonsterScreen::HandlePrevious(const ReceivePreviousScreenEvent& e) {
    if (!e.LastScreen)
        return;
    // Replaces the target set when the scene was built, so back and confirm return to the screen
    // that was reported as the opener. An event without a screen leaves the earlier target in
    // place.
    _previousSceneScreenData = e.LastScreen;
    if (auto panel = services::GetService<IMonsterSelectedDataInfo>())
        panel->SetupButtons(e.LastScreen->SceneName() == HomeScreen);
}

void MyMonsterScreen::ToggleSortOptions() {
    if (!_sortByOptionsObject)
        return;
    const bool open = !_sortByOptionsObject->activeSelf();
    _sortByOptionsObject->SetActive(open);
    if (_arrowUpObject)
        _arrowUpObject->SetActive(open);
    if (_arrowDownObject)
        _arrowDownObject->SetActive(!open);
}

// Does nothing without a UI service or a target. The open is not awaited, so callers go on to
// close this screen while the next one may still be loading.
void MyMonsterScreen::OpenTarget(std::shared_ptr<ScreenData> data) {
    auto ui = services::GetService<IUIService>();
    if (!ui || !data)
        return;
    ui->OpenScreenAsync(ScreenSpec{std::move(data), false, false}, true, LoadingType::Splash, false)
        .Forget();
}

void MyMonsterScreen::Leave(const std::string& detail) {
    OpenTarget(_previousSceneScreenData);
    SendScreenEndedToAnalytics(ReasonsToEnded::click_button, detail);
    CloseSelf();
}

void MyMonsterScreen::HandleCloseScreen(const CloseScreenEvent& e) {
    SendScreenEndedToAnalytics(e.ReasonsToEnded, e.ButtonName);
    CloseSelf();
}

void MyMonsterScreen::HandleCloseScene(const CloseSceneEvent& e) {
    SendScreenEndedToAnalytics(e.ReasonsToEnded, e.ReasonDetail);
    CloseSelf();
}

void MyMonsterScreen::ChangeMonsterOverview() {
    SendScreenEndedToAnalytics(ReasonsToEnded::click_button, "ChangeMonsterOverview");
    OpenTarget(_monsterOverviewScreenData);
    CloseSelf();
}

void MyMonsterScreen::ConfirmSelectMonster(MonsterDbo monster, int index) {
    ConfirmAsync(std::move(monster), index).Forget();
}

// Unlike OpenTarget, this waits for the previous screen to be open before raising the event, so
// that the screen has had the chance to subscribe to it. Without a UI service or a previous screen
// the event goes out at once.
tasks::Task<void> MyMonsterScreen::ConfirmAsync(MonsterDbo monster, int index) {
    std::shared_ptr<engine::Object> keep = shared_from_this();
    if (auto ui = services::GetService<IUIService>(); ui && _previousSceneScreenData) {
        tasks::Task<std::shared_ptr<IUIScreen>> open = ui->OpenScreenAsync(
            ScreenSpec{_previousSceneScreenData, false, false}, true, LoadingType::Splash, false);
        co_await open;
    }
    services::Raise(ConfirmSelectMonsterEvent{std::move(monster), index});
    CloseSelf();
}

void MyMonsterScreen::Dispose() {
    // Set first so that a suspended LoadAsync stops at its next check instead of working on
    // disposed managers.
    _disposed = true;
    _eventHandles.RemoveAll();
    for (const auto& manager : _managers)
        if (manager)
            manager->Dispose();
    if (_monsterGenesisFilter)
        _monsterGenesisFilter->Dispose();
    services::ClearServiceIfMine<IMyMonsterScreen>(this);
}

void MyMonsterScreen::OnDestroy() {
    if (!_disposed)
        Dispose();
}

}  // namespace gorvane
