/*
 * Fills the panels of the monster overview and handles their buttons. The information panel
 * listens on the event bus and reads the current monster from the roster again at each refresh,
 * while the bottom bar works on the record last passed to SetMonster. Arrows only raise a
 * selection event; they do not touch the roster. A bought level makes the roster reload that
 * monster, and the panels change when the result comes back. Look-ups and purchases run as
 * coroutines, so state read after an await may differ from what it was before. Each panel's Setup
 * supplies its services and maximum level and must come first.
 */
#include "UI/MonsterOverview/OverviewPanels.h"

#include <algorithm>
#include <exception>

#include "Audio/ButtonAudioPlayer.h"
#include "Backend/Events/CatalogueEvents.h"
#include "Backend/Events/PopoverEvents.h"
#include "Backend/Services/IInventoryData.h"
#include "Backend/Services/IMonsterGrowthData.h"
#include "Gameplay/Abilities/IAbilityService.h"
#include "Gameplay/MonsterPersistence/IMonsterPersistence.h"
#include "Platform/Log/Log.h"
#include "Platform/Services/ServiceLocator.h"
#include "Platform/Text/Format.h"
#include "Platform/Tween/Tweens.h"
#include "UI/MonsterOverview/MonsterScreenGroup.h"
#include "UI/MonsterOverview/RenameMonsterPopup.h"
#include "UI/Popovers/ConfirmationPopoverButton.h"
#include "UI/Popovers/IPopoverService.h"

