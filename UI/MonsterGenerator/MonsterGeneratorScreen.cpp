/*
 * Lets the player browse free-to-play monsters and generate new ones. _freeToPlayMonsters holds
 * them by id, and _monsterSelected is a position in it; the position just past the end stands for
 * a new slot. Setup binds services, events and buttons, then SetupMonsters fetches the data and
 * spawns one figure, which later selections merely dress anew. A generation is answered by
 * MonsterCompleteReloadEvent, which starts SetupNewMonster to fetch again and select the added
 * monster. The coroutines keep the screen alive with a shared pointer and use _disposed to notice
 * that it closed meanwhile.
 */
#include "UI/MonsterGenerator/MonsterGeneratorScreen.h"

#include <algorithm>
#include <exception>

#include "Audio/ButtonAudioPlayer.h"
#include "Audio/IAudioService.h"
#include "Backend/Events/CatalogueEvents.h"
#include "Backend/Services/IMonsterCreationData.h"
#include "Backend/Services/IMonsterRosterData.h"
#include "Backend/Services/IProgressData.h"
#include "Backend/Services/IWalletData.h"
#include "Gameplay/MonsterPersistence/IMonsterPersistence.h"
#include "Gameplay/Monsters/IMonsterSpawnService.h"
#include "Platform/Json/Enum.h"
#include "Platform/Json/Json.h"
#include "Platform/Log/Log.h"
#include "Platform/Services/ServiceLocator.h"
#include "Platform/Tasks/Awaitables.h"
#include "Platform/Text/Format.h"
#include "Rendering/MainCamera.h"
#include "UI/Core/WeakCall.h"
#include "UI/MonsterGenerator/PopupBuyMonsterSlot.h"
#include "UI/Tutorial/IIntroDialogueProgressService.h"
#include "core/UI/FinishedLoadingEvent.h"

