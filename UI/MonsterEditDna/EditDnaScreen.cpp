/*
 * Runs the DNA editing screen from opening to closing. Setup registers the screen, fetches its
 * services, subscribes to events and spawns the roster's current monster. From then on the roster
 * decides which monster is current: arrows, card selections and finished saves end in
 * ProcessHandleMonsterSpawnEvent, which reads it and passes it to the attribute hud. A confirmed
 * change raises the busy overlay and locks the arrows; UpdateMonsterWhenChangeAttribute, or the
 * reread after an UpdateMonsterEvent, releases both.
 */
#include "UI/MonsterEditDna/EditDnaScreen.h"

#include <exception>

#include "Audio/ButtonAudioPlayer.h"
#include "Audio/IAudioService.h"
#include "Backend/Events/CatalogueEvents.h"
#include "Backend/Services/IProgressData.h"
#include "Gameplay/MonsterPersistence/IMonsterPersistence.h"
#include "Platform/Log/Log.h"
#include "Platform/Services/ServiceLocator.h"
#include "Rendering/MainCamera.h"
#include "UI/Core/WeakCall.h"
#include "UI/MonsterOverview/MonsterScreenEvents.h"
#include "UI/MonsterOverview/MonsterScreenGroup.h"
#include "UI/Popovers/PopoverEvents.h"
#include "UI/Tutorial/IIntroDialogueProgressService.h"
#include "UI/Tutorial/TutorialScreen.h"
#include "core/UI/FinishedLoadingEvent.h"
#include "core/UI/IUIService.h"

