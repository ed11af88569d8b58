#pragma once
// Target picking on the battlefield: one tappable selector over every
// spawned monster, the shared current-turn and target markers, and the
// picked monster reported to the command panel. Which monsters are valid
// targets is the server's decision: while picking is on every living monster
// of both sides can be picked.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Backend/Events/MatchEvents.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Services/Action.h"
#include "Platform/Services/EventBus.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/Selectable.h"
#include "core/Core/SceneSystem.h"

namespace gorvane {

class IMonster;
class SpawnPoints;
struct AbilityTargetSelectEnableEvent;
struct LateMonsterSpawnedEvent;

class MonsterInputSelection : public engine::Component {
public:
    // Editor data.
    std::shared_ptr<ui::Button> _button;

    services::Action<std::string> OnSelectMonster;

    void Setup(std::shared_ptr<IMonster> monster,
               std::shared_ptr<engine::GameObject> targetIndicator,
               std::shared_ptr<engine::GameObject> sourceIndicator);
    void Dispose();
    void SetCurrentTurnIndicator();
    void SetInteractable(bool value) { _selectionMonsterTurn = value; }
    bool Selectable() const { return _selectionMonsterTurn; }
    std::string MonsterId() const;
    const std::shared_ptr<IMonster>& Monster() const { return _monster; }

protected:
    void OnDestroy() override { Dispose(); }

private:
    void HandleClick();
    void HandleHealthChanged(float newHealth);

    bool _selectionMonsterTurn = false;
    std::shared_ptr<IMonster> _monster;
    std::shared_ptr<engine::GameObject> _targetIndicator;
    std::shared_ptr<engine::GameObject> _sourceIndicator;
    services::Subscription _healthSubscription;
    bool _subscribed = false;
};

class MonsterInputSelectionManager : public SceneSystem {
public:
    // Editor data: how a selector and the two markers are made, and the
    // anchors of both sides (indexed by the battle mode, then by the
    // monster's index).
    std::function<std::shared_ptr<MonsterInputSelection>()> _monsterInputSelection;
    std::function<std::shared_ptr<engine::GameObject>()> _currentTurnIndicatorTemplate;
    std::function<std::shared_ptr<engine::GameObject>()> _targetIndicatorTemplate;
    std::vector<std::shared_ptr<SpawnPoints>> _nearSpawnPoints;
    std::vector<std::shared_ptr<SpawnPoints>> _farSpawnPoints;
    engine::Color _allySelectedColor{0.2f, 0.8f, 0.2f, 1};
    engine::Color _enemySelectedColor{0.9f, 0.2f, 0.2f, 1};

    void Setup() override;
    void Dispose() override;

    void SpawnMonsterInputSelection(bool belongsToLocalPlayer, int index,
                                    const std::shared_ptr<IMonster>& monster);
    void HandleSelectMonster(const std::string& targetId);

    const std::vector<std::shared_ptr<MonsterInputSelection>>& Near() const {
        return _nearInputSelection;
    }
    const std::vector<std::shared_ptr<MonsterInputSelection>>& Far() const {
        return _farInputSelection;
    }
    const std::shared_ptr<engine::GameObject>& CurrentTurnIndicator() const {
        return _currentTurnIndicator;
    }
    const std::shared_ptr<engine::GameObject>& TargetIndicator() const { return _targetIndicator; }

private:
    void HandlePicking(const AbilityTargetSelectEnableEvent& event);
    void HandleBeginRound(const BeginRoundMessageReceivedEvent& event);

    std::vector<std::shared_ptr<MonsterInputSelection>> _nearInputSelection;
    std::vector<std::shared_ptr<MonsterInputSelection>> _farInputSelection;
    std::shared_ptr<engine::GameObject> _currentTurnIndicator;
    std::shared_ptr<engine::GameObject> _targetIndicator;
    std::shared_ptr<ui::Image> _targetImage;
    services::EventKey _eventKey;
    services::ListenerSet _eventHandles;
    // The generation of the bus the event lock was taken on (0: none).
    std::uint64_t _eventService = 0;
    services::EventBus* EventService() const {
        return _eventService ? services::EventBus::IfCurrent(_eventService) : nullptr;
    }
};

}  // namespace gorvane