namespace gorvane {

// ---- panels -------------------------------------------------------------------------------

void MonsterGeneratorGenesisIconScreen::Setup(const std::string& name,
                                              std::shared_ptr<engine::Sprite> sprite) {
    // Split before every capital that is not the first character.
    std::vector<std::string> parts;
    for (std::size_t i = 0; i < name.size(); ++i) {
        // The first character opens a part whatever it is, so parts.back() below has an element to
        // work on. "BlueFire" becomes "Blue" and "Fire".
        if (parts.empty() || (i > 0 && name[i] >= 'A' && name[i] <= 'Z'))
            parts.emplace_back();
        parts.back().push_back(name[i]);
    }
    // With two or more parts the first two are shown with a space between them; a single word or
    // an empty name is shown unchanged.
    const std::string shown = parts.size() >= 2 ? parts[0] + " " + parts[1] : name;
    if (_name)
        _name->SetText(shown);
    if (_icon)
        _icon->SetSprite(std::move(sprite));
}

// The result is an index into _genesisSprites, where 0 serves each genesis not listed here. The
// caller does not check the range, so the sprites must cover 0 to 5, and a new case needs its own
// sprite.
std::size_t MonsterGeneratorInfoPanelScreen::SpriteIndex(Genesis genesis) {
    switch (genesis) {
        case Genesis::Earth:
            return 1;
        case Genesis::Fire:
            return 2;
        case Genesis::Ice:
            return 3;
        case Genesis::Toxic:
            return 4;
        case Genesis::Water:
            return 5;
        default:
            return 0;
    }
}

void MonsterGeneratorInfoPanelScreen::Setup(const MonsterDbo& monster,
                                            const std::string& accountReroll) {
    // Clearing comes first, otherwise the icons of the previous monster would stay beside the new
    // ones.
    ClearInfo();
    // The nickname is escaped so that markup characters in it appear as plain text instead of
    // formatting the label.
    if (_monsterName)
        _monsterName->SetText(ui::rich_text::Escape(monster.Nickname.Str()));
    if (_monsterLevel)
        _monsterLevel->SetText(std::to_string(monster.Level));
    if (_accountReroll)
        _accountReroll->SetText(text::Format(ROLLS_AVAILABLE, accountReroll));
    // A monster may have more genesis entries than the panel displays; those beyond the limit are
    // left out.
    const std::size_t shown = std::min(monster.Genesis.size(), MAX_GENESIS_TO_DISPLAY);
    for (std::size_t i = 0; i < shown; ++i) {
        const Genesis genesis = monster.Genesis[i];
        if (_genesisTemplate.IsValid() && _genesisParent) {
            auto copy = engine::Instantiate(_genesisTemplate, _genesisParent.get());
            if (auto icon = copy->GetComponent<MonsterGeneratorGenesisIconScreen>())
                icon->Setup(std::string(json::EnumName(genesis)),
                            _genesisSprites[SpriteIndex(genesis)]);
        }
        // The casts keep the division from being cut to an integer: 30 Xp of 120 fills 0.25 of the
        // bar. A NextLvl of 0 gives an empty bar instead of a division by zero.
        if (_xpBarImage)
            _xpBarImage->SetFillAmount(monster.NextLvl == 0
                                           ? 0.0f
                                           : static_cast<float>(monster.Xp) /
                                                 static_cast<float>(monster.NextLvl));
    }
}

void MonsterGeneratorInfoPanelScreen::ClearInfo() {
    if (_genesisParent) {
        // The loop runs over a copy of the child list, so destroying a child cannot disturb the
        // iteration.
        const auto children = _genesisParent->children();
        for (const auto& child : children)
            engine::GameObject::Destroy(child);
    }
    if (_monsterName)
        _monsterName->SetText("");
    if (_monsterLevel)
        _monsterLevel->SetText("");
}

void MonsterGeneratorInfoPanelScreen::SetButtonsInteractable(bool value) {
    if (RerollMonsterButton)
        RerollMonsterButton->SetInteractable(value);
    if (GenerateMonsterButton)
        GenerateMonsterButton->SetInteractable(value);
}

void MonsterGeneratorLikesAndDislikesScreen::Setup(const std::string& likes,
                                                   const std::string& dislikes) {
    if (_monsterLikes)
        _monsterLikes->SetText(text::Format(LIKES_FORMAT, ui::rich_text::Escape(likes)));
    if (_monsterDislikes)
        _monsterDislikes->SetText(text::Format(DISLIKES_FORMAT, ui::rich_text::Escape(dislikes)));
}

// An unblocked slot hides the text and both markers. A blocked slot shows the text and exactly one
// marker: "Unlock" when a slot can be used, "Lock" when not.
void MonsterGeneratorMonsterSectionScreen::SetBlockedMonster(bool isBlocked, bool canUnlock) {
    if (_unlockText) {
        _unlockText->SetText(canUnlock ? UNLOCK_AVAILABLE : LOCKED_MONSTER);
        _unlockText->gameObject()->SetActive(isBlocked);
    }
    if (_unlockGO)
        _unlockGO->SetActive(isBlocked && canUnlock);
    if (_lockGO)
        _lockGO->SetActive(isBlocked && !canUnlock);
}

void MonsterGeneratorMonsterSectionScreen::SetSlotIdText(int slotId) {
    // Positions count from 0 but are shown from 1, so position 0 reads as slot 1.
    if (_slotIdText)
        _slotIdText->SetText(text::Format(SLOT_ID_TEXT, slotId + 1));
}

void MonsterGeneratorMonsterSectionScreen::SetMaxTotalSlots() {
    // This writes to the same label as SetSlotIdText, so whichever is called last is what the
    // player sees.
    if (_slotIdText)
        _slotIdText->SetText(MAX_SLOTS);
}

void MonsterGeneratorMonsterSectionScreen::SetupAnimation() {
    if (_lockGO)
        _lockGO->SetActive(false);
    if (_unlockGO)
        _unlockGO->SetActive(false);
    if (_unlockText)
        _unlockText->gameObject()->SetActive(false);
}

// ---- screen -------------------------------------------------------------------------------

MonsterDbo MonsterGeneratorScreen::SetupBlackMonster() const {
    MonsterDbo placeholder;
    placeholder.NftId = BlackMonster;
    if (!_monsterBodyDataTextAsset.empty()) {
        // Text that does not parse is logged and leaves the default body parts, so callers still
        // get a placeholder with its id.
        try {
            placeholder.MonsterBodyPart =
                json::FromJson<MonsterBodyPartDbo>(_monsterBodyDataTextAsset);
        } catch (const std::exception& e) {
            log::Error("MonsterGeneratorScreen: the placeholder's body parts do not read: {}",
                       e.what());
        }
    }
    return placeholder;
}

void MonsterGeneratorScreen::Setup() {
    UIScreen::Setup();
    _monsterSpawnService = services::GetService<IMonsterSpawnService>();
    _userDatabaseService = services::GetService<IMonsterRosterData>();
    _monsterCreation = services::GetService<IMonsterCreationData>();
    _walletData = services::GetService<IWalletData>();
    _progressData = services::GetService<IProgressData>();
    _monsterPersistence = services::GetService<IMonsterPersistence>();
    _audioService = services::GetService<IAudioService>();
    _introDialogueProgressService = services::GetService<IIntroDialogueProgressService>();
    // A missing service ends the setup before any event or button is bound, so no handler can run
    // without what it needs.
    if (!services::EventBus::Current() || !_monsterSpawnService || !_userDatabaseService ||
        !_monsterCreation || !_walletData || !_monsterPersistence || !_audioService ||
        !_introDialogueProgressService) {
        SetupFailed();
        return;
    }
    InitializeAnalyticsOnScreen(ScreensRecorded::monster_generator);
    // Old subscriptions go first, so a second Setup does not make the screen react twice to one
    // event.
    _eventHandles.RemoveAll();

    if (_popupBuyMonsterSlot) {
        _popupBuyMonsterSlot->Setup();
        // The handler holds the popup weakly: the button does not keep it alive, and a click after
        // its destruction does nothing.
        AddButtonSounds::SetupButtonAudio(
            _buySlotBttn, UIAudioNames::CommonButtonClick,
            [weak = std::weak_ptr<PopupBuyMonsterSlot>(_popupBuyMonsterSlot)] {
                if (auto popup = weak.lock(); popup && !popup->IsDestroyed())
                    popup->ShowPopUp();
            });
    }
    // An empty map tells FetchFreeToPlayInfo that this is the first load, in which no monster
    // counts as new.
    _freeToPlayMonsters.clear();
    _eventHandles.Add<MonsterCompleteReloadEvent>(
        [weak = weak_from_this()](const MonsterCompleteReloadEvent&) {
            auto self = std::static_pointer_cast<MonsterGeneratorScreen>(weak.lock());
            // A screen can be destroyed while something still holds a pointer to it, so a
            // successful lock alone is not enough.
            if (self && !self->IsDestroyed())
                self->HandleMonsterReload();
        });
    // A purchase in the slot popup ends with the player's item stacks read again: the wallet's
    // free slots are read then too, so the new slot and the generate button follow at once.
    _eventHandles.Add<ItemStacksChangedEvent>(
        [weak = weak_from_this()](const ItemStacksChangedEvent&) {
            auto self = std::static_pointer_cast<MonsterGeneratorScreen>(weak.lock());
            // Until _loaded is set the first load reads the wallet itself, so earlier events need
            // no refresh.
            if (self && !self->IsDestroyed() && self->_loaded)
                self->Spawn(self->RefreshWallet());
        });

    if (_monsterGeneratorInfoPanelScreen)
        AddButtonSounds::SetupButtonAudio(
            _monsterGeneratorInfoPanelScreen->GenerateMonsterButton,
            UIAudioNames::ConfirmButtonClick,
            WeakCall<MonsterGeneratorScreen>(*this, &MonsterGeneratorScreen::GenerateMonster));
    // Makes a click handler for a given step, so both arrows share the same lifetime checks and
    // differ only in the number.
    auto arrow = [weak = weak_from_this()](int step) {
        return [weak, step] {
            auto self = std::static_pointer_cast<MonsterGeneratorScreen>(weak.lock());
            if (self && !self->IsDestroyed())
                self->UpdateSelectedMonster(step);
        };
    };
    AddButtonSounds::SetupButtonAudio(_leftArrow, UIAudioNames::CommonButtonClick, arrow(-1));
    AddButtonSounds::SetupButtonAudio(_rightArrow, UIAudioNames::CommonButtonClick, arrow(+1));

    if (auto camera = MainCamera::Instance(); camera && _rootCanvas)
        camera->SetupCanvas(_rootCanvas);

    for (const auto& [button, name] :
         {std::pair{_backToHomeButton, "BackToHomeButton"}, std::pair{_homeButton, "HomeButton"}}) {
        if (!button)
            continue;
        button->Setup();
        // The name is copied now, so the handler does not need the button object when it runs.
        const std::string buttonName =
            button->gameObject() ? button->gameObject()->name() : std::string(name);
        Hold(button->OnAfterChangeScene.Add([weak = weak_from_this(), buttonName] {
            auto self = std::static_pointer_cast<MonsterGeneratorScreen>(weak.lock());
            if (self && !self->IsDestroyed())
                self->CloseSelfHandle(buttonName);
        }));
    }

    // Loading is started but not awaited, so the intro dialogue below does not wait for the
    // monsters.
    SetupMonsters().Forget();

    if (_introDialogueData && _introDialogueScreenData)
        _introDialogueProgressService
            ->PlayIntroDialogue(_introDialogueData, _progressData, services::EventBus::Current(),
                                _introDialogueScreenData)
            .Forget();
}

tasks::Task<void> MonsterGeneratorScreen::SetupMonsters() {
    // The coroutine uses members after its awaits; this pointer keeps the screen object in memory
    // until it ends.
    std::shared_ptr<engine::Object> keep = shared_from_this();
    std::shared_ptr<IMonsterPersistence> roster = _monsterPersistence;
    try {
        tasks::Task<void> fetch = FetchFreeToPlayInfo();
        co_await fetch;
        if (_disposed)
            co_return;
        SetLockedMonster(false);
        // The placeholder is spawned as the single figure of this screen. ShownMonster finds it
        // later, and each selection changes its data instead of spawning another.
        std::vector<MonsterDbo> shown{SetupBlackMonster()};
        tasks::Task<IMonsterPersistence::MonsterList> spawning = roster->SpawnTheMonsters(
            shown, _spawnSystemSettings, _nearSpawnPoints, _farSpawnPoints);
        co_await spawning;
    } catch (const std::exception& e) {
        log::Error("MonsterGeneratorScreen: loading stopped: {}", e.what());
        if (!_disposed)
            SetupFailed(e.what());
        co_return;
    }
    if (_disposed)
        co_return;
    // From position 0 the step leads to -1, which is raised to 0 again, so the first monster is
    // selected. With no monsters at all the same call shows the new slot.
    UpdateSelectedMonster(-1);
    _loaded = true;
    services::Raise(FinishedLoadingEvent(true, ScreensRecorded::monster_generator, GetTimeSpent()));
}

tasks::Task<void> MonsterGeneratorScreen::FetchFreeToPlayInfo() {
    std::shared_ptr<engine::Object> keep = shared_from_this();
    std::shared_ptr<IMonsterRosterData> database = _userDatabaseService;
    tasks::Task<IMonsterRosterData::ReadOnlyList<std::string>> reading =
        database->GetFreeToPlayIDs();
    IMonsterRosterData::ReadOnlyList<std::string> ids = co_await reading;
    if (_disposed)
        co_return;
    // A null list is treated like an empty one.
    std::vector<std::string> list = ids ? *ids : std::vector<std::string>{};
    // On the first load every id enters the map with empty data, so the search below finds nothing
    // new.
    if (_freeToPlayMonsters.empty())
        for (const auto& id : list)
            _freeToPlayMonsters.insert_or_assign(id, MonsterDbo{});
    _newMonsterId.clear();
    // Looks for the first id the map does not know yet. With "a" and "b" known and a list of "a",
    // "b", "c", _newMonsterId becomes "c". It stays empty when all are known, and SetupNewMonster
    // then leaves the selection alone.
    for (const auto& id : list) {
        if (!_freeToPlayMonsters.TryGet(id)) {
            _newMonsterId = id;
            _freeToPlayMonsters.insert_or_assign(id, MonsterDbo{});
            break;
        }
    }
    if (!_freeToPlayMonsters.empty()) {
        tasks::Task<IMonsterRosterData::ReadOnlyList<MonsterDbo>> fetching =
            database->FetchMonstersAsync(list, false, false);
        IMonsterRosterData::ReadOnlyList<MonsterDbo> monsters = co_await fetching;
        if (_disposed)
            co_return;
        bool missing = false;
        if (monsters)
            for (const auto& monster : *monsters) {
                // The fetched data replaces the empty entry that was made for the id above.
                _freeToPlayMonsters.insert_or_assign(monster.NftId.Str(), monster);
                if (_monsterPersistence &&
                    !_monsterPersistence->MonsterDboDictionary().TryGet(monster.NftId.Str()))
                    missing = true;
            }
        // The roster adds what it lacks and never removes a monster.
        if (missing && _monsterPersistence)
            _monsterPersistence->HandleUpdateMonsters({}).Forget();
    }
    tasks::Task<std::shared_ptr<WalletDbo>> walletRead = _walletData->FetchWalletAsync();
    std::shared_ptr<WalletDbo> wallet = co_await walletRead;
    // If no wallet comes back, the last known one stays in use.
    if (wallet)
        _wallet = *wallet;
}

tasks::Task<void> MonsterGeneratorScreen::RefreshWallet() {
    std::shared_ptr<engine::Object> keep = shared_from_this();
    std::shared_ptr<IWalletData> database = _walletData;
    std::shared_ptr<WalletDbo> wallet;
    // A failed read is logged and changes nothing: the previous wallet and the present buttons
    // stay as they are.
    try {
        tasks::Task<std::shared_ptr<WalletDbo>> reading = database->FetchWalletAsync();
        wallet = co_await reading;
    } catch (const std::exception& e) {
        log::Error("MonsterGeneratorScreen: the wallet could not be read again: {}", e.what());
        co_return;
    }
    if (_disposed || !wallet)
        co_return;
    _wallet = *wallet;
    // With 3 monsters the positions 0 to 2 are monsters and 3 is the new slot. If 3 is also the
    // maximum, that slot is capped, and it must not be offered or get its buttons back.
    const bool newSlot = _monsterSelected >= static_cast<int>(_freeToPlayMonsters.size());
    const bool capped = newSlot && _freeToPlayMonsters.size() >= MaxFreeToPlayMonsters;
    if (newSlot && !capped && _monsterGeneratorMonsterSectionScreen)
        _monsterGeneratorMonsterSectionScreen->SetBlockedMonster(true, HasSlotAvailable());
    // A running generation has switched the buttons off on purpose, so a wallet refresh must not
    // switch them on in between.
    if (!Generating() && !capped)
        SetInfoButtons(true);
}

void MonsterGeneratorScreen::UpdateSelectedMonster(int step) {
    const int count = static_cast<int>(_freeToPlayMonsters.size());
    // A step of 0 jumps to the last monster. Otherwise the position stays between 0 and count:
    // with 3 monsters, +1 from 2 gives 3, the new slot, another +1 gives 4 and is set back to 3,
    // and -1 from 0 stays at 0.
    const int target = step == 0 ? count - 1 : _monsterSelected + step;
    _monsterSelected = std::max(target, 0);
    const bool inRange = _monsterSelected < count;
    if (!inRange)
        _monsterSelected = count;
    if (_monsterGeneratorMonsterSectionScreen)
        _monsterGeneratorMonsterSectionScreen->SetSlotIdText(_monsterSelected);
    SetLockedMonster(!inRange);
    LockGenerateWithoutSlot();
    // A reroll needs a monster, so the button is disabled on the new slot.
    if (_monsterGeneratorInfoPanelScreen && _monsterGeneratorInfoPanelScreen->RerollMonsterButton)
        _monsterGeneratorInfoPanelScreen->RerollMonsterButton->SetEnabled(inRange);
    if (inRange) {
        // inRange guarantees that the position is below the size, so the iterator points at an
        // entry.
        SelectMonster((_freeToPlayMonsters.begin() + _monsterSelected)->first);
        return;
    }
    if (_freeToPlayMonsters.size() >= MaxFreeToPlayMonsters) {
        // This has to follow SetSlotIdText above, which would otherwise overwrite the notice in
        // the shared label.
        if (_monsterGeneratorMonsterSectionScreen)
            _monsterGeneratorMonsterSectionScreen->SetMaxTotalSlots();
        SetInfoButtons(false);
    }
    ShowPlaceholder();
}

std::shared_ptr<IMonster> MonsterGeneratorScreen::ShownMonster() const {
    if (!_monsterPersistence)
        return nullptr;
    const auto& spawned = _monsterPersistence->SpawnedMonsters();
    // Before the spawn has finished the list may be empty; callers get null and skip the figure.
    return spawned.empty() ? nullptr : spawned.front();
}

void MonsterGeneratorScreen::ShowPlaceholder() {
    if (auto monster = ShownMonster(); monster && _monsterSpawnService)
        _monsterSpawnService->SetMonsterData(monster, SetupBlackMonster(), false).Forget();
}

// True stands for a position without a monster, where buying a slot is possible. The panels are
// emptied in either case, so this must run before SelectMonster fills them, not after.
void MonsterGeneratorScreen::SetLockedMonster(bool value) {
    if (_buySlotBttn)
        _buySlotBttn->SetInteractable(value);
    if (_monsterGeneratorMonsterSectionScreen)
        _monsterGeneratorMonsterSectionScreen->SetBlockedMonster(value, _wallet.MonsterSlot > 0);
    if (_monsterGeneratorInfoPanelScreen)
        _monsterGeneratorInfoPanelScreen->ClearInfo();
    if (_monsterGeneratorLikesAndDislikesScreen)
        _monsterGeneratorLikesAndDislikesScreen->Clear();
}

void MonsterGeneratorScreen::SelectMonster(const std::string& id) {
    const MonsterDbo* found = _freeToPlayMonsters.TryGet(id);
    // An unknown id falls back to an empty monster, so the figure and the panels still receive a
    // value.
    const MonsterDbo monster = found ? *found : MonsterDbo{};
    if (auto shown = ShownMonster(); shown && _monsterSpawnService)
        _monsterSpawnService->SetMonsterData(shown, monster, true).Forget();
    SetupMonsterInfo(monster);
}

void MonsterGeneratorScreen::SetupMonsterInfo(const MonsterDbo& monster) {
    if (_monsterGeneratorInfoPanelScreen)
        _monsterGeneratorInfoPanelScreen->Setup(monster, std::to_string(_wallet.MonsterRoll));
    // Only the first like and the first dislike are shown; a monster without any gets an empty
    // text.
    if (_monsterGeneratorLikesAndDislikesScreen)
        _monsterGeneratorLikesAndDislikesScreen->Setup(
            monster.Likes.empty() ? "" : monster.Likes[0].Str(),
            monster.Dislikes.empty() ? "" : monster.Dislikes[0].Str());
}

void MonsterGeneratorScreen::SetInfoButtons(bool value) {
    if (_monsterGeneratorInfoPanelScreen)
        _monsterGeneratorInfoPanelScreen->SetButtonsInteractable(value);
    // Switching both buttons on would also allow generating without a free slot, so the lock is
    // applied after it each time.
    LockGenerateWithoutSlot();
}

void MonsterGeneratorScreen::LockGenerateWithoutSlot() {
    // This only switches the button off. Once a slot is free again, SetInfoButtons(true) has to
    // turn it back on.
    if (!HasSlotAvailable() && _monsterGeneratorInfoPanelScreen &&
        _monsterGeneratorInfoPanelScreen->GenerateMonsterButton)
        _monsterGeneratorInfoPanelScreen->GenerateMonsterButton->SetInteractable(false);
}

void MonsterGeneratorScreen::GenerateMonster() {
    // The server refuses a generation without a free slot: it is not asked.
    if (!HasSlotAvailable())
        return;
    // The buttons go off before the request starts, so a second click cannot send another
    // generation.
    SetInfoButtons(false);
    Spawn(GenerateAsync());
}

// The player data service announces a success with MonsterCompleteReloadEvent during the call
// and reports a failure itself; after a failure (no announcement) the buttons come back on.
tasks::Task<void> MonsterGeneratorScreen::GenerateAsync() {
    std::shared_ptr<engine::Object> keep = shared_from_this();
    std::shared_ptr<IMonsterCreationData> database = _monsterCreation;
    // The count tells success from failure afterwards. If it was 4 and the reload event came, it
    // is 5 and SetupNewMonster handles the buttons; if it is still 4, they are restored here.
    const int reloadsBefore = _reloadsSeen;
    // Raised across the await so that RefreshWallet sees a generation running. The exception is
    // caught below, so a failed call reaches the decrement too.
    ++_generating;
    try {
        tasks::Task<void> generation = database->GenerateMonsterAsync();
        co_await generation;
    } catch (const std::exception& e) {
        log::Error("MonsterGeneratorScreen: the generation failed: {}", e.what());
    }
    --_generating;
    if (_disposed)
        co_return;
    if (_reloadsSeen != reloadsBefore)
        co_return;
    // On a capped new slot the buttons were off before, so a failure must leave them off.
    const bool capped = _monsterSelected >= static_cast<int>(_freeToPlayMonsters.size()) &&
                        _freeToPlayMonsters.size() >= MaxFreeToPlayMonsters;
    SetInfoButtons(!capped);
}

void MonsterGeneratorScreen::HandleMonsterReload() {
    // Counted before the refresh starts, so GenerateAsync recognises the success without waiting
    // for the refresh to end.
    ++_reloadsSeen;
    SetupNewMonster().Forget();
}

tasks::Task<void> MonsterGeneratorScreen::NewMonsterGenerated() {
    std::shared_ptr<engine::Object> keep = shared_from_this();
    // Shows the empty slot with the placeholder first, so the old monster is not on view while the
    // new one is fetched.
    SetLockedMonster(true);
    if (auto monster = ShownMonster(); monster && _monsterSpawnService) {
        tasks::Task<void> dressing =
            _monsterSpawnService->SetMonsterData(monster, SetupBlackMonster(), false);
        co_await dressing;
    }
    // Destroying the screen cancels this pause; the resulting exception passes up to
    // SetupNewMonster, which ends there.
    co_await tasks::Delay(500, DestroyCancellationToken());
    if (_disposed)
        co_return;
    SetInfoButtons(true);
}

tasks::Task<void> MonsterGeneratorScreen::SetupNewMonster() {
    std::shared_ptr<engine::Object> keep = shared_from_this();
    try {
        tasks::Task<void> shown = NewMonsterGenerated();
        co_await shown;
        if (_disposed)
            co_return;
        tasks::Task<void> fetch = FetchFreeToPlayInfo();
        co_await fetch;
    } catch (const tasks::OperationCanceledException&) {
        // Cancellation means that the screen went away during the pause, which is no error and is
        // not logged.
        co_return;
    } catch (const std::exception& e) {
        log::Error("MonsterGeneratorScreen: the refresh after a generation stopped: {}", e.what());
        co_return;
    }
    if (_disposed)
        co_return;
    // The refresh read the wallet: the generation may have spent the last free slot.
    LockGenerateWithoutSlot();
    if (_newMonsterId.empty())
        co_return;
    int index = 0;
    // The index runs along with the iterator to label the slot: an entry found at index 3 reads as
    // slot 4.
    for (auto it = _freeToPlayMonsters.begin(); it != _freeToPlayMonsters.end(); ++it, ++index) {
        if (it->first != _newMonsterId)
            continue;
        _monsterSelected = static_cast<int>(_freeToPlayMonsters.size()) - 1;
        SetLockedMonster(false);
        SelectMonster(it->first);
        if (_monsterGeneratorMonsterSectionScreen)
            _monsterGeneratorMonsterSectionScreen->SetSlotIdText(index);
        break;
    }
}

void MonsterGeneratorScreen::CloseSelfHandle(const std::string& buttonName) {
    // The analytics go out while the screen is still open, before Close tears it down.
    SendScreenEndedToAnalytics(ReasonsToEnded::click_button, buttonName);
    Close();
}

void MonsterGeneratorScreen::Close() {
    CloseSelf();
    // Disposing at once removes the event handles now and does not leave that to the later
    // destruction.
    Dispose();
}

void MonsterGeneratorScreen::Dispose() {
    UIScreen::Dispose();
    // Coroutines still waiting read this flag when they resume and stop there.
    _disposed = true;
    _eventHandles.RemoveAll();
}

void MonsterGeneratorScreen::OnDestroy() {
    // After Close the flag is already set, so the cleanup is not repeated.
    if (!_disposed)
        Dispose();
}

}  // namespace gorvane
