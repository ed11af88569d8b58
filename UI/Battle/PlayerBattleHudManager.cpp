/*
 * Runs the player's command panel: it turns clicks on attack, ability and item buttons into at
 * most one action per turn for the match service. A begin-round event resets the turn state and,
 * when one of the player's own monsters acts, fills and enables the buttons for it. A click then
 * either sends at once, when the targets follow from the ability and the number of monsters, or
 * switches target picking on and waits for the picked monster's event. Both ways end in
 * SendPayload, which sets _sent and locks the panel until the next round begins; the end of the
 * match locks it for good.
 */
#include "UI/Battle/PlayerBattleHudManager.h"

#include "Backend/Events/PopoverEvents.h"
#include "Backend/Services/IGlobalDatabaseService.h"
#include "Backend/Services/IInventoryData.h"
#include "Backend/Services/IMatchService.h"
#include "Backend/Types/AbilityGroups.h"
#include "Backend/Types/AbilityTargetingType.h"
#include "Gameplay/Battle/IBattleService.h"
#include "Gameplay/Monsters/IMonster.h"
#include "Platform/Log/Log.h"
#include "Platform/Services/ServiceLocator.h"
#include "UI/Battle/BattleHudEvents.h"

namespace gorvane {

namespace {

// A locked group is dimmed to lockedAlpha as well as disabled, and a usable one returns to full
// opacity.
void SetGroup(const std::shared_ptr<ui::CanvasGroup>& group, bool usable, float lockedAlpha) {
    if (!group)
        return;
    group->SetInteractable(usable);
    group->SetAlpha(usable ? 1.0f : lockedAlpha);
}

bool Contains(const json::List<json::Text>& ids, const std::string& id) {
    for (std::size_t i = 0; i < ids.size(); ++i)
        if (ids[i] == id)
            return true;
    return false;
}

// Collects the ids of one side and leaves out entries without a monster. An empty skip leaves
// nobody out; with m1, m2, m3 and skip m2 the result is m1, m3. A missing side gives an empty
// list.
json::List<json::Text> IdsOf(const std::optional<std::vector<IMonsterWithPhoto>>& side,
                             const std::string& skip = {}) {
    std::vector<json::Text> ids;
    if (side) {
        for (const auto& entry : *side)
            if (entry.Monster && (skip.empty() || entry.Monster->nftId() != skip))
                ids.emplace_back(entry.Monster->nftId());
    }
    return json::List<json::Text>(std::move(ids));
}

}  // namespace

void PlayerBattleHudManager::Setup() {
    // The picking event is locked with this panel's key, the one SetTargetPicking passes when it
    // raises the event.
    if (auto* bus = services::EventBus::Current()) {
        _eventService = bus->Generation();
        bus->Lock<AbilityTargetSelectEnableEvent>(_eventKey);
    }

    std::weak_ptr<PlayerBattleHudManager> weak =
        std::static_pointer_cast<PlayerBattleHudManager>(shared_from_this());
    _eventHandles.Add<SelectTargetMonsterEvent>([weak](const SelectTargetMonsterEvent& event) {
        if (auto self = weak.lock(); self && !self->IsDestroyed())
            self->HandleSelectTarget(event);
    });
    _eventHandles.Add<BeginRoundMessageReceivedEvent>(
        [weak](const BeginRoundMessageReceivedEvent& event) {
            if (auto self = weak.lock(); self && !self->IsDestroyed())
                self->HandleBeginRound(event);
        });

    // The server's end of the match and a forced end are handled alike.
    _eventHandles.Add<EndMatchMessageReceivedEvent>([weak](const EndMatchMessageReceivedEvent&) {
        if (auto self = weak.lock(); self && !self->IsDestroyed())
            self->HandleMatchOver();
    });
    _eventHandles.Add<ForceEndMatchEvent>([weak](const ForceEndMatchEvent&) {
        if (auto self = weak.lock(); self && !self->IsDestroyed())
            self->HandleMatchOver();
    });

    _globalDatabase = services::GetService<IGlobalDatabaseService>();
    _userDatabase = services::GetService<IInventoryData>();
    _matchService = services::GetService<IMatchService>();
    _battleService = services::GetService<IBattleService>();

    _actionInputPayloadDefault = {};
    // Comes after the service lookups above, because the refresh returns at once without the
    // inventory service.
    Spawn(RefreshItemButtonsAsync());
    for (const auto& button : _customInputActionButtons) {
        if (!button)
            continue;
        // Subscribed before the button's own Setup runs, so a click raised from there on is heard.
        Hold(button->OnClick.Add(
            [weak](bool defaultInfo, std::optional<ActionInputPayload> payload) {
                if (auto self = weak.lock(); self && !self->IsDestroyed())
                    self->HandleCustomActionInputClick(defaultInfo, payload);
            }));
        button->Setup();
    }
    // Everything starts locked; the first begin-round event for one of the player's monsters opens
    // the panel.
    SetButtonsInteractable(false);
}

void PlayerBattleHudManager::Dispose() {
    _eventHandles.RemoveAll();
    // Unlocking needs the stored generation, so _eventService is cleared only afterwards.
    if (auto* bus = EventService())
        bus->Unlock<AbilityTargetSelectEnableEvent>(_eventKey);
    _eventService = 0;
}

// Item button i shows equipment slot i. A slot that is missing or has a blank id clears its button
// and label; a filled one gets the id, icon, name and click handler. There may be fewer name
// labels than buttons, hence the index check.
tasks::Task<void> PlayerBattleHudManager::RefreshItemButtonsAsync() {
    if (!_userDatabase)
        co_return;
    std::weak_ptr<PlayerBattleHudManager> weak =
        std::static_pointer_cast<PlayerBattleHudManager>(shared_from_this());
    auto fetch = _userDatabase->FetchEquippedItemsAsync();
    auto equipped = co_await fetch;
    auto self = weak.lock();
    for (std::size_t i = 0; i < self->_itemButtons.size(); ++i) {
        const auto& button = self->_itemButtons[i];
        if (!button)
            continue;
        const ItemSlotDbo* slot = equipped ? equipped->TryGet(static_cast<ItemSlotId>(i)) : nullptr;
        const bool empty = !slot || IsBlankId(slot->ItemId.Str());
        if (i < self->_itemNameTexts.size() && self->_itemNameTexts[i])
            self->_itemNameTexts[i]->SetText(empty ? std::string()
                                                   : self->ItemName(slot->ItemId.Str()));
        if (empty) {
            button->Setup("");
            button->SetNumericValue(0);
            continue;
        }
        button->Setup(slot->ItemId.Str());
        button->RequestSetIconSprite(slot->ItemId.Str());
        self->BindItemButton(button);
    }
    // The items take clicks only in the player's turn, as the turn's other buttons do.
    if (self->_playerTurn && !self->_sent)
        self->EnableItemButtons();
    else
        for (const auto& button : self->_itemButtons)
            if (button)
                button->SetInteractable(false);
}

void PlayerBattleHudManager::BindItemButton(const std::shared_ptr<ItemBattleButton>& button) {
    std::weak_ptr<PlayerBattleHudManager> weak =
        std::static_pointer_cast<PlayerBattleHudManager>(shared_from_this());
    // Subscriptions are stored by button, so binding the same button again replaces its entry
    // instead of adding a second one.
    _buttonClicks[button.get()] =
        button->OnClick.Add([weak](std::string sourceId, ActionType type, bool actived) {
            if (auto self = weak.lock(); self && !self->IsDestroyed())
                self->HandleBattleButtonClick(sourceId, type, actived);
        });
}

// Works from the inventory's current equipment, with button i again standing for slot i. If
// nothing is equipped, the buttons keep the state they had, which in a new round is off.
void PlayerBattleHudManager::EnableItemButtons() {
    if (!_userDatabase)
        return;
    auto equipped = _userDatabase->FetchEquippedItems();
    if (!equipped || equipped->empty())
        return;
    for (std::size_t i = 0; i < _itemButtons.size(); ++i) {
        if (!_itemButtons[i])
            continue;
        const ItemSlotDbo* slot = equipped->TryGet(static_cast<ItemSlotId>(i));
        _itemButtons[i]->SetInteractable(slot && !slot->ItemId.IsNullOrEmpty());
    }
}

// Off covers every button and needs no monster. On needs the acting monster's record, since the
// ability slots and points decide which buttons open; without a valid record nothing changes.
void PlayerBattleHudManager::SetButtonsInteractable(bool value, const MonsterDbo* monster) {
    if (!value) {
        if (_battleButtonsController)
            _battleButtonsController->DisableAllButtons();
        for (const auto& button : _itemButtons)
            if (button)
                button->SetInteractable(false);
        for (const auto& button : _abilityButtons)
            if (button)
                button->SetInteractable(false);
        for (const auto& button : _customInputActionButtons)
            if (button)
                button->SetInteractable(false);
        return;
    }
    if (!monster || monster->NftId.IsNullOrEmpty())
        return;

    EnableItemButtons();

    // Immutable slots have no ability button of their own, so button i belongs to slot immutable +
    // i. With one immutable slot at the front, button 0 reads slot 1 and button 1 reads slot 2.
    // This relies on the immutable slots coming first, and RefreshAbilityButtons must use the same
    // mapping.
    const auto& slots = monster->Abilities;
    std::size_t immutable = 0;
    for (std::size_t i = 0; i < slots.size(); ++i)
        if (slots[i].Immutable)
            ++immutable;
    for (std::size_t i = 0; i < _abilityButtons.size(); ++i) {
        if (!_abilityButtons[i])
            continue;
        const std::size_t index = immutable + i;
        bool on = false;
        if (index < slots.size() && !IsBlankId(slots[index].AbilityId.Str())) {
            // Having exactly the cost is enough: an ability of cost 3 opens at 3 points and stays
            // off at 2. An ability not found in the catalogue stays off too.
            if (const AbilityDbo* ability = FindAbility(slots[index].AbilityId.Str()))
                on = monster->CurrentAbilityPoints >= static_cast<float>(ability->Cost);
        }
        _abilityButtons[i]->SetInteractable(on);
    }
    // Attack plays the monster's fixed ability: like the ability buttons, it takes clicks when
    // the monster can pay for it (the server refuses it otherwise).
    const AbilityDbo* fixed = FindAbility(_actionInputPayloadDefault.SourceId.Str());
    const bool attackPayable =
        fixed && monster->CurrentAbilityPoints >= static_cast<float>(fixed->Cost);
    // Only buttons that play the default action depend on its cost; those with an action of their
    // own open whenever the turn does.
    for (const auto& button : _customInputActionButtons)
        if (button)
            button->SetInteractable(!button->_defaultInfo || attackPayable);
}

// _sent makes the click and pick handlers return early, and _matchOver makes HandleBeginRound
// ignore later rounds, so nothing reopens the panel. An item refresh that finishes afterwards also
// finds the turn closed and leaves its buttons off.
void PlayerBattleHudManager::HandleMatchOver() {
    _matchOver = true;
    _sent = true;
    _playerTurn = false;
    _actionSourceId.clear();
    SetButtonsInteractable(false);
}

// Has to judge the previous turn before it resets the state: _sent, _turnTicks and
// _currentMonsterAction still describe that turn until they are overwritten below.
void PlayerBattleHudManager::HandleBeginRound(const BeginRoundMessageReceivedEvent& event) {
    if (_matchOver)
        return;
    const BeginRoundMessage& message = event.Message;
    // The same turn beginning again after this panel sent its action: the server refused it
    // and gives the turn back. The player is told, and the items are read again (a refused
    // item was not spent).
    const std::int32_t ticks = message.TimelineState ? message.TimelineState->Ticks : -1;
    // After an action sent for m1 at tick 7, another begin for m1 at tick 7 counts as refused,
    // while tick 8 or another monster is a new turn. A message without a timeline is never taken
    // as a refusal.
    const bool refused = _sent && message.TimelineState && ticks == _turnTicks &&
                         message.CurrentMonsterAction.Str() == _currentMonsterAction;
    _turnTicks = ticks;
    if (refused)
        services::Raise(CornerPopoverEvent{json::Text(std::string(RefusedActionMessage))});
    // The server keeps the equipped items: after an item was sent (used, or refused and kept)
    // the buttons show what it holds now.
    if (refused || _itemSent) {
        _itemSent = false;
        Spawn(RefreshItemButtonsAsync());
    }
    _playerTurn = false;
    _actionSourceId.clear();
    _sent = false;

    // Both groups are opened first, so a lock from an earlier turn does not outlast its effect.
    // Active effects on the acting monster then close them again: Paralyze the attack group,
    // Silence the abilities group. With both effects, both are closed.
    SetGroup(_attackButtonGroup, true, LockedGroupAlpha);
    SetGroup(_abilitiesButtonGroup, true, LockedGroupAlpha);
    const std::string actor = message.CurrentMonsterAction.Str();
    for (std::size_t i = 0; i < message.ActiveEffects.size(); ++i) {
        const auto& effect = message.ActiveEffects[i];
        if (!effect || !Contains(effect->TargetIds, actor))
            continue;
        if (effect->Effect.Type == AbilityEffectType::Paralyze)
            SetGroup(_attackButtonGroup, false, LockedGroupAlpha);
        else if (effect->Effect.Type == AbilityEffectType::Silence)
            SetGroup(_abilitiesButtonGroup, false, LockedGroupAlpha);
    }

    // Locks the panel for every new round; it opens again only if the acting monster is found
    // among the player's own further down. In the opponent's turn the method ends with everything
    // off.
    SetButtonsInteractable(false);
    _abilityEffectIndicatorDbo = message.ActiveEffects;
    _currentMonsterAction = actor;
    log::Info("PlayerBattleHudManager: receive begin message");

    if (!_battleService)
        return;
    const BattleMonstersData monsters = _battleService->BattleMonsters();
    if (!monsters.SelfMonstersDbo)
        return;
    const MonsterDbo* record = nullptr;
    for (const auto& dbo : *monsters.SelfMonstersDbo) {
        if (dbo.NftId == actor) {
            record = &dbo;
            break;
        }
    }
    if (!record)
        return;
    // The order matters: this call sets the default action from _currentMonsterAction and the
    // slots, and SetButtonsInteractable then reads that action to see whether attack can be paid
    // for.
    RefreshAbilityButtons(record->Abilities);
    _playerTurn = true;
    SetButtonsInteractable(true, record);
    if (_battleButtonsController)
        _battleButtonsController->EnableAllButtons();
}

// Fills the ability buttons from the slots after the immutable ones and makes the first immutable
// slot the default attack. A slot with a blank or unknown ability clears its button, and a button
// beyond the last slot is left untouched here.
void PlayerBattleHudManager::RefreshAbilityButtons(const json::List<AbilitySlotDbo>& slots) {
    std::size_t immutable = 0;
    const AbilitySlotDbo* firstImmutable = nullptr;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (slots[i].Immutable) {
            ++immutable;
            if (!firstImmutable)
                firstImmutable = &slots[i];
        }
    }
    std::weak_ptr<PlayerBattleHudManager> weak =
        std::static_pointer_cast<PlayerBattleHudManager>(shared_from_this());
    for (std::size_t i = 0; i < _abilityButtons.size(); ++i) {
        const auto& button = _abilityButtons[i];
        const std::size_t index = immutable + i;
        if (!button || index >= slots.size())
            continue;
        const std::string id = slots[index].AbilityId.Str();
        const AbilityDbo* ability = IsBlankId(id) ? nullptr : FindAbility(id);
        if (!ability) {
            button->Setup("");
            button->SetNumericValue(0);
            continue;
        }
        button->Setup(ability->Id.Str());
        button->SetNumericValue(ability->Cost);
        _buttonClicks[button.get()] =
            button->OnClickBattleButton.Add([weak](std::string sourceId, ActionType type, bool on) {
                if (auto self = weak.lock(); self && !self->IsDestroyed())
                    self->HandleBattleButtonClick(sourceId, type, on);
            });
    }
    // The default action is rebuilt each time, so attack uses the fixed ability of the monster now
    // acting. Without an immutable slot its source id is empty.
    _actionInputPayloadDefault = {};
    _actionInputPayloadDefault.Type = ActionType::Ability;
    _actionInputPayloadDefault.SourceMonsterId = _currentMonsterAction;
    _actionInputPayloadDefault.TargetMonsterIds = nullptr;
    _actionInputPayloadDefault.SourceId =
        firstImmutable ? firstImmutable->AbilityId : json::Text(std::string());
}

