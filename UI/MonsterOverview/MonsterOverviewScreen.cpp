/*
 * Runs the screen from loading to disposal. Setup registers the listeners, reads the roster,
 * spawns the current monster and only then sets up the buttons and panels. After that, selection
 * and roster events all end in ApplyCurrentRecord, which takes the record from the roster and not
 * from the event. A changed monster goes to the roster first and is read back before it is shown.
 * The tasks can outlast the screen's use, so they check Closed() after each wait before touching
 * it again.
 */
#include "UI/MonsterOverview/MonsterOverviewScreen.h"

#include <exception>

#include "Backend/Events/CatalogueEvents.h"
#include "Backend/Services/IProgressData.h"
#include "Gameplay/MonsterPersistence/IMonsterPersistence.h"
#include "Platform/Log/Log.h"
#include "Platform/Services/ServiceLocator.h"
#include "Rendering/MainCamera.h"
#include "UI/Core/WeakCall.h"
#include "UI/MonsterOverview/MonsterScreenEvents.h"
#include "UI/MonsterOverview/MonsterScreenGroup.h"
#include "UI/Tutorial/IIntroDialogueProgressService.h"
#include "UI/Tutorial/TutorialScreen.h"
#include "core/UI/FinishedLoadingEvent.h"
#include "core/UI/IUIService.h"

