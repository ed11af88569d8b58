/*
 * Keeps the ability slots, the cards and the select button in step with the roster's current
 * monster and saves each change. A click on a filled slot only selects its ability; the select
 * button then raises a remove or choose event, which a slot or the slots controller carries out. A
 * dropped card skips the selection and fills the slot directly. All these paths end in
 * ChangeAbilityAsync, which sends the slots' ids, reloads the monster and raises the event that
 * enables the button again. Whether an ability counts as equipped is read from the roster's
 * monster, not from the slots.
 */
#include "UI/MonsterSkills/SkillsScreen.h"

#include <algorithm>
#include <exception>

#include "Audio/ButtonAudioPlayer.h"
#include "Backend/Services/IGlobalDatabaseService.h"
#include "Backend/Services/IMonsterGrowthData.h"
#include "Backend/Services/IProgressData.h"
#include "Gameplay/Abilities/IAbilityService.h"
#include "Gameplay/MonsterPersistence/IMonsterPersistence.h"
#include "Platform/Log/Log.h"
#include "Platform/Services/ServiceLocator.h"
#include "Platform/Text/Format.h"
#include "Platform/UI/Label.h"
#include "Rendering/MainCamera.h"
#include "UI/Core/WeakCall.h"
#include "UI/MonsterOverview/MonsterScreenEvents.h"
#include "UI/MonsterOverview/MonsterScreenGroup.h"
#include "UI/Tutorial/IIntroDialogueProgressService.h"
#include "UI/Tutorial/TutorialScreen.h"
#include "UI/Widgets/SharedWidgets.h"
#include "core/UI/FinishedLoadingEvent.h"
#include "core/UI/IUIService.h"