// Falls back to the id itself when the catalogue, the item or its name is missing, so a filled
// slot still gets a label.
std::string PlayerBattleHudManager::ItemName(const std::string& id) const {
    if (_globalDatabase)
        if (auto items = _globalDatabase->FetchItems())
            if (const ItemDbo* item = items->TryGet(id); item && !item->Name.IsNullOrEmpty())
                return item->Name.Str();
    return id;
}

const AbilityDbo* PlayerBattleHudManager::FindAbility(const std::string& id) const {
    if (!_globalDatabase)
        return nullptr;
    auto abilities = _globalDatabase->FetchAbilities();
    return abilities ? abilities->TryGet(id) : nullptr;
}

// Wraps one source and its targets into a payload with a single action. Type and acting monster
// come from _actionType and _currentMonsterAction, so the caller must set _actionType first.
void PlayerBattleHudManager::SendInput(const std::string& sourceId,
                                       json::List<json::Text> targetIds, bool picked) {
    ActionInputDbo action;
    action.Type = _actionType;
    action.SourceMonsterId = _currentMonsterAction;
    action.TargetMonsterIds = std::move(targetIds);
    action.SourceId = sourceId;
    ActionInputPayload payload;
    payload.Actions = json::List<ActionInputDbo>{action};
    SendPayload(std::move(payload), picked);
}

