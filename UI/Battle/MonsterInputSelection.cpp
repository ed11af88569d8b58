/*
 * Puts tappable selectors over spawned monsters and turns a tap into a picked target. The manager
 * makes two shared markers in Setup, and each spawn event adds a selector that holds both of them
 * to the near or far list. A picking event opens or closes all selectors; a tap on an open one
 * moves the target marker there and reports the monster's id to the manager, which passes it on
 * over the event bus and closes the selectors again. A new round moves the current-turn marker
 * onto the acting monster.
 */
#include "UI/Battle/MonsterInputSelection.h"

#include "Gameplay/Monsters/IMonster.h"
#include "Gameplay/Monsters/SpawnPoints.h"
#include "Platform/Services/ServiceLocator.h"
#include "Rendering/MainCamera.h"
#include "UI/Battle/BattleHudEvents.h"
#include "UI/Battle/Hud/MonsterOverlay.h"

namespace gorvane {

namespace {

// Shows the marker at the target's position without reparenting it, so one marker object can serve
// all selectors in turn.
void MoveOnto(const std::shared_ptr<engine::GameObject>& marker, engine::GameObject* target) {
    if (!marker || !target)
        return;
    marker->transform().SetPosition(target->transform().position());
    marker->SetActive(true);
}

}  // namespace

// ---- one selector ----

void MonsterInputSelection::Setup(std::shared_ptr<IMonster> monster,
                                  std::shared_ptr<engine::GameObject> targetIndicator,
                                  std::shared_ptr<engine::GameObject> sourceIndicator) {
    // Ends the health subscription of an earlier Setup first, so a reused selector no longer
    // reacts to its former monster.
    Dispose();
    _monster = std::move(monster);
    std::weak_ptr<MonsterInputSelection> weak =
        std::static_pointer_cast<MonsterInputSelection>(shared_from_this());
    if (_monster) {
        _healthSubscription = _monster->OnHealthChanged().Add(
            [weak](float, float newHealth, float, bool, const FeedbackList&) {
                if (auto self = weak.lock(); self && !self->IsDestroyed())
                    self->HandleHealthChanged(newHealth);
            });
        _subscribed = true;
    }
    if (_button) {
        Hold(_button->onClick.AddListener([weak] {
            if (auto self = weak.lock(); self && !self->IsDestroyed())
                self->HandleClick();
        }));
        // The button itself stays clickable outside picking as well: _selectionMonsterTurn decides
        // in HandleClick whether a tap picks, so a monster's description can be opened at other
        // times too.
        _button->SetInteractable(true);
    }
    _targetIndicator = std::move(targetIndicator);
    _sourceIndicator = std::move(sourceIndicator);
    // A new selector starts closed and can be picked only after the next picking event that
    // switches picking on.
    _selectionMonsterTurn = false;
}

void MonsterInputSelection::Dispose() {
    _healthSubscription.End();
    _subscribed = false;
}

// Gives an empty string for a selector without a monster.
std::string MonsterInputSelection::MonsterId() const {
    return _monster ? _monster->nftId() : std::string();
}

void MonsterInputSelection::SetCurrentTurnIndicator() {
    MoveOnto(_sourceIndicator, gameObject());
}

// While picking is on, the marker moves before the id is reported, because the report leads
// straight on to the action being sent and picking being closed. The description event goes out in
// both cases.
void MonsterInputSelection::HandleClick() {
    if (_selectionMonsterTurn) {
        MoveOnto(_targetIndicator, gameObject());
        OnSelectMonster(MonsterId());
    }
    services::Raise(BattleDescriptionEvent{false, _monster});
}

// The selector follows the monster's life: at health 0 or below it is hidden and so leaves target
// picking, and a later change to, say, 5 shows it again.
void MonsterInputSelection::HandleHealthChanged(float newHealth) {
    if (auto* object = gameObject())
        object->SetActive(newHealth > 0);
}

// ---- the manager ----

void MonsterInputSelectionManager::Setup() {
    // Without a bus the whole Setup is skipped, markers included. With one, its generation is kept
    // so that Dispose and HandleSelectMonster reach the same bus later, never a successor.
    auto* bus = services::EventBus::Current();
    if (!bus)
        return;
    _eventService = bus->Generation();
    bus->Lock<SelectTargetMonsterEvent>(_eventKey);

    std::weak_ptr<MonsterInputSelectionManager> weak =
        std::static_pointer_cast<MonsterInputSelectionManager>(shared_from_this());
    _eventHandles.Add<LateMonsterSpawnedEvent>([weak](const LateMonsterSpawnedEvent& event) {
        if (auto self = weak.lock(); self && !self->IsDestroyed())
            self->SpawnMonsterInputSelection(event.BelongsToLocalPlayer, event.Index,
                                             event.Monster);
    });
    _eventHandles.Add<BeginRoundMessageReceivedEvent>(
        [weak](const BeginRoundMessageReceivedEvent& event) {
            if (auto self = weak.lock(); self && !self->IsDestroyed())
                self->HandleBeginRound(event);
        });
    _eventHandles.Add<AbilityTargetSelectEnableEvent>(
        [weak](const AbilityTargetSelectEnableEvent& event) {
            if (auto self = weak.lock(); self && !self->IsDestroyed())
                self->HandlePicking(event);
        });

    // Uses the editor's template when there is one, else a bare named object. Either way the
    // marker becomes a child of this system and stays hidden until a turn or a pick places it.
    auto makeMarker = [this](const std::function<std::shared_ptr<engine::GameObject>()>& make,
                             const char* name) {
        auto marker = make ? make() : engine::GameObject::Create(name);
        if (marker) {
            marker->SetParent(gameObject());
            marker->transform().SetPosition({});
            marker->SetActive(false);
        }
        return marker;
    };
    _currentTurnIndicator = makeMarker(_currentTurnIndicatorTemplate, "CurrentTurnIndicator");
    _targetIndicator = makeMarker(_targetIndicatorTemplate, "TargetIndicator");
    if (_targetIndicator)
        _targetImage = _targetIndicator->GetComponentInChildren<ui::Image>(true);
    if (auto camera = MainCamera::Instance()) {
        for (const auto& marker : {_currentTurnIndicator, _targetIndicator})
            if (marker)
                if (auto canvas = marker->GetComponent<ui::Canvas>())
                    camera->SetupCanvas(canvas);
    }
}

void MonsterInputSelectionManager::Dispose() {
    DestroyOverlays(_nearInputSelection);
    DestroyOverlays(_farInputSelection);
    // The unlock has to come before _eventService is reset, since EventService() returns null once
    // the generation is 0. It also returns null when another bus has taken over, and then there is
    // nothing to unlock.
    if (auto* bus = EventService())
        bus->Unlock<SelectTargetMonsterEvent>(_eventKey);
    _eventService = 0;
    _eventHandles.RemoveAll();
}

void MonsterInputSelectionManager::SpawnMonsterInputSelection(
    bool belongsToLocalPlayer, int index, const std::shared_ptr<IMonster>& monster) {
    const engine::Vector3 anchor =
        SpawnAnchor(_nearSpawnPoints, _farSpawnPoints, belongsToLocalPlayer, index,
                    "MonsterInputSelectionManager");

    std::shared_ptr<MonsterInputSelection> selector;
    if (_monsterInputSelection) {
        selector = _monsterInputSelection();
    } else {
        // Kept under the system so the front end finds them by path.
        auto object = engine::GameObject::Create("MonsterInputSelection", gameObject());
        auto image = object->AddComponent<ui::Image>();
        auto button = object->AddComponent<ui::Button>();
        button->SetTargetGraphic(image);
        selector = object->AddComponent<MonsterInputSelection>();
        // The button must be assigned before Setup below, which attaches the click handler only to
        // a button that is already set.
        selector->_button = button;
    }
    if (!selector)
        return;
    if (auto* object = selector->gameObject())
        PlaceOverlay(*object, "Target_" + (monster ? monster->nftId() : std::string()), anchor);
    // Hands over the markers made in Setup, so all selectors of this manager move the same two
    // objects.
    selector->Setup(monster, _targetIndicator, _currentTurnIndicator);
    std::weak_ptr<MonsterInputSelectionManager> weak =
        std::static_pointer_cast<MonsterInputSelectionManager>(shared_from_this());
    Hold(selector->OnSelectMonster.Add([weak](std::string id) {
        if (auto self = weak.lock(); self && !self->IsDestroyed())
            self->HandleSelectMonster(id);
    }));
    if (_targetImage)
        _targetImage->SetColor(belongsToLocalPlayer ? _allySelectedColor : _enemySelectedColor);
    (belongsToLocalPlayer ? _nearInputSelection : _farInputSelection).push_back(selector);
}

// The id goes out with the key the event was locked with. The selectors are closed here directly,
// because the command panel raises no picking-off event after a pick; that event would hide the
// marker just placed on the target.
void MonsterInputSelectionManager::HandleSelectMonster(const std::string& targetId) {
    if (auto* bus = EventService())
        bus->Invoke(SelectTargetMonsterEvent{targetId}, &_eventKey);
    for (auto* list : {&_farInputSelection, &_nearInputSelection})
        for (const auto& selector : *list)
            if (selector)
                selector->SetInteractable(false);
}

// IsEnemyTarget works as the on/off switch for picking and applies to both sides alike. The target
// marker is hidden in both cases, so a new pick starts without the mark of the previous one.
void MonsterInputSelectionManager::HandlePicking(const AbilityTargetSelectEnableEvent& event) {
    for (auto* list : {&_farInputSelection, &_nearInputSelection})
        for (const auto& selector : *list)
            if (selector)
                selector->SetInteractable(event.IsEnemyTarget);
    if (_targetIndicator)
        _targetIndicator->SetActive(false);
}

// The first selector with the acting monster's id gets the turn marker, and the old target mark
// goes away. If no selector matches, both markers stay as they are.
void MonsterInputSelectionManager::HandleBeginRound(const BeginRoundMessageReceivedEvent& event) {
    const std::string actor = event.Message.CurrentMonsterAction.Str();
    for (auto* list : {&_farInputSelection, &_nearInputSelection}) {
        for (const auto& selector : *list) {
            if (selector && selector->MonsterId() == actor) {
                selector->SetCurrentTurnIndicator();
                if (_targetIndicator)
                    _targetIndicator->SetActive(false);
                return;
            }
        }
    }
}

}  // namespace gorvane
