#pragma once
// The small display that floats over every battle monster: the health bar
// and number, the locked-life bar, the ability-point bars and the row of
// icons of the effects acting on the monster, which pulse when their effect
// does something. One manager in the battle scene makes a display for every
// monster the spawning code reports and keeps the effect rows in step with
// each round start. The displays only show what the server reported.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Backend/Dbos/AbilityEffectIndicatorDbo.h"
#include "Backend/Dbos/AbilityEffectSpecDbo.h"
#include "Backend/Events/MatchEvents.h"
#include "Gameplay/Monsters/IMonster.h"
#include "Platform/Content/AssetReference.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Services/EventBus.h"
#include "Platform/Tasks/Task.h"
#include "Platform/Tween/Tween.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Slider.h"
#include "UI/Battle/Hud/MonsterOverlay.h"
#include "core/Core/SceneSystem.h"

namespace gorvane {

class IAbilityService;

// One icon of a display's effects row. The icon's object is the indicator's
// own: showing or hiding one shows or hides the other.
class EffectIndicator : public engine::Component {
public:
    // Editor data.
    std::shared_ptr<ui::Image> _iconImage;

    // Shows the effect (`isActive`) or hides the icon and frees the
    // indicator. A shown effect's icon is loaded without waiting.
    void Refresh(std::shared_ptr<IAbilityService> abilityService,
                 const AbilityEffectSpecDbo& abilityEffectSpec, bool isActive);
    tasks::Task<void> SetIconSpritesAsync(std::string id);
    static tasks::Task<std::shared_ptr<engine::Sprite>> LoadIconImage(
        content::AssetReference reference);

    // The effect shown; none while the indicator is free.
    const std::optional<AbilityEffectSpecDbo>& AbilityEffectSpec() const {
        return _abilityEffectSpec;
    }
    bool IsShown() const;
    const std::shared_ptr<engine::Sprite>& IconSprite() const { return _iconSprite; }

private:
    std::shared_ptr<engine::Sprite> _iconSprite;
    std::optional<AbilityEffectSpecDbo> _abilityEffectSpec;
    std::shared_ptr<IAbilityService> _abilityService;
};

class MonsterBattleHud : public engine::Component {
public:
    // Health points per locked point of the health attribute.
    static constexpr float LifeFactor = 5;
    static constexpr float MaxAbilityPoints = 5;
    static constexpr const char* StatsNormalTextFormat = "{0:F0}";
    static constexpr float PulseScale = 1.5f;
    static constexpr float PulseOutSeconds = 1.0f;
    static constexpr float PulseBackSeconds = 0.5f;

    // Editor data.
    float _sliderTweenDuration = 0.75f;
    std::function<std::shared_ptr<EffectIndicator>(engine::GameObject& parent)>
        _effectIndicatorTemplate;
    std::shared_ptr<ui::Image> _healthBarImage;
    std::shared_ptr<ui::Image> _shineImage;
    std::shared_ptr<ui::Slider> _healthSlider;
    std::shared_ptr<ui::Slider> _lockLife;
    std::shared_ptr<ui::Label> _healthText;
    std::shared_ptr<engine::GameObject> _indicatorContainer;
    engine::Color _monsterPlayerLifeColor{0.25f, 0.8f, 0.3f, 1};
    engine::Color _monsterEnemyLifeColor{0.9f, 0.25f, 0.2f, 1};
    std::shared_ptr<ui::Slider> _abilityPointSlider;
    std::shared_ptr<ui::Slider> _abilityPointCompleteSlider;
    std::shared_ptr<ui::Canvas> _canvas;

    void Setup(std::shared_ptr<IMonster> monster, bool isNearHud);
    // Leaves the monster's callbacks and the bus; harmless twice.
    void Dispose();

    void HandleMonsterHealthChanged(float oldValue, float newValue, float magnitude,
                                    bool isCritical, const FeedbackList& damageFeedbackInfosDbos);
    void HandleMonsterAbilityPointsChanged(float oldValue, float newValue, float magnitude);
    void UpdateMonsterLifeEvent(const BeginRoundMessageReceivedEvent& e);
    void SetCurrentHealth(float oldValue, float newValue, float magnitude, const IMonster& monster,
                          bool instant);
    void AddAbilityPointByThrimPoints(float value);
    void AbilityPointSlider(float value);
    void HandleHealthSliderValueChanged(float value);
    void ChecklockLife(const IMonster& monster);
    void SetEffectIndicator(const AbilityEffectSpecDbo& effect, bool isActive);
    // Pulses the icon once (started without waiting); a destroyed icon ends
    // the pulse quietly.
    static tasks::Task<void> DoEffectMovement(std::shared_ptr<EffectIndicator> item);

    const std::shared_ptr<IMonster>& Monster() const { return _monster; }
    const std::vector<std::shared_ptr<EffectIndicator>>& EffectIndicators() const {
        return _effectIndicators;
    }
    // Every pulse started, for each indicator in list order (how often).
    const std::vector<int>& PulseCounts() const { return _pulseCounts; }

protected:
    void OnDestroy() override { Dispose(); }

private:
    void Pulse(std::size_t index);

    std::shared_ptr<IMonster> _monster;
    std::vector<std::shared_ptr<EffectIndicator>> _effectIndicators;
    std::vector<int> _pulseCounts;
    std::shared_ptr<IAbilityService> _abilityService;
    services::ListenerSet _eventHandles;
    tween::TweenPtr _healthTween;
    tween::TweenPtr _abilityPointTween;
    services::Subscription _healthSubscription;
    services::Subscription _pointsSubscription;
    bool _subscribed = false;
};

class MonsterBattleHudManager : public SceneSystem {
public:
    // Editor data: how a display is made, and the anchors of both sides
    // (indexed by the battle mode, then by the monster's index).
    std::function<std::shared_ptr<MonsterBattleHud>(engine::GameObject& parent)> _hudTemplate;
    SpawnPointSets _nearSpawnPoints;
    SpawnPointSets _farSpawnPoints;

    void Setup() override;
    void Dispose() override;

    void HandleLateMonsterSpawnedEvent(const LateMonsterSpawnedEvent& e);
    void SpawnHud(std::shared_ptr<IMonster> monster, engine::Vector3 position, bool isNearHud);
    void HandleBeginRoundMessageReceivedEvent(const BeginRoundMessageReceivedEvent& e);
    void SetActiveEffects(
        const json::List<std::shared_ptr<AbilityEffectIndicatorDbo>>& abilityEffectIndicators);

    const std::vector<std::shared_ptr<MonsterBattleHud>>& Huds() const { return _hudsHolder; }

private:
    void ApplyToMonsters(const AbilityEffectIndicatorDbo& record, bool isActive);

    std::vector<std::shared_ptr<MonsterBattleHud>> _hudsHolder;
    std::vector<std::shared_ptr<AbilityEffectIndicatorDbo>> _previousEffectIndicators;
    services::ListenerSet _eventHandles;
};

// A display as the battle scene makes it: a world-space canvas with the
// health bar and number, the locked-life bar, both ability-point bars and
// the effects row, under `parent`.
std::shared_ptr<MonsterBattleHud> MakeMonsterBattleHud(engine::GameObject& parent);

}  // namespace gorvane