void PlayerBattleHudManager::SendPayload(ActionInputPayload payload, bool picked) {
    // One action per turn: nothing more is sent until the next turn begins.
    // A pick has already turned picking off (and its marker stays shown).
    _sent = true;
    // Item actions are noted before the payload is moved into the send call. The flag makes the
    // next round read the equipment again.
    for (std::size_t i = 0; i < payload.Actions.size(); ++i)
        if (payload.Actions[i].Type == ActionType::Item)
            _itemSent = true;
    if (_matchService)
        _matchService->SendInputAsync(std::move(payload)).Forget();
    // Skipped after a pick, because the picking-off event would also hide the target marker.
    if (!picked)
        SetTargetPicking(false);
    SetButtonsInteractable(false);
}

void PlayerBattleHudManager::SetTargetPicking(bool isEnemyTarget) {
    services::Raise(AbilityTargetSelectEnableEvent{isEnemyTarget}, &_eventKey);
}

// Tells each item button which source was used and compares its name before and after. A label is
// cleared only if its button held an item and lost it through this call, so other labels stay.
void PlayerBattleHudManager::EmptyUsedItemButtons() {
    for (std::size_t i = 0; i < _itemButtons.size(); ++i) {
        const auto& button = _itemButtons[i];
        if (!button)
            continue;
        const bool held = !button->ItemName().empty();
        button->AfterUseItem(_actionSourceId);
        if (held && button->ItemName().empty() && i < _itemNameTexts.size() && _itemNameTexts[i])
            _itemNameTexts[i]->SetText("");
    }
}

