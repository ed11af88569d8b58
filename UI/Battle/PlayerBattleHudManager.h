#pragma once
// The local player's command panel: on each of the player's turns it fills
// the ability and item buttons from the acting monster's record, applies the
// locks of the round's effects, turns the player's clicks into the turn's one
// action (choosing targets itself where the rules allow it, or asking the
// player to pick a monster) and sends it through the match service.
//
// One action per turn: after a send, picking is turned off and every click
// and target pick is ignored until the next begin of a turn.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Backend/Dbos/AbilityDbo.h"
#include "Backend/Dbos/AbilityEffectIndicatorDbo.h"
#include "Backend/Dbos/AbilitySlotDbo.h"
#include "Backend/Events/MatchEvents.h"
#include "Backend/Payloads/ActionInputPayload.h"
#include "Platform/Services/EventBus.h"
#include "UI/Battle/BattleButtons.h"
#include "core/Core/SceneSystem.h"

namespace gorvane {

class IGlobalDatabaseService;
class IInventoryData;
class IMatchService;
class IBattleService;
struct SelectTargetMonsterEvent;

class PlayerBattleHudManager : public Manager {
public:
    static constexpr const char* RefusedActionMessage =
        "That action could not be played. It is still your turn.";
    // Editor data.
    std::vector<std::shared_ptr<AbilityBattleButton>> _abilityButtons;
    std::vector<std::shared_ptr<ItemBattleButton>> _itemButtons;
    // The items' names on their buttons (catalogue names), one per item button.
    std::vector<std::shared_ptr<ui::Label>> _itemNameTexts;
    std::vector<std::shared_ptr<ActionButton>> _customInputActionButtons;
    std::shared_ptr<ui::CanvasGroup> _attackButtonGroup;
    std::shared_ptr<ui::CanvasGroup> _abilitiesButtonGroup;
    std::shared_ptr<BattleButtonsController> _battleButtonsController;
    std::shared_ptr<ui::Label> _descriptionText;

    static constexpr float LockedGroupAlpha = 0.6f;

    void Setup() override;
    void Dispose() override;

    void HandleBattleButtonClick(const std::string& sourceId, ActionType actionType, bool actived);
    void HandleCustomActionInputClick(bool defaultInfo,
                                      const std::optional<ActionInputPayload>& customPayload);
    void ReceivedDescriptionText(const std::string& text);

    const std::string& CurrentMonsterAction() const { return _currentMonsterAction; }
    // True between the turn's send and the next begin of a turn.
    bool HasSent() const { return _sent; }

private:
    void HandleBeginRound(const BeginRoundMessageReceivedEvent& event);
    void HandleSelectTarget(const SelectTargetMonsterEvent& event);
    tasks::Task<void> RefreshItemButtonsAsync();
    void BindItemButton(const std::shared_ptr<ItemBattleButton>& button);
    void SetButtonsInteractable(bool value, const MonsterDbo* monster = nullptr);
    void RefreshAbilityButtons(const json::List<AbilitySlotDbo>& slots);
    void SendInput(const std::string& sourceId, json::List<json::Text> targetIds,
                   bool picked = false);
    void SendPayload(ActionInputPayload payload, bool picked = false);
    void SetTargetPicking(bool isEnemyTarget);
    void HandleMatchOver();
    // The item buttons of filled slots take clicks.
    void EnableItemButtons();
    void EmptyUsedItemButtons();
    const AbilityDbo* FindAbility(const std::string& id) const;
    // The catalogue name of an item, else its id.
    std::string ItemName(const std::string& id) const;

    json::List<json::Text> ActorTarget() const;
    json::List<json::Text> AllEnemies() const;
    json::List<json::Text> AllAllies() const;
    json::List<json::Text> OtherAllies() const;
    json::List<json::Text> Everyone() const;
    std::size_t EnemyCount() const;
    std::size_t AllyCount() const;

    std::string _currentMonsterAction;
    std::string _actionSourceId;
    ActionType _actionType = ActionType::Ability;
    ActionInputDbo _actionInputPayloadDefault;
    json::List<std::shared_ptr<AbilityEffectIndicatorDbo>> _abilityEffectIndicatorDbo;
    bool _sent = false;
    // The match is over (the server's end or a quit): the bar stays off.
    bool _matchOver = false;
    // The match's turn count when the current turn began (its timeline's ticks).
    std::int32_t _turnTicks = -1;
    // The player's monster is acting (its buttons were set up for this turn).
    bool _playerTurn = false;
    // An item was sent since the item buttons were last read.
    bool _itemSent = false;

    services::EventKey _eventKey;
    services::ListenerSet _eventHandles;
    // The click listener on each item and ability button, set again on each refresh.
    std::map<const void*, services::Subscription> _buttonClicks;
    // The generation of the bus the event lock was taken on (0: none).
    std::uint64_t _eventService = 0;
    services::EventBus* EventService() const {
        return _eventService ? services::EventBus::IfCurrent(_eventService) : nullptr;
    }
    std::shared_ptr<IGlobalDatabaseService> _globalDatabase;
    std::shared_ptr<IInventoryData> _userDatabase;
    std::shared_ptr<IMatchService> _matchService;
    std::shared_ptr<IBattleService> _battleService;
};

}  // namespace gorvane
