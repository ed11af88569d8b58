/*
 * Keeps a display of health, ability points and effects for each spawned monster. The manager
 * makes a display when a monster spawns and passes each round's active effects to the displays by
 * monster id. A display listens to its own monster and moves its bars with tweens, while its
 * effect icons pulse on health feedback or on the monster's turn, as RuleOf decides. A display's
 * Setup must run before it is given effects, because it fetches the ability service from which the
 * icons get their sprites.
 */
#include "UI/Battle/Hud/MonsterBattleHud.h"

#include <cmath>

#include "Gameplay/Abilities/IAbilityService.h"
#include "Platform/Content/ContentSystem.h"
#include "Platform/Log/Log.h"
#include "Platform/Services/ServiceLocator.h"
#include "Platform/Tasks/Try.h"
#include "Platform/Text/Format.h"
#include "Platform/Tween/StepTweens.h"

namespace gorvane {

namespace {

using T = AbilityEffectType;

// How an icon reacts, by the type of the effect it shows.
enum class PulseRule { AnyFeedback, DamageFeedback, OwnTurn };

// Sorts effects by what makes their icon pulse: a Burn icon reacts to any feedback entry, a Taunt
// icon only to a damage entry. A type not named here falls to the default and pulses when its
// monster's turn begins.
PulseRule RuleOf(AbilityEffectType type) {
    switch (type) {
        case T::Burn:
        case T::Regeneration:
            return PulseRule::AnyFeedback;
        case T::DamageReflection:
        case T::Scare:
        case T::Protect:
        case T::Taunt:
        case T::ElementalWeakness:
            return PulseRule::DamageFeedback;
        default:
            return PulseRule::OwnTurn;
    }
}

std::string HealthText(float value) {
    return text::Format(MonsterBattleHud::StatsNormalTextFormat, value);
}

}  // namespace

// ---- one effect icon ----

bool EffectIndicator::IsShown() const {
    const auto* object = gameObject();
    return object && !IsDestroyed() && object->activeSelf();
}

// An inactive call empties the spec, which marks the icon as free for SetEffectIndicator to fill
// again; the icon stays in the list. An active call stores the spec at once and loads the sprite
// in the background, so the pulse rules already apply before the picture arrives.
void EffectIndicator::Refresh(std::shared_ptr<IAbilityService> abilityService,
                              const AbilityEffectSpecDbo& abilityEffectSpec, bool isActive) {
    _abilityService = std::move(abilityService);
    if (auto* object = gameObject())
        object->SetActive(isActive);
    if (!isActive) {
        _abilityEffectSpec.reset();
        return;
    }
    _abilityEffectSpec = abilityEffectSpec;
    if (!_abilityService)
        return;
    Spawn(SetIconSpritesAsync(_abilityService->GetAbilityEffectId(abilityEffectSpec)));
}

tasks::Task<void> EffectIndicator::SetIconSpritesAsync(std::string id) {
    // A local share keeps the service in use alive even if a later Refresh replaces
    // _abilityService during the wait.
    std::shared_ptr<IAbilityService> service = _abilityService;
    if (!service)
        co_return;
    tasks::Task<std::shared_ptr<EffectData>> reading = service->GetEffectDataAsync(id);
    std::shared_ptr<EffectData> data = co_await reading;
    if (!data)
        co_return;
    tasks::Task<std::shared_ptr<engine::Sprite>> loading = LoadIconImage(data->IconReference());
    std::shared_ptr<engine::Sprite> sprite = co_await loading;
    // Without a sprite the icon keeps the picture it had.
    if (!sprite)
        co_return;
    // The member takes a copy first, because the pointer is moved into the image below.
    _iconSprite = sprite;
    if (_iconImage)
        _iconImage->SetSprite(std::move(sprite));
}

tasks::Task<std::shared_ptr<engine::Sprite>> EffectIndicator::LoadIconImage(
    content::AssetReference reference) {
    // Null tells SetIconSpritesAsync to leave the icon unchanged.
    auto content = content::ContentSystem::Current();
    if (!content)
        co_return nullptr;
    content::Handle<engine::Sprite> handle = content->LoadAssetAsync<engine::Sprite>(reference);
    tasks::Task<std::shared_ptr<engine::Sprite>> loading = handle.Task();
    co_return co_await loading;
}

// ---- one display ----

void MonsterBattleHud::Setup(std::shared_ptr<IMonster> monster, bool isNearHud) {
    // Ends the subscriptions of an earlier monster first, so a second Setup does not leave the
    // display reacting to both. With a null monster the display just stays unsubscribed.
    Dispose();
    _monster = std::move(monster);
    if (!_monster)
        return;
    // The monster's events hold these callbacks, so they get a weak pointer: the monster must not
    // keep its display alive.
    std::weak_ptr<MonsterBattleHud> weak =
        std::static_pointer_cast<MonsterBattleHud>(shared_from_this());
    auto alive = [weak]() -> std::shared_ptr<MonsterBattleHud> {
        auto self = weak.lock();
        return self && !self->IsDestroyed() ? self : nullptr;
    };
    _healthSubscription = _monster->OnHealthChanged().Add([alive](float oldValue, float newValue,
                                                                  float magnitude, bool isCritical,
                                                                  const FeedbackList& feedback) {
        if (auto self = alive())
            self->HandleMonsterHealthChanged(oldValue, newValue, magnitude, isCritical, feedback);
    });
    _pointsSubscription = _monster->OnAbilityPointsChanged().Add(
        [alive](float oldValue, float newValue, float magnitude) {
            if (auto self = alive())
                self->HandleMonsterAbilityPointsChanged(oldValue, newValue, magnitude);
        });
    _subscribed = true;

    const float maxHealth = _monster->MaxHealth();
    // The health bar and the locked-life bar share the scale of the monster's maximum health,
    // which replaces the maximum of 1 they get in MakeMonsterBattleHud.
    if (_healthSlider)
        _healthSlider->SetMaxValue(maxHealth);
    if (_lockLife)
        _lockLife->SetMaxValue(maxHealth);
    // Added before the first AddAbilityPointByThrimPoints call below, so the listener that drives
    // the whole-point bar is in place when the slider first moves.
    if (_abilityPointSlider)
        Hold(_abilityPointSlider->onValueChanged.AddListener([alive](float value) {
            if (auto self = alive())
                self->AbilityPointSlider(value);
        }));
    // A canvas that was assigned beforehand is kept; the lookup is only the fallback.
    if (!_canvas)
        _canvas = GetComponent<ui::Canvas>();
    if (_canvas)
        ShowOnMainCamera(*_canvas);
    const float current = _monster->CurrentHealth();
    // The same value serves as old and new, and `instant` makes the bar start at the monster's
    // health instead of sliding there.
    SetCurrentHealth(current, current, 0, *_monster, true);
    AddAbilityPointByThrimPoints(_monster->CurrentAbilityPoints());

    _abilityService = services::GetService<IAbilityService>();
    _eventHandles.Listen<BeginRoundMessageReceivedEvent>(*this,
                                                         &MonsterBattleHud::UpdateMonsterLifeEvent);
    if (_healthBarImage)
        _healthBarImage->SetColor(isNearHud ? _monsterPlayerLifeColor : _monsterEnemyLifeColor);
    // SetCurrentHealth moves the bar and the shine but not the number, so the text is written
    // separately, here as after each health change.
    HandleHealthSliderValueChanged(current);
}

// Setup calls this too, so it must also work on a display that has not subscribed to anything yet.
void MonsterBattleHud::Dispose() {
    _healthSubscription.End();
    _pointsSubscription.End();
    _subscribed = false;
    _eventHandles.RemoveAll();
}

// Updates bar, locked life and text before deciding visibility: the display is hidden at 0 health
// and comes back if a later change brings health above 0. The feedback pass follows in both cases.
void MonsterBattleHud::HandleMonsterHealthChanged(float oldValue, float newValue, float magnitude,
                                                  bool, const FeedbackList& feedback) {
    if (!_monster)
        return;
    SetCurrentHealth(oldValue, newValue, magnitude, *_monster, false);
    ChecklockLife(*_monster);
    HandleHealthSliderValueChanged(newValue);
    if (auto* object = gameObject())
        object->SetActive(newValue > 0);

    for (const auto& entry : feedback) {
        log::Info("MonsterBattleHud: feedback {}", static_cast<int>(entry.Type));
        // Each feedback entry walks the icons from the start. With the entries Damage and
        // Regeneration and the shown icons Burn, Protect, the Burn icon pulses twice and the
        // Protect icon once.
        for (std::size_t i = 0; i < _effectIndicators.size(); ++i) {
            const auto& indicator = _effectIndicators[i];
            if (!indicator || !indicator->AbilityEffectSpec() || !indicator->IsShown())
                return;  // a free or hidden icon ends the whole pass
            switch (RuleOf(indicator->AbilityEffectSpec()->Type)) {
                case PulseRule::AnyFeedback:
                    Pulse(i);
                    break;
                case PulseRule::DamageFeedback:
                    if (entry.Type == T::Damage)
                        Pulse(i);
                    break;
                // These icons wait for UpdateMonsterLifeEvent, which pulses them when the
                // monster's round begins.
                case PulseRule::OwnTurn:
                    break;
            }
        }
    }
}

void MonsterBattleHud::HandleMonsterAbilityPointsChanged(float, float newValue, float) {
    AddAbilityPointByThrimPoints(newValue);
}

void MonsterBattleHud::UpdateMonsterLifeEvent(const BeginRoundMessageReceivedEvent& e) {
    if (!_monster)
        return;
    // Runs at the start of each round, whichever monster acts; the pulses below are only for the
    // round of this display's own monster.
    ChecklockLife(*_monster);
    if (e.Message.CurrentMonsterAction.Str() != _monster->nftId())
        return;
    for (std::size_t i = 0; i < _effectIndicators.size(); ++i) {
        const auto& indicator = _effectIndicators[i];
        // The same stop as in the health pass: the first free or hidden icon ends the loop.
        if (!indicator || !indicator->AbilityEffectSpec() || !indicator->IsShown())
            return;
        if (RuleOf(indicator->AbilityEffectSpec()->Type) == PulseRule::OwnTurn)
            Pulse(i);
    }
}

// Only `newValue` sets the display; `oldValue` and `magnitude` serve the log. An instant call
// leaves no tween behind, while the other path keeps the new one in _healthTween so that the next
// change can stop it.
void MonsterBattleHud::SetCurrentHealth(float oldValue, float newValue, float magnitude,
                                        const IMonster& monster, bool instant) {
    log::Info("MonsterBattleHud: magnitude {} old {} new {} max {} current {} of {}", magnitude,
              oldValue, newValue, monster.MaxHealth(), monster.CurrentHealth(), monster.nftId());
    if (_healthSlider) {
        // The newest value wins over a move still under way.
        if (_healthTween)
            _healthTween->Kill();
        _healthTween.reset();
        if (instant)
            _healthSlider->SetValueWithoutNotify(newValue);
        else
            _healthTween =
                tween::SliderValue(*_healthSlider, newValue, _sliderTweenDuration, false);
    }
    if (_shineImage)
        _shineImage->SetFillAmount(newValue / 100.0f);
}

void MonsterBattleHud::AddAbilityPointByThrimPoints(float value) {
    if (!_abilityPointSlider)
        return;
    // Stops the move under way, so that two tweens do not pull the slider to different values.
    if (_abilityPointTween)
        _abilityPointTween->Kill();
    _abilityPointTween =
        tween::SliderValue(*_abilityPointSlider, value, _sliderTweenDuration, true);
}

// Shows only completed points: 2.7 on the moving bar gives 2 here, and the third point appears
// once the bar reaches 3.
void MonsterBattleHud::AbilityPointSlider(float value) {
    if (_abilityPointCompleteSlider)
        _abilityPointCompleteSlider->SetValue(std::trunc(value));
}

void MonsterBattleHud::HandleHealthSliderValueChanged(float value) {
    if (_healthText)
        _healthText->SetText(HealthText(value));
}

// Hides the bar first and shows it only while current health is below its base value. With base
// 120 and current 90 the bar gets 30 times LifeFactor; at 120 or more it stays hidden.
void MonsterBattleHud::ChecklockLife(const IMonster& monster) {
    if (!_lockLife)
        return;
    _lockLife->gameObject()->SetActive(false);
    const AttributeDbo health = monster.HealthAttribute();
    if (health.CurrentValue < health.BaseValue) {
        _lockLife->gameObject()->SetActive(true);
        _lockLife->SetValue((health.BaseValue - health.CurrentValue) * LifeFactor);
    }
}

void MonsterBattleHud::SetEffectIndicator(const AbilityEffectSpecDbo& effect, bool isActive) {
    for (const auto& indicator : _effectIndicators) {
        if (!indicator)
            continue;
        const auto& held = indicator->AbilityEffectSpec();
        // Type and attribute index together identify an effect, so two modifiers of different
        // attributes count as different effects.
        const bool same =
            held && held->Type == effect.Type && held->AttributeIndex == effect.AttributeIndex;
        if (same || (!held && isActive)) {
            indicator->Refresh(_abilityService, effect, isActive);
            return;
        }
    }
    // Switching off an effect that no icon holds ends here without a change. A new icon is made
    // only for an active effect, and only when both the container and the template are set.
    if (!isActive || !_indicatorContainer || !_effectIndicatorTemplate)
        return;
    auto indicator = _effectIndicatorTemplate(*_indicatorContainer);
    if (!indicator)
        return;
    indicator->Refresh(_abilityService, effect, true);
    _effectIndicators.push_back(indicator);
}

void MonsterBattleHud::Pulse(std::size_t index) {
    // The counts run parallel to _effectIndicators, which can grow during the battle. resize keeps
    // the existing counts and starts the new ones at 0.
    if (_pulseCounts.size() < _effectIndicators.size())
        _pulseCounts.resize(_effectIndicators.size());
    ++_pulseCounts[index];
    DoEffectMovement(_effectIndicators[index]).Forget();
}

// The icon is taken by value, so the task holds a share of it for the whole pulse. An icon that is
// already destroyed or has no object is skipped.
tasks::Task<void> MonsterBattleHud::DoEffectMovement(std::shared_ptr<EffectIndicator> item) {
    if (!item || item->IsDestroyed() || !item->gameObject())
        co_return;
    tasks::Task<void> pulse =
        tween::PulseScale(*item->gameObject(), PulseScale, PulseOutSeconds, 1.0f, PulseBackSeconds);
    // A pulse cut short by the icon's end is not a failure.
    co_await tasks::IgnoringFailure(pulse);
}

// ---- the manager ----

void MonsterBattleHudManager::Setup() {
    // The list starts empty, and displays are added only by spawn events, so without an event bus
    // the manager shows none.
    _hudsHolder.clear();
    if (!services::EventBus::Current())
        return;
    _eventHandles.Listen<LateMonsterSpawnedEvent>(
        *this, &MonsterBattleHudManager::HandleLateMonsterSpawnedEvent);
    _eventHandles.Listen<BeginRoundMessageReceivedEvent>(
        *this, &MonsterBattleHudManager::HandleBeginRoundMessageReceivedEvent);
}

// Forgetting the previous effects along with the displays means that a later Setup does not begin
// by removing effects of the battle before.
void MonsterBattleHudManager::Dispose() {
    DestroyOverlays(_hudsHolder);
    _previousEffectIndicators.clear();
    _eventHandles.RemoveAll();
}

void MonsterBattleHudManager::HandleLateMonsterSpawnedEvent(const LateMonsterSpawnedEvent& e) {
    SpawnHud(e.Monster,
             SpawnAnchor(_nearSpawnPoints, _farSpawnPoints, e.BelongsToLocalPlayer, e.Index,
                         "MonsterBattleHudManager"),
             e.BelongsToLocalPlayer);
}

void MonsterBattleHudManager::SpawnHud(std::shared_ptr<IMonster> monster, engine::Vector3 position,
                                       bool isNearHud) {
    if (!monster)
        return;
    // Kept under the manager (at the anchor's world position) so the
    // displays go with the battle scene and the front end finds them.
    auto* parent = gameObject();
    if (!parent)
        return;
    // A template set on the manager takes precedence; otherwise the display is built in code. Both
    // put it under the manager's object.
    auto hud = _hudTemplate ? _hudTemplate(*parent) : MakeMonsterBattleHud(*parent);
    if (!hud || !hud->gameObject())
        return;
    // The name is built before the next line moves `monster` away; after that move the pointer can
    // no longer be used here.
    PlaceOverlay(*hud->gameObject(), "Hud_" + monster->nftId(), position);
    hud->Setup(std::move(monster), isNearHud);
    // Only displays in this list receive effects, so one added during a round gets its first icons
    // from the next round event.
    _hudsHolder.push_back(hud);
}

void MonsterBattleHudManager::HandleBeginRoundMessageReceivedEvent(
    const BeginRoundMessageReceivedEvent& e) {
    SetActiveEffects(e.Message.ActiveEffects);
}

// Looks up each target id among the displays and passes the effect to those whose monster matches.
// An id without a display is skipped, and so are null entries in the list.
void MonsterBattleHudManager::ApplyToMonsters(const AbilityEffectIndicatorDbo& record,
                                              bool isActive) {
    for (std::size_t t = 0; t < record.TargetIds.size(); ++t) {
        const std::string id = record.TargetIds[t].Str();
        for (const auto& hud : _hudsHolder)
            if (hud && hud->Monster() && hud->Monster()->Id() == id)
                hud->SetEffectIndicator(record.Effect, isActive);
    }
}

// Replaces the effects of the last round with the given ones. The old ones are taken off before
// the new ones are applied; in the other order, an effect that goes on in a new record would be
// switched on and then off again.
void MonsterBattleHudManager::SetActiveEffects(
    const json::List<std::shared_ptr<AbilityEffectIndicatorDbo>>& abilityEffectIndicators) {
    // Records are compared by pointer, not by content, so an equal effect in another record object
    // counts as new.
    auto isInNew = [&](const std::shared_ptr<AbilityEffectIndicatorDbo>& record) {
        for (std::size_t i = 0; i < abilityEffectIndicators.size(); ++i)
            if (abilityEffectIndicators[i] == record)
                return true;
        return false;
    };
    for (const auto& previous : _previousEffectIndicators)
        if (previous && !isInNew(previous))
            ApplyToMonsters(*previous, false);
    // The list keeps shares of this round's records, since the next call needs them to know which
    // effects to take off.
    _previousEffectIndicators.clear();
    for (std::size_t i = 0; i < abilityEffectIndicators.size(); ++i)
        _previousEffectIndicators.push_back(abilityEffectIndicators[i]);
    for (const auto& record : _previousEffectIndicators)
        if (record)
            ApplyToMonsters(*record, true);
}

// ---- the display as the scene makes it ----

namespace {

// Builds a bar that only displays a value: the slider is not interactive and its fill does not
// catch the pointer. The child's name "Fill" matters, because MakeMonsterBattleHud looks the
// health bar's image up by it.
std::shared_ptr<ui::Slider> Bar(engine::GameObject& parent, const char* name, float max) {
    auto object = engine::GameObject::Create(name, &parent);
    auto slider = object->AddComponent<ui::Slider>();
    slider->SetMaxValue(max);
    slider->SetInteractable(false);
    auto fill = engine::GameObject::Create("Fill", object.get());
    fill->AddComponent<ui::Image>()->SetRaycastTarget(false);
    slider->SetFillRect(fill);
    return slider;
}

}  // namespace

// Assembles in code the parts that a display otherwise gets from a template, and leaves the
// monster's values to Setup. The two health bars start with a maximum of 1 until Setup puts in the
// real one.
std::shared_ptr<MonsterBattleHud> MakeMonsterBattleHud(engine::GameObject& parent) {
    auto object = engine::GameObject::Create("Hud", &parent);
    auto canvas = object->AddComponent<ui::Canvas>();
    canvas->SetRenderMode(ui::RenderMode::WorldSpace);
    auto hud = object->AddComponent<MonsterBattleHud>();
    // Assigned here, so Setup does not need to search for the canvas.
    hud->_canvas = canvas;
    hud->_healthSlider = Bar(*object, "Health", 1);
    hud->_healthBarImage =
        hud->_healthSlider->gameObject()->Child("Fill")->GetComponent<ui::Image>();
    auto shine = engine::GameObject::Create("Shine", object.get())->AddComponent<ui::Image>();
    shine->SetType(ui::ImageType::Filled);
    shine->SetRaycastTarget(false);
    hud->_shineImage = shine;
    hud->_lockLife = Bar(*object, "LockedLife", 1);
    // Hidden from the start; ChecklockLife shows it when health falls below its base value.
    hud->_lockLife->gameObject()->SetActive(false);
    auto text = engine::GameObject::Create("HealthText", object.get())->AddComponent<ui::Label>();
    text->SetRaycastTarget(false);
    hud->_healthText = text;
    // Both point bars share one fixed maximum, which Setup does not change, so a whole point has
    // the same length on each.
    hud->_abilityPointSlider = Bar(*object, "AbilityPoints", MonsterBattleHud::MaxAbilityPoints);
    hud->_abilityPointCompleteSlider =
        Bar(*object, "WholeAbilityPoints", MonsterBattleHud::MaxAbilityPoints);
    hud->_indicatorContainer = engine::GameObject::Create("Effects", object.get());
    // Captures nothing and builds under the row it is given, so SetEffectIndicator can call it at
    // any later time. The image is assigned before the icon is returned, ready for the first
    // Refresh to put a sprite in it.
    hud->_effectIndicatorTemplate = [](engine::GameObject& row) {
        auto icon = engine::GameObject::Create("Effect", &row);
        auto image = icon->AddComponent<ui::Image>();
        image->SetRaycastTarget(false);
        auto indicator = icon->AddComponent<EffectIndicator>();
        indicator->_iconImage = image;
        return indicator;
    };
    return hud;
}

}  // namespace gorvane