// Decides who is hit, or whether the player has to pick. The source and type are stored first,
// because a pick arrives later as a separate event and is sent with these values.
void PlayerBattleHudManager::HandleBattleButtonClick(const std::string& sourceId,
                                                     ActionType actionType, bool actived) {
    if (_sent)
        return;
    _actionSourceId = sourceId;
    _actionType = actionType;
    const std::size_t enemies = EnemyCount();

    if (actionType == ActionType::Item) {
        // With a single monster on the player's side the item can only be meant for it, so it is
        // sent at once. Otherwise the player picks who gets it.
        if (AllyCount() == 1) {
            SendInput(sourceId, ActorTarget());
            EmptyUsedItemButtons();
        } else {
            SetTargetPicking(true);
        }
        return;
    }
    // With two or more enemies, a click that switches the button off, or one without a source,
    // cancels picking and sends nothing. Against one enemy this check does not apply.
    if (enemies >= 2 && !(actived && !sourceId.empty())) {
        SetTargetPicking(false);
        return;
    }
    const AbilityDbo* ability = FindAbility(sourceId);
    if (!ability) {
        log::Error("Error: PlayerBattleHudManager: ability " + sourceId +
                   " is not in the catalogue");
        return;
    }
    const AbilityTargetingType targeting = ability->TargetingType;
    const AbilityGroups groups = ability->Groups;
    // The order of the cases matters. Self and All are settled first, whatever the number of
    // enemies. Against one enemy, Defense and Support go to the acting monster and other groups to
    // that enemy. Otherwise a fixed group target is sent as a list, and what remains is picked:
    // with two enemies, a selectable Offense ability switches picking on.
    if (targeting == AbilityTargetingType::Self) {
        SendInput(sourceId, ActorTarget());
    } else if (targeting == AbilityTargetingType::All) {
        SendInput(sourceId, Everyone());
    } else if (enemies == 1 &&
               (groups == AbilityGroups::Defense || groups == AbilityGroups::Support)) {
        SendInput(sourceId, ActorTarget());
    } else if (enemies == 1) {
        SendInput(sourceId, AllEnemies());
    } else if (!ability->IsTargetSelectable && targeting == AbilityTargetingType::AllAllys) {
        SendInput(sourceId, AllAllies());
    } else if (!ability->IsTargetSelectable && targeting == AbilityTargetingType::OthersAllys) {
        SendInput(sourceId, OtherAllies());
    } else if (!ability->IsTargetSelectable && targeting == AbilityTargetingType::AllEnemys) {
        SendInput(sourceId, AllEnemies());
    } else {
        const bool single = groups == AbilityGroups::Offense || groups == AbilityGroups::Control ||
                            groups == AbilityGroups::Defense || groups == AbilityGroups::Support;
        SetTargetPicking(single);
    }
}