namespace gorvane {

namespace {

// Like the two helpers after it, this accepts an unset reference, so a scene may leave out a label
// or a bar.
void SetText(const std::shared_ptr<ui::Label>& label, std::string text) {
    if (label)
        label->SetText(std::move(text));
}

void SetFill(const std::shared_ptr<ui::Image>& image, double fill) {
    if (image)
        image->SetFillAmount(static_cast<float>(fill));
}

void SetActive(const std::shared_ptr<ui::Label>& label, bool active) {
    if (label)
        label->gameObject()->SetActive(active);
}

// Takes a fraction of one and prints it as a percentage without decimals: 0.75 becomes 75 percent.
std::string Percent(float fraction) {
    return text::Format("{0:P0}", fraction);
}

}  // namespace

// ---- ability row ---------------------------------------------------------------------------

void AbilityShowerIcon::SetSlotInfo(bool isUnlocked, bool hasHability, std::uint32_t levelForUnlock,
                                    const std::string& abilityId) {
    _isUnlocked = isUnlocked;
    // Counted up for locked and empty slots too, so a look-up still running for the previous
    // ability cannot bring its icon back into a slot that no longer has one.
    const std::uint64_t request = ++_request;
    if (_levelToUnlockText) {
        std::string unlock;
        // The format is editor data and a malformed one may throw. The slot then shows the bare
        // number, such as 12 instead of "Lvl 12".
        try {
            unlock = text::Format(_levelFormat, levelForUnlock);
        } catch (const std::exception&) {
            unlock = std::to_string(levelForUnlock);
        }
        _levelToUnlockText->SetText(std::move(unlock));
        _levelToUnlockText->gameObject()->SetActive(!isUnlocked);
    }
    // Covers both a locked slot and an unlocked one without an ability. The latter ends up with no
    // icon and no level text, since the text was hidden just above.
    if (!isUnlocked || !hasHability) {
        if (_slotSpecialAbilityImage)
            _slotSpecialAbilityImage->SetEnabled(false);
        if (_iconSpecialAbilityImage)
            _iconSpecialAbilityImage->gameObject()->SetActive(false);
        return;
    }
    Spawn(ShowIconAsync(abilityId, request));
}

tasks::Task<void> AbilityShowerIcon::ShowIconAsync(std::string abilityId, std::uint64_t request) {
    tasks::Task<std::shared_ptr<AbilityReferences>> lookup =
        LookUpAbility(std::move(abilityId), "AbilityShowerIcon");
    std::shared_ptr<AbilityReferences> data = co_await lookup;
    // A later slot assignment takes over from a lookup still under way.
    if (!data || request != _request)
        co_return;
    _abilitySprite = data->NormalIconReference();
    // An earlier locked or empty assignment may have disabled the slot image and deactivated the
    // icon's object, so both are switched back on here.
    if (_slotSpecialAbilityImage)
        _slotSpecialAbilityImage->SetEnabled(true);
    if (_iconSpecialAbilityImage) {
        _iconSpecialAbilityImage->gameObject()->SetActive(true);
        _iconSpecialAbilityImage->SetSprite(_abilitySprite);
    }
}

void AbilityShowerController::SetAbilities(const std::vector<AbilitySlotDbo>& abilities,
                                           std::uint32_t level) {
    // The number of immutable slots serves as the offset of the first shown one, which relies on
    // the immutable slots standing at the front of the list. With five slots, two of them
    // immutable, cells 0 to 2 show slots 2 to 4.
    const std::size_t fixed = static_cast<std::size_t>(
        std::count_if(abilities.begin(), abilities.end(),
                      [](const AbilitySlotDbo& slot) { return slot.Immutable; }));
    for (std::size_t i = 0; i < _abilityShowerIcon.size(); ++i) {
        const auto& cell = _abilityShowerIcon[i];
        if (!cell)
            continue;
        const std::size_t k = fixed + i;
        if (k < abilities.size()) {
            const AbilitySlotDbo& slot = abilities[k];
            // The restriction is inclusive: a slot with restriction 10 is unlocked at level 10. A
            // blank ability id counts as an unlocked but empty slot.
            cell->SetSlotInfo(level >= slot.LevelRestriction, !slot.AbilityId.IsNullOrWhiteSpace(),
                              slot.LevelRestriction, slot.AbilityId.Str());
        } else {
            cell->SetSlotInfo(false, false, 0, "");
        }
    }
}

// ---- arrows --------------------------------------------------------------------------------

void CycleMonsterThrough::Setup() {
    // Tested once, during set-up. Without a bus at that moment the arrows still get their click
    // sound but raise no event.
    const bool bus = services::EventBus::Current() != nullptr;
    for (const auto& [button, direction] :
         {std::pair{_selectMonsterLeftArrowButton, DragDirection::LeftDrag},
          std::pair{_selectMonsterRightArrowButton, DragDirection::RightDrag}}) {
        const DragDirection step = direction;
        AddButtonSounds::SetupButtonAudio(button, UIAudioNames::CommonButtonClick, [bus, step] {
            if (bus)
                services::Raise(MonsterSelectionChangeEvent{step});
        });
    }
}

// ---- information panel ---------------------------------------------------------------------

double GeneralInfosUI::XpFraction(std::uint32_t xp, std::uint32_t nextLevel) {
    if (nextLevel == 0)
        return 1;
    // Divided as doubles: 150 of 600 gives 0.25, where integer division would give 0. The result
    // is not clamped, so XP above the requirement gives more than 1.
    return static_cast<double>(xp) / static_cast<double>(nextLevel);
}

void GeneralInfosUI::Setup(int maxLevel) {
    _userDatabaseService = services::GetService<IInventoryData>();
    _monsterPersistence = services::GetService<IMonsterPersistence>();
    // Without the roster there is nothing to show, so no listener is added and the panel stays as
    // it is.
    if (!_monsterPersistence)
        return;
    _eventHandles.Listen<MonsterSelectedOverviewEvent>(*this,
                                                       &GeneralInfosUI::HandleMonsterSelected);
    _eventHandles.Listen<StaminaPotionEvent>(*this, &GeneralInfosUI::HandleStaminaPotion);
    // Dispose drops the bus listeners but not this wiring, so the flag keeps a repeated Setup from
    // wiring the button again.
    if (_specialAttackButton && !_specialAttackWired) {
        _specialAttackWired = true;
        AddButtonSounds::SetupButtonAudio(_specialAttackButton, UIAudioNames::CommonButtonClick);
    }
    // Must be set before Refresh, because ShowXp compares against it; with the initial 0 every
    // monster would count as having reached the maximum level.
    _maxLevel = maxLevel;
    _monster = _monsterPersistence->GetCurrentIndexImonster();
    Refresh();
    if (_popupRename)
        _popupRename->Setup(_monsterPersistence->GetCurrentIndexMonsterDbo());
}

void GeneralInfosUI::HandleMonsterSelected(const MonsterSelectedOverviewEvent& e) {
    // The event's monster mainly lets Refresh pass its first check. Refresh then replaces it with
    // the roster's current monster, and that is the one displayed.
    _monster = e.MonsterSelected;
    Refresh();
}

void GeneralInfosUI::Refresh() {
    // A missing monster or an empty nickname leaves the previous contents on display instead of
    // blanking the panel.
    if (!_monster || _monster->Nickname().empty() || !_monsterPersistence)
        return;
    _monster = _monsterPersistence->GetCurrentIndexImonster();
    if (!_monster)
        return;
    const IMonster& monster = *_monster;
    // The name is escaped so that markup characters in it appear as plain text instead of being
    // read as formatting.
    SetText(_monsterNameInputField, ui::rich_text::Escape(monster.Nickname()));
    SetText(_monsterLevelText, std::to_string(monster.Level()));
    ShowXp(monster);
    SetText(_monsterWinText, std::to_string(monster.MatchHistory().wins));
    SetText(_monsterStaminaText, Percent(monster.EnergyAttribute()));
    SetFill(_barOfStamina, monster.EnergyAttribute());
    // Set without notifying, so showing the stored favourite mark does not run the handlers meant
    // for a change made by the player.
    if (_favoriteMonsterToggle)
        _favoriteMonsterToggle->SetIsOnWithoutNotify(
            _monsterPersistence->CheckMonsterIsFavorite(monster.nftId()));
    if (_genesisIconsToShowUI)
        _genesisIconsToShowUI->ShowIcons(monster.TypeGenesis());
    if (_abilityShowerController)
        _abilityShowerController->SetAbilities(monster.Abilities(), monster.Level());
    if (_monsterTierToShowUI)
        _monsterTierToShowUI->ShowIcons(monster.Tier());
    // The rename popup needs a stack count that has to be fetched, so it is filled in later while
    // the rest of the panel is already up to date.
    Spawn(RefreshRenameData());
}

void GeneralInfosUI::ShowXp(const IMonster& monster) {
    // The clamp keeps a negative maximum from turning into a huge unsigned number. With a maximum
    // of 50, level 49 still shows progress and level 50 shows the maximum text.
    const bool atMax = monster.Level() >= static_cast<std::uint32_t>(std::max(_maxLevel, 0));
    SetActive(_xpToLevelText, !atMax);
    SetActive(_xpToNextLevelFastTrackText, !atMax);
    if (atMax) {
        SetText(_monsterNextLevelText, std::string(MaxLevelReachedText));
        SetText(_monsterXpToNextLevelText, "");
        SetFill(_barOfXp, 1);
        return;
    }
    SetFill(_barOfXp, XpFraction(monster.Xp(), monster.NextLvl()));
    // Subtracted as signed 64-bit values: 150 of 600 leaves 450, and XP above the requirement
    // gives a negative number instead of wrapping round.
    SetText(_monsterXpToNextLevelText, std::to_string(static_cast<std::int64_t>(monster.NextLvl()) -
                                                      static_cast<std::int64_t>(monster.Xp())));
    SetText(_monsterNextLevelText, std::to_string(monster.Level() + 1));
}

tasks::Task<void> GeneralInfosUI::RefreshRenameData() {
    std::shared_ptr<IInventoryData> service = _userDatabaseService;
    if (!service || !_popupRename)
        co_return;
    int tags = 0;
    try {
        tasks::Task<IInventoryData::ReadOnlyMap<std::string, ItemStackDbo>> read =
            service->FetchItemStacks();
        const auto stacks = co_await read;
        // A missing map or a missing entry both mean zero tags. A failed read returns from the
        // catch instead, so the popup keeps its earlier texts.
        if (stacks)
            if (const ItemStackDbo* stack = stacks->TryGet("nameTag"))
                tags = static_cast<int>(stack->Quantity);
    } catch (const std::exception& e) {
        log::Warning("GeneralInfosUI: the item stacks could not be read: {}", e.what());
        co_return;
    }
    // Checked again because the popup may have been destroyed during the await.
    if (!_monsterPersistence || !_popupRename || _popupRename->IsDestroyed())
        co_return;
    // Asks for the current monster now, not before the await, so stepping through the roster
    // during the read does not put the previous monster into the popup.
    _popupRename->UpdatePopUpTexts(_monsterPersistence->GetCurrentIndexMonsterDbo(), tags);
}

void GeneralInfosUI::HandleStaminaPotion(const StaminaPotionEvent& e) {
    if (!_monster)
        return;
    // Capped at full: 0.7 plus a potion of 0.5 gives 1. This only previews the effect; the stored
    // monster is unchanged, and the next Refresh shows the roster's value again.
    const float target = std::min(_monster->EnergyAttribute() + e.Magnitude, 1.0f);
    // The bar eases towards the target while the text below jumps to it at once.
    if (_barOfStamina)
        tween::FillAmount(*_barOfStamina, target, 3)->SetEase(tween::Ease::OutQuint);
    SetText(_monsterStaminaText, Percent(target));
}

void GeneralInfosUI::Dispose() {
    _eventHandles.RemoveAll();
}

// ---- bottom bar ----------------------------------------------------------------------------

void ButtonsMonsterOverviewUI::Setup(int maxLevel) {
    _maxLevel = maxLevel;
    _userDatabaseService = services::GetService<IMonsterGrowthData>();
    _popoverService = services::GetService<IPopoverService>();
    _monsterPersistence = services::GetService<IMonsterPersistence>();
    // The maximum level and the services are renewed at each Setup, but the click handlers are
    // added only once, or one confirmation would start several purchases.
    if (_wired)
        return;
    _wired = true;
    std::weak_ptr<ButtonsMonsterOverviewUI> weak =
        std::static_pointer_cast<ButtonsMonsterOverviewUI>(shared_from_this());
    if (_upgradeLevelButton)
        Hold(_upgradeLevelButton->OnConfirm.Add([weak](bool confirmed) {
            if (auto self = weak.lock(); self && !self->IsDestroyed())
                self->HandleUpgradeAnswer(confirmed);
        }));
    AddButtonSounds::SetupButtonAudio(_rechargeStaminaButton, UIAudioNames::CommonButtonClick,
                                      [weak] {
                                          if (auto self = weak.lock(); self && !self->IsDestroyed())
                                              self->HandleRechargeStamina();
                                      });
}

void ButtonsMonsterOverviewUI::SetMonster(const MonsterDbo& monster) {
    // A record without an id is ignored, and the bar keeps the monster it had, whose id a purchase
    // would use.
    if (monster.NftId.IsNullOrEmpty())
        return;
    _monster = monster;
    SetText(_monsterLevelText, std::to_string(monster.Level));
    if (monster.Level < static_cast<std::uint32_t>(std::max(_maxLevel, 0))) {
        SetText(_nextLevelText, std::to_string(monster.Level + 1));
        // At level 12 with a maximum of 50 and 150 of 600 XP, the bar shows next level 13 and a
        // quarter fill. A requirement of zero counts as full, which also avoids the division.
        SetFill(_barOffFastTrack, monster.NextLvl == 0 ? 1.0f
                                                       : static_cast<float>(monster.Xp) /
                                                             static_cast<float>(monster.NextLvl));
    } else {
        SetFill(_barOffFastTrack, 1);
        SetText(_nextLevelText, std::string(MaxLevelText));
    }
}

void ButtonsMonsterOverviewUI::HandleUpgradeAnswer(bool confirmed) {
    if (confirmed)
        Spawn(BuyLevelAsync());
}

tasks::Task<void> ButtonsMonsterOverviewUI::BuyLevelAsync() {
    // Disabled before the request goes out, so the player cannot confirm a second purchase while
    // the first is running.
    if (_upgradeLevelButton)
        _upgradeLevelButton->SetInteractable(false);
    std::shared_ptr<IMonsterGrowthData> service = _userDatabaseService;
    if (!service)
        co_return;
    // Copied before the await, because SetMonster may replace the record meanwhile and the reload
    // below must concern the monster that was bought for.
    const std::string monsterId = _monster.NftId.Str();
    bool bought = false;
    try {
        IncreaseLevelPayload payload;
        payload.MonsterId = monsterId;
        tasks::Task<IncreaseLevelResponse> buying = service->IncreaseLevelAsync(std::move(payload));
        const IncreaseLevelResponse answer = co_await buying;
        bought = answer.Success;
        // A refusal ("Not enough experience") is told on the shared error path.
        if (!bought && !answer.ErrorMessage.IsNullOrEmpty())
            services::Raise(ResponseErrorEvent{answer.ErrorMessage, true, {}});
    } catch (const std::exception& e) {
        log::Error("ButtonsMonsterOverviewUI: the level could not be bought: {}", e.what());
    }
    // Reached after a success, a refusal and a caught exception alike, so the player can try
    // again. The button itself may be gone by now, hence the second test.
    if (_upgradeLevelButton && !_upgradeLevelButton->IsDestroyed())
        _upgradeLevelButton->SetInteractable(true);
    // A bought level shows at once: the roster reads the monster again, and the overview
    // applies the record on the roster's change.
    std::shared_ptr<IMonsterPersistence> roster = _monsterPersistence;
    if (bought && roster) {
        // Has its own try block because the purchase has already gone through: a failed reload is
        // logged as such and leaves only the display behind.
        try {
            tasks::Task<void> reload = roster->UpdateSingleMonster(monsterId);
            co_await reload;
        } catch (const std::exception& e) {
            log::Error("ButtonsMonsterOverviewUI: the monster could not be read again: {}",
                       e.what());
        }
    }
}

void ButtonsMonsterOverviewUI::HandleRechargeStamina() {
    if (!_monsterPersistence)
        return;
    std::shared_ptr<IMonster> monster = _monsterPersistence->GetCurrentIndexImonster();
    // Compared exactly with 1, so a monster at 0.99 still gets the item choice. With no current
    // monster the test fails and the popover opens as well.
    if (monster && monster->EnergyAttribute() == 1.0f) {
        CornerPopoverEvent notice;
        notice.Message = json::Text(std::string(MaxStaminaText));
        notice.IsMission = false;
        services::Raise(notice);
        return;
    }
    if (_popoverService)
        _popoverService->OpenSelectItemPopover();
    log::Info("call event recharge stamina");
}

}  // namespace gorvane
