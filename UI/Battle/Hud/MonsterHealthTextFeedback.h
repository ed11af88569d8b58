#pragma once
// Floating numbers: when a battle monster's health changes, one short text
// per visible effect of the action rises from the monster's spawn point and
// fades out, with the effect's inline icon and the size of the change,
// coloured for a gain, a loss or a critical loss. Each monster has a holder
// with a fixed pool of six texts; entries beyond six in flight are dropped.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Backend/Dbos/DamageFeedbackInfosDbo.h"
#include "Gameplay/Battle/DamageFeedback.h"
#include "Gameplay/Monsters/IMonster.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Services/EventBus.h"
#include "Platform/Tasks/Task.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/Label.h"
#include "UI/Battle/Hud/MonsterOverlay.h"
#include "core/Core/SceneSystem.h"

namespace gorvane {

// A colour state of a floating text (only the colour is used).
struct State {
    std::string Text;
    engine::Color Color;
};

class MonsterHealthTextFeedback_FloatingNumbers : public engine::Component {
public:
    static constexpr float LeftSpawnPoint = -0.5f;
    static constexpr float RightSpawnPoint = 0.5f;
    static constexpr float YspawnAdjustPosition = 3.75f;
    static constexpr float MaxPosition = 7.0f;
    static constexpr float ShrinkScale = 0.01f;
    static constexpr float ShrinkSeconds = 5.0f;
    static constexpr float RiseSeconds = 3.5f;
    static constexpr float RegrowSeconds = 1.0f;

    // Editor data.
    std::shared_ptr<ui::Label> _text;
    State _gainHealthState{"Gain", {0.3f, 0.9f, 0.3f, 1}};
    State _loseHealthState{"Lose", {0.95f, 0.3f, 0.25f, 1}};
    State _critical{"Critical", {1.0f, 0.75f, 0.1f, 1}};

    // Starts one flight (`time` is not used by the flight).
    void Setup(float magnitude, bool isCritical, engine::Vector2 initialPosition, float time,
               const DamageFeedbackInfosDbo& typeAttack);
    // The style of an entry, or none for effects that show no text.
    static std::unique_ptr<DamageFeedbackBase> GetTypeOfAttack(
        const DamageFeedbackInfosDbo& typeAttack);
    tasks::Task<void> DoMovement();

    engine::Vector2 InitialPosition() const { return _initialPosition; }

private:
    engine::Vector2 _initialPosition;
};

class MonsterHealthTextFeedback : public engine::Component {
public:
    static constexpr int PoolSize = 6;

    // Editor data: how one floating text is made under the holder.
    std::function<std::shared_ptr<MonsterHealthTextFeedback_FloatingNumbers>(
        engine::GameObject& parent)>
        _floatingNumbers;
    std::shared_ptr<ui::Canvas> _canvas;

    void Setup(std::shared_ptr<IMonster> monster);
    // Leaves the monster's callback; harmless twice.
    void Dispose();
    void HandleMonsterHealthChanged(float oldValue, float newValue, float magnitude,
                                    bool isCritical, const FeedbackList& damageFeedbackInfosDbos);

    const std::vector<std::shared_ptr<MonsterHealthTextFeedback_FloatingNumbers>>& Pool() const {
        return _floatingNumbersList;
    }
    const std::shared_ptr<IMonster>& Monster() const { return _monster; }

protected:
    void OnDestroy() override { Dispose(); }

private:
    std::vector<std::shared_ptr<MonsterHealthTextFeedback_FloatingNumbers>> _floatingNumbersList;
    std::shared_ptr<IMonster> _monster;
    services::Subscription _healthSubscription;
    bool _subscribed = false;
};

class MonsterHealthTextFeedbackManager : public SceneSystem {
public:
    // Editor data.
    SpawnPointSets _nearSpawnPoints;
    SpawnPointSets _farSpawnPoints;
    std::function<std::shared_ptr<MonsterHealthTextFeedback>(engine::GameObject& parent)>
        healthTextFeedbackTemplate;

    void Setup() override;
    void Dispose() override;
    void HandleLateMonsterSpawnedEvent(const LateMonsterSpawnedEvent& e);
    void SpawnFeedback(const LateMonsterSpawnedEvent& e);

    const std::vector<std::shared_ptr<MonsterHealthTextFeedback>>& Holders() const {
        return _healthTextHolder;
    }

private:
    std::vector<std::shared_ptr<MonsterHealthTextFeedback>> _healthTextHolder;
    services::ListenerSet _eventHandles;
};

// A holder as the battle scene makes it: a world-space canvas whose floating
// texts are rich-text labels.
std::shared_ptr<MonsterHealthTextFeedback> MakeMonsterHealthTextFeedback(
    engine::GameObject& parent);

}  // namespace gorvane