// A pick counts only while a source is waiting and nothing has been sent. Each new round clears
// the source, so a pick without a fresh click is ignored.
void PlayerBattleHudManager::HandleSelectTarget(const SelectTargetMonsterEvent& event) {
    if (_sent || _actionSourceId.empty())
        return;
    EmptyUsedItemButtons();
    SendInput(_actionSourceId, json::List<json::Text>{json::Text(event.TargetMonsterId)}, true);
}

// A button's own payload takes precedence over the default action. Without a payload, a default
// button plays the fixed ability: against one enemy at once, otherwise after a pick. With neither,
// the click does nothing.
void PlayerBattleHudManager::HandleCustomActionInputClick(
    bool defaultInfo, const std::optional<ActionInputPayload>& customPayload) {
    if (_sent)
        return;
    if (!customPayload) {
        if (!defaultInfo)
            return;
        _actionSourceId = _actionInputPayloadDefault.SourceId.Str();
        _actionType = _actionInputPayloadDefault.Type;
        if (EnemyCount() == 1)
            SendInput(_actionSourceId, AllEnemies());
        else
            SetTargetPicking(true);
        return;
    }
    // The button's actions are copied and each copy gets the monster whose turn it is, so one
    // preset payload works for whichever monster acts.
    ActionInputPayload payload = *customPayload;
    std::vector<ActionInputDbo> actions;
    for (std::size_t i = 0; i < payload.Actions.size(); ++i) {
        ActionInputDbo action = payload.Actions[i];
        action.SourceMonsterId = _currentMonsterAction;
        actions.push_back(std::move(action));
    }
    payload.Actions = json::List<ActionInputDbo>(std::move(actions));
    SendPayload(std::move(payload));
}

