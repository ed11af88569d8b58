/*
 * Builds the inputs the overlay tests feed in: monsters whose attributes stay writable after
 * creation, effect records addressed to a monster id, round-start events carrying those records,
 * and feedback entries for health changes. A test makes a monster with MakeHudMonster, wraps
 * effects with OnMonster and hands the list to BeginRoundWith, whose result goes on the event bus.
 * The fixture class adds two sides of three spawn points each, which a derived fixture passes to
 * the manager it tests before announcing any monster.
 */
#pragma once
// A battle scene's worth of the per-monster overlays: both spawn-point sides
// (indexed by the battle mode the match double reports), monsters with a
// settable maximum health and health attribute, and effect records.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Gameplay/Monsters/SpawnPoints.h"
#include "UI/Battle/Hud/MonsterOverlay.h"
#include "tests/UI/Battle/BattleHudFixture.h"

namespace gorvane::testing {

class HudMonster : public RecordMonster {
public:
    using RecordMonster::RecordMonster;
    // The overrides below read these fields on each call, so a test can change them on a monster
    // that already has a display and the next read sees the new value.
    float maxHealth = 100;
    AttributeDbo healthAttribute{};
    AttributeDbo powerAttribute{};
    float MaxHealth() const override { return maxHealth; }
    AttributeDbo PowerAttribute() const override { return powerAttribute; }
    AttributeDbo HealthAttribute() const override { return healthAttribute; }
};

inline std::shared_ptr<HudMonster> MakeHudMonster(const std::string& id, float health,
                                                  float points = 0) {
    auto monster = std::make_shared<HudMonster>(id);
    monster->record.CurrentHealthPoints = health;
    monster->record.CurrentAbilityPoints = points;
    return monster;
}

// Leaving out attributeIndex stores an empty optional, which is different from index 0:
// Effect(T::AttributeModifier, 0.0f) names an attribute, Effect(T::Burn) names none.
inline AbilityEffectSpecDbo Effect(AbilityEffectType type,
                                   std::optional<float> attributeIndex = std::nullopt) {
    AbilityEffectSpecDbo effect;
    effect.Type = type;
    effect.AttributeIndex = attributeIndex;
    return effect;
}

// Each call allocates a new record, so two calls with equal arguments give records that differ by
// pointer. To present the same record in two rounds, keep the returned pointer and pass it twice.
inline std::shared_ptr<AbilityEffectIndicatorDbo> OnMonster(AbilityEffectSpecDbo effect,
                                                            const std::string& id) {
    auto record = std::make_shared<AbilityEffectIndicatorDbo>();
    record->Effect = effect;
    record->TargetIds = json::List<json::Text>(std::vector<json::Text>{json::Text(id)});
    return record;
}

inline BeginRoundMessageReceivedEvent BeginRoundWith(
    const std::string& actor, std::vector<std::shared_ptr<AbilityEffectIndicatorDbo>> effects) {
    BeginRoundMessage message;
    message.CurrentMonsterAction = actor;
    message.ActiveEffects =
        json::List<std::shared_ptr<AbilityEffectIndicatorDbo>>(std::move(effects));
    return BeginRoundMessageReceivedEvent(std::move(message));
}

inline DamageFeedbackInfosDbo Feedback(AbilityEffectType type, float attributeIndex = 0,
                                       float attributePower = 0, Genesis genesis = Genesis::None) {
    DamageFeedbackInfosDbo entry;
    entry.Type = type;
    entry.AttributeIndex = attributeIndex;
    entry.AttributePower = attributePower;
    entry.AbilityGenesis = genesis;
    return entry;
}

class MonsterHudTest : public BattleHudTest {
protected:
    MonsterHudTest() {
        for (int side = 0; side < 2; ++side) {
            auto points =
                engine::GameObject::Create(side == 0 ? "Near" : "Far")->AddComponent<SpawnPoints>();
            for (int i = 0; i < 3; ++i) {
                auto point =
                    engine::GameObject::Create("P" + std::to_string(i), points->gameObject());
                // Near points lie at x = -1, -2, -3 and far points at x = 1, 2, 3, all at height
                // 2, so a position's sign tells the side and its size tells the index.
                point->transform().localPosition = {side == 0 ? -1.0f - i : 1.0f + i, 2, 0};
                points->Points.push_back(point);
            }
            // Battle mode 2 is the third set.
            (side == 0 ? nearSets : farSets) = {nullptr, nullptr, points};
        }
    }

    // Only entry 2 holds a component; entries 0 and 1 are null, so a lookup with another battle
    // mode finds no points.
    SpawnPointSets nearSets, farSets;
};

}  // namespace gorvane::testing