namespace gorvane {

void EditDnaScreen::Setup() {
    // Setup returns without waiting for the monster; the end of loading is announced by
    // FinishedLoadingEvent.
    SetupAsync().Forget();
}

tasks::Task<void> EditDnaScreen::SetupAsync() {
    UIScreen::Setup();
    // Other code reaches this screen through the interface registered here. Dispose withdraws the
    // registration.
    services::RegisterService<IEditDnaScreen>(
        std::static_pointer_cast<EditDnaScreen>(shared_from_this()));
    if (auto camera = MainCamera::Instance(); camera && _rootCanvas)
        camera->SetupCanvas(_rootCanvas);
    AddButtonSounds::SetupButtonAudio(
        _selectLeftButton, UIAudioNames::CommonButtonClick,
        WeakCall<EditDnaScreen>(*this, &EditDnaScreen::HandleSelectLeftButtonClick));
    AddButtonSounds::SetupButtonAudio(
        _selectRightButton, UIAudioNames::CommonButtonClick,
        WeakCall<EditDnaScreen>(*this, &EditDnaScreen::HandleSelectRightButtonClick));

    _userDatabaseService = services::GetService<IProgressData>();
    _monsterPersistence = services::GetService<IMonsterPersistence>();
    _audioService = services::GetService<IAudioService>();
    _introDialogueProgressService = services::GetService<IIntroDialogueProgressService>();
    // Everything below relies on these services, so when one is missing no listener is added and
    // no monster is spawned.
    if (!services::EventBus::Current() || !_userDatabaseService || !_monsterPersistence ||
        !_audioService || !_introDialogueProgressService)
        co_return;
    InitializeAnalyticsOnScreen(ScreensRecorded::edit_dna);

    // The listeners go in before the side menu and the carousel open, so an event raised while
    // they open is not missed.
    _listeners.Listen<OpenItemPopoverEvent>(*this, &EditDnaScreen::HandleOpenPopoverEvent);
    _listeners.Listen<MonstersChangedEvent>(*this, &EditDnaScreen::HandleMonstersChangedEvent);
    _listeners.Listen<CloseScreenEvent>(*this, &EditDnaScreen::HandleCloseSelfEvent);
    _listeners.Listen<ConfirmDNAClickEvent>(*this, &EditDnaScreen::HandleConfirmButtonClick);
    _listeners.Listen<UpdateMonsterEvent>(*this, &EditDnaScreen::HandleResetMonsterDnaEvent);
    _listeners.Listen<MonsterCardSelectedEvent>(*this, &EditDnaScreen::HandleMonsterCardSelected);

    Spawn(OpenMonsterCompanions(_sideMenuScreenData, _carouselScreenData, false, "EditDnaScreen"));
    if (_monsterAttributesHud)
        _monsterAttributesHud->Setup();
    if (_dnaDetail)
        _dnaDetail->Setup();
    // Both buttons are wired alike and differ in their handler, which reports its own button's
    // name when the screen closes.
    for (const auto& [button, handler] :
         {std::pair{_homeButton, &EditDnaScreen::HomeButtonHandle},
          std::pair{_returnButton, &EditDnaScreen::ReturnButtonHandle}}) {
        if (!button)
            continue;
        button->Setup();
        Hold(button->OnChangeScene.Add(WeakCall<EditDnaScreen>(*this, handler)));
    }
    SetupTutorialAndIntro(_tutorialScreen, _tutorialButton, _introDialogueData,
                          _introDialogueScreenData, _introDialogueProgressService,
                          _userDatabaseService);

    try {
        // The spawn call takes a list; this screen shows one monster, so the list holds just the
        // current one.
        std::vector<MonsterDbo> shown{_monsterPersistence->GetCurrentIndexMonsterDbo()};
        std::shared_ptr<IMonsterPersistence> roster = _monsterPersistence;
        tasks::Task<IMonsterPersistence::MonsterList> spawning = roster->SpawnTheMonsters(
            shown, _spawnSystemSettings, _nearSpawnPoints, _farSpawnPoints);
        co_await spawning;
        // The player may have left while the monster was spawning, and a closed screen must not be
        // filled any more.
        if (Closed())
            co_return;
        ProcessHandleMonsterSpawnEvent();
    } catch (const std::exception& e) {
        log::Error("EditDnaScreen: the monster could not be shown: {}", e.what());
    }
    if (Closed())
        co_return;
    // A failed spawn is only logged above, so loading is reported as finished with or without a
    // monster.
    services::Raise(FinishedLoadingEvent(true, ScreensRecorded::edit_dna, GetTimeSpent()));
}

// Reads the current monster anew each time, so a roster object replaced by a save or a reload also
// reaches the hud.
void EditDnaScreen::ProcessHandleMonsterSpawnEvent() {
    if (!_monsterPersistence)
        return;
    _monster = _monsterPersistence->GetCurrentIndexImonster();
    if (_monsterAttributesHud)
        _monsterAttributesHud->SetMonster(_monster);
}

void EditDnaScreen::UpdateMonsterWhenChangeAttribute(const std::string&) {
    if (Closed())
        return;
    // The id passed in is not used: the roster's current monster is shown, whichever one was
    // saved.
    ProcessHandleMonsterSpawnEvent();
    SetBusy(false);
    // A refused save brings no roster change; the arrows come back with the monster.
    SetArrowsInteractable(true);
}

void EditDnaScreen::HandleSelectLeftButtonClick() {
    if (!_monsterPersistence)
        return;
    // The monster on show is the starting point of the step. The roster moves its selection, and
    // the call below then reads the current monster back from it.
    _monster = _monsterPersistence->HandleSelectLeftButtonClick(_monster);
    ProcessHandleMonsterSpawnEvent();
}

void EditDnaScreen::HandleSelectRightButtonClick() {
    if (!_monsterPersistence)
        return;
    _monster = _monsterPersistence->HandleSelectRightButtonClick(_monster);
    ProcessHandleMonsterSpawnEvent();
}

void EditDnaScreen::HomeButtonHandle() {
    CloseSelfHandle(_homeButton ? _homeButton->gameObject()->name() : std::string());
}

void EditDnaScreen::ReturnButtonHandle() {
    CloseSelfHandle(_returnButton ? _returnButton->gameObject()->name() : std::string());
}

void EditDnaScreen::CloseSelfHandle(const std::string& buttonName) {
    // The screen does not close here. It listens to this event itself, so a button click and a
    // CloseScreenEvent raised elsewhere both end in HandleCloseSelfEvent, which sends the
    // analytics first and then closes.
    services::Raise(CloseScreenEvent(ReasonsToEnded::click_button, buttonName));
}

void EditDnaScreen::SetBusy(bool busy) {
    if (_fadeImage)
        _fadeImage->SetActive(busy);
}

void EditDnaScreen::SetArrowsInteractable(bool value) {
    for (const auto& arrow : {_selectLeftButton, _selectRightButton})
        if (arrow)
            arrow->SetInteractable(value);
}

void EditDnaScreen::HandleOpenPopoverEvent(const OpenItemPopoverEvent&) {
    services::Raise(MonsterIndexEvent(_monster, 0));
}

void EditDnaScreen::HandleMonstersChangedEvent(const MonstersChangedEvent&) {
    // Only the arrows are released; the overlay stays until the save or the reread ends it.
    SetArrowsInteractable(true);
}

void EditDnaScreen::HandleCloseSelfEvent(const CloseScreenEvent& e) {
    SendScreenEndedToAnalytics(e.ReasonsToEnded, e.ButtonName);
    CloseSelf();
}

void EditDnaScreen::HandleConfirmButtonClick() {
    // The lock is set before the sound is tried, and a sound that fails costs no more than a
    // warning, so it cannot stop the change.
    SetBusy(true);
    SetArrowsInteractable(false);
    if (_monsterArgAudioData && _audioService) {
        try {
            _audioService->PlayAudio(_monsterArgAudioData, VolumeTypes::Ui);
        } catch (const std::exception& e) {
            log::Warning("EditDnaScreen: the confirmation sound did not play: {}", e.what());
        }
    }
}

void EditDnaScreen::HandleResetMonsterDnaEvent(const UpdateMonsterEvent& e) {
    SetBusy(true);
    UpdateSingleMonsterCall(e.Monsterdbo).Forget();
}

void EditDnaScreen::HandleMonsterCardSelected(const MonsterCardSelectedEvent&) {
    // During a save the selection is not shown at once. The end of the save reads the current
    // monster again and so catches up with it.
    if (!IsBusy())
        ProcessHandleMonsterSpawnEvent();
}

tasks::Task<void> EditDnaScreen::UpdateSingleMonsterCall(MonsterDbo monster) {
    // A local copy keeps the roster alive across the await, even if the screen lets go of its own
    // pointer.
    std::shared_ptr<IMonsterPersistence> roster = _monsterPersistence;
    if (!roster)
        co_return;
    try {
        tasks::Task<void> reload = roster->UpdateResetDnaMonster(std::move(monster));
        co_await reload;
    } catch (const std::exception& e) {
        log::Error("EditDnaScreen: the monster could not be read again: {}", e.what());
    }
    // Nothing touches a screen that closed meanwhile; otherwise the monster shows again and
    // the busy state ends, read back or not.
    if (Closed())
        co_return;
    ProcessHandleMonsterSpawnEvent();
    SetBusy(false);
    SetArrowsInteractable(true);
}

void EditDnaScreen::Dispose() {
    // The flag makes Closed() true, so a coroutine that resumes later stops before it touches the
    // hud or the overlay.
    _disposed = true;
    _listeners.RemoveAll();
    if (_monsterAttributesHud)
        _monsterAttributesHud->Dispose();
    services::ClearServiceIfMine<IEditDnaScreen>(this);
}

void EditDnaScreen::OnDestroy() {
    // Dispose may already have run before the object is destroyed; the flag keeps it from running
    // twice.
    if (!_disposed)
        Dispose();
}

}  // namespace gorvane