void PlayerBattleHudManager::ReceivedDescriptionText(const std::string& text) {
    if (_descriptionText)
        _descriptionText->SetText(text);
}

// The acting monster is looked up on the player's side, so the list is empty when it is not there
// or the battle service is missing.
json::List<json::Text> PlayerBattleHudManager::ActorTarget() const {
    std::vector<json::Text> ids;
    if (_battleService) {
        const auto monsters = _battleService->BattleMonsters();
        if (monsters.SelfMonsters)
            for (const auto& entry : *monsters.SelfMonsters)
                if (entry.Monster && entry.Monster->nftId() == _currentMonsterAction)
                    ids.emplace_back(entry.Monster->nftId());
    }
    return json::List<json::Text>(std::move(ids));
}

json::List<json::Text> PlayerBattleHudManager::AllEnemies() const {
    return _battleService ? IdsOf(_battleService->BattleMonsters().EnemyMonsters)
                          : json::List<json::Text>::Empty();
}

json::List<json::Text> PlayerBattleHudManager::AllAllies() const {
    return _battleService ? IdsOf(_battleService->BattleMonsters().SelfMonsters)
                          : json::List<json::Text>::Empty();
}

// The player's side without the acting monster.
json::List<json::Text> PlayerBattleHudManager::OtherAllies() const {
    return _battleService
               ? IdsOf(_battleService->BattleMonsters().SelfMonsters, _currentMonsterAction)
               : json::List<json::Text>::Empty();
}

// Enemies come first, then the player's side, with the acting monster included.
json::List<json::Text> PlayerBattleHudManager::Everyone() const {
    std::vector<json::Text> ids;
    for (const auto& list : {AllEnemies(), AllAllies()})
        for (std::size_t i = 0; i < list.size(); ++i)
            ids.push_back(list[i]);
    return json::List<json::Text>(std::move(ids));
}

// A missing service or list counts as 0, which the click handlers do not treat as a single enemy,
// so attack then asks for a pick.
std::size_t PlayerBattleHudManager::EnemyCount() const {
    if (!_battleService)
        return 0;
    const auto monsters = _battleService->BattleMonsters();
    return monsters.EnemyMonsters ? monsters.EnemyMonsters->size() : 0;
}

std::size_t PlayerBattleHudManager::AllyCount() const {
    if (!_battleService)
        return 0;
    const auto monsters = _battleService->BattleMonsters();
    return monsters.SelfMonsters ? monsters.SelfMonsters->size() : 0;
}

}  // namespace gorvane