namespace gorvane {

// Does not wait for the task, so it can return before the monster is in the scene.
void MonsterOverviewScreen::Setup() {
    SetupAsync().Forget();
}

// The early returns skip FinishedLoadingEvent, so that event means the monster was spawned and the
// parts below were set up.
tasks::Task<void> MonsterOverviewScreen::SetupAsync() {
    UIScreen::Setup();
    if (auto camera = MainCamera::Instance(); camera && _rootCanvas)
        camera->SetupCanvas(_rootCanvas);
    _userDatabaseService = services::GetService<IProgressData>();
    _monsterPersistence = services::GetService<IMonsterPersistence>();
    _introDialogueProgressService = services::GetService<IIntroDialogueProgressService>();
    // The event bus and all three services are required; if one is absent, setup ends before a
    // listener is registered or a companion screen opens.
    if (!services::EventBus::Current() || !_userDatabaseService || !_monsterPersistence ||
        !_introDialogueProgressService)
        co_return;
    InitializeAnalyticsOnScreen(ScreensRecorded::monster_overview);

    // Listening starts before the first wait so that changes during loading are not missed.
    // Handlers can therefore run before the panels' Setup calls further down.
    _eventHandles.Listen<MonstersChangedEvent>(*this,
                                               &MonsterOverviewScreen::HandleMonstersChanged);
    _eventHandles.Listen<MonsterSelectionChangeEvent>(
        *this, &MonsterOverviewScreen::HandleSelectionChange);
    _eventHandles.Listen<MonsterIndexEvent>(*this, &MonsterOverviewScreen::HandleMonsterIndex);
    _eventHandles.Listen<MonsterCardSelectedEvent>(*this,
                                                   &MonsterOverviewScreen::HandleCardSelected);
    _eventHandles.Listen<CloseScreenEvent>(*this, &MonsterOverviewScreen::HandleCloseScreen);
    _eventHandles.Listen<UpdateMonsterEvent>(*this, &MonsterOverviewScreen::HandleUpdateMonster);

    // Not awaited: the companion screens open while the roster is still loading.
    Spawn(OpenMonsterCompanions(_sideMenuScreenData, _carouselScreenData, true,
                                "MonsterOverviewScreen"));

    try {
        // The local pointer keeps the roster alive across the waits, whatever happens to the
        // member meanwhile.
        std::shared_ptr<IMonsterPersistence> roster = _monsterPersistence;
        tasks::Task<bool> reload = roster->UpdateMonstersDbo(false);
        co_await reload;
        if (Closed())
            co_return;
        // Spawning takes a list, but this screen shows one monster, so the list holds just the
        // current record. The scene matches it with one near and one far spawn point.
        std::vector<MonsterDbo> shown{roster->GetCurrentIndexMonsterDbo()};
        tasks::Task<IMonsterPersistence::MonsterList> spawning = roster->SpawnTheMonsters(
            shown, _spawnSystemSettings, _nearSpawnPoints, _farSpawnPoints);
        co_await spawning;
    } catch (const std::exception& e) {
        log::Error("MonsterOverviewScreen: the monster could not be shown: {}", e.what());
        co_return;
    }
    // The screen may have been disposed during the spawn; going on would set up panels that
    // Dispose has already shut down.
    if (Closed())
        co_return;

    for (const auto& button : {_backToHomeButton, _homeButton}) {
        if (!button)
            continue;
        button->Setup();
        CloseGroupOnChange(button);
    }
    // The bar and the information panel get the same level cap, 90, so they cannot disagree about
    // it.
    if (_bottomButtonsMonsterOverviewUI)
        _bottomButtonsMonsterOverviewUI->Setup(MaxLevel);
    if (_cycleMonsterThrough)
        _cycleMonsterThrough->Setup();
    if (_generalInfosUI)
        _generalInfosUI->Setup(MaxLevel);
    SetupTutorialAndIntro(_tutorialScreen, _tutorialButton, _introDialogueData,
                          _introDialogueScreenData, _introDialogueProgressService,
                          _userDatabaseService);
    // Reads the current record afresh and does not reuse the one spawned, because the selection
    // may have moved during the wait.
    if (_bottomButtonsMonsterOverviewUI)
        _bottomButtonsMonsterOverviewUI->SetMonster(
            _monsterPersistence->GetCurrentIndexMonsterDbo());
    services::Raise(FinishedLoadingEvent(true, ScreensRecorded::monster_overview, GetTimeSpent()));
}

// One local copy of the record feeds both the monster and the bar, so they match. If the roster
// gives no monster for it, the method stops before changing the bar or raising the event.
void MonsterOverviewScreen::ApplyCurrentRecord() {
    if (!_monsterPersistence)
        return;
    const MonsterDbo record = _monsterPersistence->GetCurrentIndexMonsterDbo();
    std::shared_ptr<IMonster> shown = _monsterPersistence->SetupMonster(record);
    if (!shown)
        return;
    if (_bottomButtonsMonsterOverviewUI)
        _bottomButtonsMonsterOverviewUI->SetMonster(record);
    services::Raise(MonsterSelectedOverviewEvent{shown});
}

void MonsterOverviewScreen::HandleMonstersChanged(const MonstersChangedEvent&) {
    ApplyCurrentRecord();
}

// RightDrag steps right and every other direction steps left. The roster has to move first, since
// ApplyCurrentRecord reads whatever index it then holds.
void MonsterOverviewScreen::HandleSelectionChange(const MonsterSelectionChangeEvent& e) {
    if (!_monsterPersistence)
        return;
    if (e.Direction == DragDirection::RightDrag)
        _monsterPersistence->HandleSelectRightButtonClick(nullptr);
    else
        _monsterPersistence->HandleSelectLeftButtonClick(nullptr);
    ApplyCurrentRecord();
}

void MonsterOverviewScreen::HandleMonsterIndex(const MonsterIndexEvent&) {
    ApplyCurrentRecord();
}

// The event's card is not read, so the roster must already point at the chosen monster when this
// runs.
void MonsterOverviewScreen::HandleCardSelected(const MonsterCardSelectedEvent&) {
    ApplyCurrentRecord();
}

// The reason and button name are reported before the screen closes itself.
void MonsterOverviewScreen::HandleCloseScreen(const CloseScreenEvent& e) {
    SendScreenEndedToAnalytics(e.ReasonsToEnded, e.ButtonName);
    CloseSelf();
}

void MonsterOverviewScreen::HandleUpdateMonster(const UpdateMonsterEvent& e) {
    ReloadMonster(e.Monsterdbo).Forget();
}

// Takes the monster by value because the task may still be running after the event that carried it
// is gone. Exceptions are logged here, as the caller does not wait for the task.
tasks::Task<void> MonsterOverviewScreen::ReloadMonster(MonsterDbo monster) {
    std::shared_ptr<IMonsterPersistence> roster = _monsterPersistence;
    if (!roster)
        co_return;
    try {
        tasks::Task<void> reset = roster->UpdateResetDnaMonster(std::move(monster));
        co_await reset;
        // A screen closed during the first wait skips the second read; the update already handed
        // to the roster stands.
        if (Closed())
            co_return;
        tasks::Task<bool> reload = roster->UpdateMonstersDbo(false);
        co_await reload;
        // The panels show the record read again (a rename's new name, for one): the roster's
        // own announcement came before it held that record.
        if (!Closed())
            ApplyCurrentRecord();
    } catch (const std::exception& e) {
        log::Error("MonsterOverviewScreen: the roster could not be read again: {}", e.what());
    }
}

void MonsterOverviewScreen::Dispose() {
    // Set first, so that a task still waiting sees Closed() when it resumes. The listeners go
    // next, before the panels, so that no event reaches a disposed panel.
    _disposed = true;
    _eventHandles.RemoveAll();
    if (_bottomButtonsMonsterOverviewUI)
        _bottomButtonsMonsterOverviewUI->Dispose();
    if (_generalInfosUI)
        _generalInfosUI->Dispose();
}

// Covers destruction without an earlier Dispose; the flag keeps the panels from being disposed
// twice when there was one.
void MonsterOverviewScreen::OnDestroy() {
    if (!_disposed)
        Dispose();
}

}  // namespace gorvane