namespace gorvane {

namespace {

// Share of the cost image filled per cost point: a cost of 3 fills 0.6 and a cost of 5 fills it
// completely.
constexpr float kCostFill = 0.2f;

// A blank or unknown id gives a default AbilityDbo, so callers can use the result without a check
// for a missing entry.
AbilityDbo Lookup(const AbilityMap& abilities, const json::Text& id) {
    if (id.IsNullOrWhiteSpace())
        return {};
    const AbilityDbo* found = abilities.TryGet(id.Str());
    return found ? *found : AbilityDbo{};
}

// Whether the monster holds the ability in some entry, and whether it has a free entry.
struct Holding {
    bool equipped = false;
    bool free = false;
};
// Free entries have an empty id, so an empty abilityId is never counted as equipped; without that
// test "nothing selected" would match the first free entry. The scan covers the whole list,
// immutable entries included.
Holding HoldingOf(const MonsterDbo& monster, const std::string& abilityId) {
    Holding holding;
    for (const AbilitySlotDbo& slot : monster.Abilities) {
        if (!abilityId.empty() && slot.AbilityId.Str() == abilityId)
            holding.equipped = true;
        if (slot.AbilityId.Str().empty())
            holding.free = true;
    }
    return holding;
}

}  // namespace

// ---- slot ----------------------------------------------------------------------------------

void SpecialAttackSlot::Setup() {
    // SetSlots calls this every time a monster is shown. A non-empty handle set means the slot
    // already listens, and subscribing again would run each handler twice.
    if (!services::EventBus::Current() || !_eventHandles.Empty())
        return;
    _eventHandles.Listen<RemoveSpecialAbilityEvent>(
        *this, &SpecialAttackSlot::HandleRemoveSpecialAbilityEvent);
    _eventHandles.Listen<SelectSpecialAbilityEvent>(
        *this, &SpecialAttackSlot::HandleSelectSpecialAbilityEvent);
}

void SpecialAttackSlot::SetCost(float cost) {
    if (_abilityCostImage)
        _abilityCostImage->SetFillAmount(cost * kCostFill);
}

// The click handler is attached when the slot first gets an ability and then stays. The flag
// matters because both SetSlotInfo overloads come here each time they place an ability, and each
// pass would otherwise add another handler.
void SpecialAttackSlot::WireButton() {
    if (_buttonWired || !_button)
        return;
    _buttonWired = true;
    AddButtonSounds::SetupButtonAudio(
        _button, UIAudioNames::CommonButtonClick,
        WeakCall<SpecialAttackSlot>(*this, &SpecialAttackSlot::HandleUnequipButtonClick));
}

// Sets the whole state of a slot, which ends up locked, empty or filled. With a restriction of 10
// and a monster of level 7 the slot is locked and shows "Level 10" under the default format. Slots
// are reused between monsters, so each branch must overwrite what the previous monster left.
void SpecialAttackSlot::SetSlotInfo(bool isUnlocked, bool hasAbility, std::uint32_t levelForUnlock,
                                    const AbilityDbo& ability) {
    if (_levelToUnlockText) {
        std::string text;
        // The format is editable data and may be malformed; the bare number is shown then, so one
        // bad string does not stop the slot from being set.
        try {
            text = text::Format(_levelFormat, levelForUnlock);
        } catch (const std::exception&) {
            text = std::to_string(levelForUnlock);
        }
        _levelToUnlockText->SetText(std::move(text));
        _levelToUnlockText->gameObject()->SetActive(!isUnlocked);
    }
    _isUnlocked = isUnlocked;
    if (_lockIconImage)
        _lockIconImage->gameObject()->SetActive(!isUnlocked);
    if (!isUnlocked) {
        if (_button)
            _button->SetInteractable(false);
        // The id must go too, not just the icon: ChangeAbilityAsync reads it from every slot,
        // locked ones included.
        _hasAbility = false;
        _abilityId.clear();
        DisableSpriteIcon();
        SetCost(0);
        return;
    }
    _hasAbility = hasAbility;
    if (_button)
        _button->SetInteractable(hasAbility);
    SetCost(static_cast<float>(ability.Cost));
    if (!hasAbility) {
        _abilityId.clear();
        DisableSpriteIcon();
        return;
    }
    _abilityId = ability.Id.Str();
    ShowAbilityName(ability.Name.Str());
    // The name and cost appear at once, while the icon follows when its lookup finishes.
    Spawn(SetIconSpritesAsync(_abilityId));
    WireButton();
}

// Places an ability in a slot that is already unlocked, leaving lock and level text alone, and
// lights the frame. It saves nothing and raises nothing; the caller must start the save.
void SpecialAttackSlot::SetSlotInfo(const AbilityDbo& ability) {
    if (!_isUnlocked)
        return;
    _hasAbility = true;
    if (_button)
        _button->SetInteractable(true);
    _abilityId = ability.Id.Str();
    ShowAbilityName(ability.Name.Str());
    Spawn(SetIconSpritesAsync(_abilityId));
    WireButton();
    SetCost(static_cast<float>(ability.Cost));
    if (_frameImage)
        _frameImage->SetActive(true);
}

void SpecialAttackSlot::RemoveAbility() {
    _hasAbility = false;
    _abilityId.clear();
    if (_iconSpecialAbilityImage)
        _iconSpecialAbilityImage->gameObject()->SetActive(false);
    if (_frameImage)
        _frameImage->SetActive(false);
    ShowAbilityName("");
    // Raised after the id is cleared, because the controller answers by collecting the slots' ids
    // for the save; raised earlier, the removed ability could be sent again.
    OnAbilitySlotValueChange.Invoke();
    SetCost(0);
}

void SpecialAttackSlot::HandleRemoveSpecialAbilityEvent(const RemoveSpecialAbilityEvent& e) {
    // Every slot hears the event and only the one holding the id reacts. HandleSelectAbility
    // raises it only for an equipped ability, so its id is never empty and cannot match empty
    // slots.
    if (e.AbilityId != _abilityId)
        return;
    log::Info("Removing Ability {}", e.AbilityId);
    RemoveAbility();
}

void SpecialAttackSlot::HandleSelectSpecialAbilityEvent(const SelectSpecialAbilityEvent& e) {
    if (_frameImage)
        _frameImage->SetActive(!_abilityId.empty() && e.AbilityId == _abilityId);
}

// Despite its name this does not unequip. It selects the slot's ability, which lights the frame
// and turns the select button to "Unselect"; the removal follows when that button is pressed.
void SpecialAttackSlot::HandleUnequipButtonClick() {
    if (_hasAbility && _slot != gorvane::SlotAbility::Default)
        services::Raise(SelectSpecialAbilityEvent{_abilityId});
}

void SpecialAttackSlot::OnReceive(engine::Object*, ISendDrag* component) {
    auto* card = dynamic_cast<SpecialAttackCard*>(component);
    // The lock is tested here as well as in SetSlotInfo, since that method returns silently and a
    // drop on a locked slot would still raise OnAbilityDropped and start a save.
    if (!card || card->IsDestroyed() || !_isUnlocked)
        return;
    SetSlotInfo(card->GetAbilityDbo());
    OnAbilityDropped.Invoke();
}

// The id is taken by value because the coroutine may outlive the caller's string, and _abilityId
// can change while the lookup runs. When nothing is found the icon is left as it was.
tasks::Task<void> SpecialAttackSlot::SetIconSpritesAsync(std::string abilityId) {
    tasks::Task<std::shared_ptr<AbilityReferences>> lookup =
        LookUpAbility(std::move(abilityId), "SpecialAttackSlot");
    std::shared_ptr<AbilityReferences> data = co_await lookup;
    if (!data || !_iconSpecialAbilityImage)
        co_return;
    _iconSpecialAbilityImage->SetSprite(data->NormalIconReference());
    _iconSpecialAbilityImage->gameObject()->SetActive(true);
}

void SpecialAttackSlot::DisableSpriteIcon() {
    if (_iconSpecialAbilityImage) {
        _iconSpecialAbilityImage->gameObject()->SetActive(false);
        _iconSpecialAbilityImage->SetSprite(nullptr);
    }
    if (_frameImage)
        _frameImage->SetActive(false);
    ShowAbilityName("");
}

void SpecialAttackSlot::ShowAbilityName(const std::string& name) {
    if (!_abilityNameText)
        return;
    // Escaping makes markup characters in a name show as plain text. An empty name hides the
    // label.
    _abilityNameText->SetText(ui::rich_text::Escape(name));
    _abilityNameText->gameObject()->SetActive(!name.empty());
}

// ---- slot controller -----------------------------------------------------------------------

void SpecialAttacksSlotsController::Setup() {
    _userDatabaseService = services::GetService<IMonsterGrowthData>();
    _monsterPersistence = services::GetService<IMonsterPersistence>();
}

void SpecialAttacksSlotsController::SetMonster(const MonsterDbo& monster,
                                               const AbilityMap& abilities) {
    // A monster without a nickname is ignored, and the slots keep showing the previous one.
    if (monster.Nickname.IsNullOrEmpty())
        return;
    _monster = monster;
    SetSlots(abilities, _monster.Level);
}

void SpecialAttacksSlotsController::SetSlots(const AbilityMap& abilities, std::uint32_t level) {
    const auto& list = _monster.Abilities;
    // The count of immutable entries is used as an offset, so those entries must come first in the
    // list. With five entries, two of them immutable, slots 0, 1 and 2 show entries 2, 3 and 4;
    // with only four entries slot 2 has none and is locked.
    const std::size_t fixed = static_cast<std::size_t>(std::count_if(
        list.begin(), list.end(), [](const AbilitySlotDbo& slot) { return slot.Immutable; }));
    for (std::size_t i = 0; i < _specialAttackSlot.size(); ++i) {
        const auto& slot = _specialAttackSlot[i];
        if (!slot)
            continue;
        if (fixed + i >= list.size()) {
            SetLockedSlot(i);
            continue;
        }
        const AbilitySlotDbo& entry = list[fixed + i];
        slot->Setup();
        // The comparison includes equality: a monster of level 10 opens an entry restricted to
        // level 10.
        slot->SetSlotInfo(entry.LevelRestriction <= level, !entry.AbilityId.IsNullOrWhiteSpace(),
                          entry.LevelRestriction, Lookup(abilities, entry.AbilityId));
    }
    // This method runs for every monster shown, but the slots stay the same objects. Adding the
    // handlers again would send one more save per change for each monster viewed.
    if (_slotsWired)
        return;
    _slotsWired = true;
    for (const auto& slot : _specialAttackSlot) {
        if (!slot)
            continue;
        Hold(slot->OnAbilitySlotValueChange.Add(WeakCall<SpecialAttacksSlotsController>(
            *this, &SpecialAttacksSlotsController::HandleAbilitySlotClick)));
        Hold(slot->OnAbilityDropped.Add(WeakCall<SpecialAttacksSlotsController>(
            *this, &SpecialAttacksSlotsController::HandleAbilitySlotClick)));
    }
}

void SpecialAttacksSlotsController::ChangeAbility(const std::string& abilityId,
                                                  std::optional<SlotAbility> slotAbility,
                                                  const AbilityMap& abilities) {
    // A blank id is a normal case: FetchAbilities raises the event with one to reset the screen,
    // and it must not fill a slot. If every slot holds an ability, nothing happens and nothing is
    // sent.
    if (slotAbility || json::Text(abilityId).IsNullOrWhiteSpace())
        return;
    for (const auto& slot : _specialAttackSlot)
        if (slot && !slot->HasAbility()) {
            EquipAbility(abilityId, abilities, *slot);
            return;
        }
}

void SpecialAttacksSlotsController::EquipAbility(const std::string& abilityId,
                                                 const AbilityMap& abilities,
                                                 SpecialAttackSlot& slot) {
    // The slot is filled before the save starts, because the save takes its ids from the slots and
    // not from an argument.
    slot.SetSlotInfo(Lookup(abilities, json::Text(abilityId)));
    ChangeAbilityAsync().Forget();
}

void SpecialAttacksSlotsController::HandleAbilitySlotClick() {
    ChangeAbilityAsync().Forget();
}

// The earlier slot wins: A, B, A becomes A, B, empty. Dropping a card for an ability that an
// earlier slot holds therefore leaves the target slot empty. SetEmptySlot raises no change event,
// so calling this from ChangeAbilityAsync does not start another save.
void SpecialAttacksSlotsController::ValidAbilities() {
    for (std::size_t i = 0; i < _specialAttackSlot.size(); ++i) {
        const std::string id = _specialAttackSlot[i] ? _specialAttackSlot[i]->AbilityId() : "";
        if (json::Text(id).IsNullOrWhiteSpace())
            return;
        for (std::size_t j = i + 1; j < _specialAttackSlot.size(); ++j)
            if (_specialAttackSlot[j] && _specialAttackSlot[j]->AbilityId() == id)
                SetEmptySlot(j);
    }
}

// The index is not checked and the slot must be set; SetSlots tests both before it calls.
void SpecialAttacksSlotsController::SetLockedSlot(std::size_t index) {
    _specialAttackSlot[index]->SetSlotInfo(false, false, 0, AbilityDbo{});
}

void SpecialAttacksSlotsController::SetEmptySlot(std::size_t index) {
    _specialAttackSlot[index]->SetSlotInfo(true, false, 0, AbilityDbo{});
}

// Sends the complete set of ids, not the difference. After the first wait it uses only locals, so
// switching to another monster meanwhile does not redirect the reload.
tasks::Task<void> SpecialAttacksSlotsController::ChangeAbilityAsync() {
    std::shared_ptr<IMonsterGrowthData> service = _userDatabaseService;
    std::shared_ptr<IMonsterPersistence> roster = _monsterPersistence;
    if (!service || !roster)
        co_return;
    // Duplicates must go before the ids are collected, or the same ability would be sent twice.
    ValidAbilities();
    ChangeAbilityPayload payload;
    payload.MonsterIds = json::List<json::Text>{_monster.NftId};
    payload.AbilitiesIds = json::List<json::Text>::Empty();
    // Three ids are sent whatever the number of slots, with "" for an empty one so that positions
    // are kept: A, empty, B goes out as "A", "", "B".
    for (std::size_t i = 0; i < 3; ++i) {
        const std::string id = i < _specialAttackSlot.size() && _specialAttackSlot[i]
                                   ? _specialAttackSlot[i]->AbilityId()
                                   : "";
        payload.AbilitiesIds.push_back(json::Text(json::Text(id).IsNullOrWhiteSpace() ? "" : id));
    }
    const std::string monsterId = _monster.NftId.Str();
    try {
        tasks::Task<UpdateMonsterResponse> change = service->ChangeAbilityAsync(std::move(payload));
        co_await change;
    } catch (const std::exception& e) {
        // A failed change is only logged. The reload still runs, and the event after it is what
        // enables the select button again.
        log::Error("SpecialAttacksSlotsController: the abilities could not be changed: {}",
                   e.what());
    }
    tasks::Task<void> reload = roster->UpdateSingleMonster(monsterId);
    co_await reload;
    // Raised after the reload, so the button comes back once the roster has been asked for the new
    // entries.
    services::Raise(FinishUpdateMonsterAbilityEvent{});
}

// ---- screen --------------------------------------------------------------------------------

void SpecialAttacksScreen::Setup() {
    UIScreen::Setup();
    _globalDatabaseService = services::GetService<IGlobalDatabaseService>();
    _monsterPersistence = services::GetService<IMonsterPersistence>();
    _userDatabaseService = services::GetService<IProgressData>();
    _introDialogueProgressService = services::GetService<IIntroDialogueProgressService>();
    // With the event bus or a service missing, the screen stops here, before it subscribes to
    // anything or touches the roster.
    if (!services::EventBus::Current() || !_globalDatabaseService || !_monsterPersistence ||
        !_userDatabaseService || !_introDialogueProgressService)
        return;
    InitializeAnalyticsOnScreen(ScreensRecorded::skills);
    _eventHandles.Listen<MonsterIndexEvent>(*this, &SpecialAttacksScreen::HandleSetMonsterEvent);
    _eventHandles.Listen<ChosenSpecialAbilityEvent>(
        *this, &SpecialAttacksScreen::HandleChoosedSpecialAbilityEvent);
    _eventHandles.Listen<SelectSpecialAbilityEvent>(
        *this, &SpecialAttacksScreen::HandleSelectSpecialAbilityEvent);
    _eventHandles.Listen<CloseScreenEvent>(*this, &SpecialAttacksScreen::HandleCloseSelfEvent);
    _eventHandles.Listen<MonsterCardSelectedEvent>(*this, &SpecialAttacksScreen::MonsterSelected);
    _eventHandles.Listen<FinishUpdateMonsterAbilityEvent>(
        *this, &SpecialAttacksScreen::HandleFinishUpdateMonsterAbilityEvent);
    if (_specialAttacksCardsViewerController)
        _specialAttacksCardsViewerController->Setup();
    if (_specialAttacksSlotsController)
        _specialAttacksSlotsController->Setup();
    if (_backToHomeButton) {
        _backToHomeButton->Setup();
        CloseGroupOnChange(_backToHomeButton);
        _afterChange = _backToHomeButton->OnAfterChangeScene.Add(
            WeakCall<SpecialAttacksScreen>(*this, &SpecialAttacksScreen::SendIndexMonsterEvent));
    }
    if (_homeButton) {
        _homeButton->Setup();
        CloseGroupOnChange(_homeButton);
    }
    if (_selectAbilityButton)
        _selectAbilityButton->Setup(
            WeakCall<SpecialAttacksScreen>(*this, &SpecialAttacksScreen::HandleSelectAbility),
            UIAudioNames::ConfirmButtonClick);
    // Must come before UpdateSelectedMonster, which leaves the slots alone while the ability map
    // is empty.
    FetchAbilities();
    if (auto camera = MainCamera::Instance(); camera && _rootCanvas)
        camera->SetupCanvas(_rootCanvas);
    Spawn(OpenMonsterCompanions(_sideMenuScreenData, _carouselScreenData, false,
                                "SpecialAttacksScreen"));
    UpdateSelectedMonster();
    SetupTutorialAndIntro(_tutorialScreen, _tutorialButton, _introDialogueData,
                          _introDialogueScreenData, _introDialogueProgressService,
                          _userDatabaseService);
    // The spawn call takes a list; this screen shows just the current monster.
    std::vector<MonsterDbo> shown{_monsterPersistence->GetCurrentIndexMonsterDbo()};
    _monsterPersistence
        ->SpawnTheMonsters(shown, _spawnSystemSettings, _nearSpawnPoints, _farSpawnPoints)
        .Forget();
}

void SpecialAttacksScreen::Open() {
    UIScreen::Open();
    services::Raise(FinishedLoadingEvent(true, ScreensRecorded::skills, GetTimeSpent()));
}

void SpecialAttacksScreen::FetchAbilities() {
    // A new map is made instead of clearing the old one, because the cards viewer is given this
    // shared pointer and may still be working with the previous map.
    _abilities = std::make_shared<AbilityMap>();
    if (const auto catalogue = _globalDatabaseService->FetchAbilities())
        for (const auto& entry : *catalogue)
            _abilities->insert_or_assign(entry.first, entry.second);
    _abilitySelectedName.clear();
    // An empty id equips nothing; on this screen its effect is to disable the select button now
    // that the selection is cleared.
    services::Raise(ChosenSpecialAbilityEvent{"", std::nullopt});
}

void SpecialAttacksScreen::UpdateSelectedMonster() {
    const MonsterDbo monster = _monsterPersistence->GetCurrentIndexMonsterDbo();
    // The slots are filled from the map already loaded; the map is then replaced, and the cards
    // get the new one.
    if (!_abilities->empty() && _specialAttacksSlotsController)
        _specialAttacksSlotsController->SetMonster(monster, *_abilities);
    FetchAbilities();
    if (_specialAttacksCardsViewerController)
        _specialAttacksCardsViewerController->Spawn(
            _specialAttacksCardsViewerController->SetAbilitys(_abilities, monster));
    if (_toggleFilterShowIcons)
        _toggleFilterShowIcons->ShowIcons({monster.Genesis.begin(), monster.Genesis.end()});
}

void SpecialAttacksScreen::SetSelectLabel(std::string_view text) {
    if (_selectAbilityButton)
        _selectAbilityButton->UpdateText(std::string(text));
}

void SpecialAttacksScreen::HandleSelectSpecialAbilityEvent(const SelectSpecialAbilityEvent& e) {
    _abilitySelectedName = e.AbilityId;
    const Holding holding =
        HoldingOf(_monsterPersistence->GetCurrentIndexMonsterDbo(), _abilitySelectedName);
    if (!_selectAbilityButton)
        return;
    // Enabled first because an earlier selection may have left it disabled. An equipped ability
    // gives an enabled "Unselect", a new one with a free entry an enabled "Select", and a new one
    // with no free entry a disabled "Select".
    _selectAbilityButton->EnableButton();
    if (holding.equipped) {
        SetSelectLabel(UnselectText);
        return;
    }
    SetSelectLabel(SelectText);
    if (!holding.free)
        _selectAbilityButton->DisableButton();
}

void SpecialAttacksScreen::HandleSelectAbility() {
    // Disabled before the event goes out, so a second press cannot start another save while one is
    // running; the finish event enables it again.
    if (_selectAbilityButton)
        _selectAbilityButton->DisableButton();
    const Holding holding =
        HoldingOf(_monsterPersistence->GetCurrentIndexMonsterDbo(), _abilitySelectedName);
    if (holding.equipped) {
        services::Raise(RemoveSpecialAbilityEvent{_abilitySelectedName});
        SetSelectLabel(SelectText);
    } else if (!_abilitySelectedName.empty()) {
        // Comes back through HandleChoosedSpecialAbilityEvent, which has the controller put the
        // ability in the first slot without one and save.
        services::Raise(ChosenSpecialAbilityEvent{_abilitySelectedName, std::nullopt});
        SetSelectLabel(UnselectText);
    } else {
        SetSelectLabel(SelectText);
    }
}

void SpecialAttacksScreen::HandleChoosedSpecialAbilityEvent(const ChosenSpecialAbilityEvent& e) {
    if (_selectAbilityButton)
        _selectAbilityButton->DisableButton();
    if (_specialAttacksSlotsController)
        _specialAttacksSlotsController->ChangeAbility(e.AbilityId, e.SlotAbility, *_abilities);
}

// Refreshes the cards only; the slots and the filter icons follow in UpdateSelectedMonster.
void SpecialAttacksScreen::HandleSetMonsterEvent(const MonsterIndexEvent&) {
    if (_specialAttacksCardsViewerController)
        _specialAttacksCardsViewerController
            ->SetAbilitys(_abilities, _monsterPersistence->GetCurrentIndexMonsterDbo())
            .Forget();
}

void SpecialAttacksScreen::MonsterSelected(const MonsterCardSelectedEvent&) {
    UpdateSelectedMonster();
    // The refresh has cleared the selection, so an "Unselect" left from the previous monster would
    // no longer fit.
    SetSelectLabel(SelectText);
}

void SpecialAttacksScreen::HandleFinishUpdateMonsterAbilityEvent(
    const FinishUpdateMonsterAbilityEvent&) {
    if (_selectAbilityButton)
        _selectAbilityButton->EnableButton();
}

void SpecialAttacksScreen::HandleCloseSelfEvent(const CloseScreenEvent& e) {
    // The reason and button name are reported before the screen closes itself.
    SendScreenEndedToAnalytics(e.ReasonsToEnded, e.ButtonName);
    CloseSelf();
}

// Runs after the back button has changed the scene and redoes the filter icons for whichever
// monster is current by then.
void SpecialAttacksScreen::SendIndexMonsterEvent() {
    if (_toggleFilterShowIcons && _monsterPersistence) {
        const MonsterDbo monster = _monsterPersistence->GetCurrentIndexMonsterDbo();
        _toggleFilterShowIcons->ShowIcons({monster.Genesis.begin(), monster.Genesis.end()});
    }
}

void SpecialAttacksScreen::Dispose() {
    // The flag lets OnDestroy skip a second pass when the screen was already disposed. The back
    // button's subscription is held apart from the event handles, so it has to be ended on its
    // own.
    _disposed = true;
    _eventHandles.RemoveAll();
    if (_selectAbilityButton)
        _selectAbilityButton->Dispose();
    if (_specialAttacksCardsViewerController)
        _specialAttacksCardsViewerController->Dispose();
    _afterChange.End();
}

void SpecialAttacksScreen::OnDestroy() {
    if (!_disposed)
        Dispose();
}

}  // namespace gorvane
