// One pooled effect object: feedback time, mirroring, the trail angle, the flight and its return
// to the pool on the physics steps, and spawning on monsters.
#include <gtest/gtest.h>

#include "tests/Gameplay/Effects/EffectsTestSupport.h"
#include "tests/Support/TestSubscriptions.h"

namespace gorvane::testing {
namespace {

// Builds a small battlefield for effects taken from real pools. `Stage` creates monsters with
// their records, `Round` picks a caster and a target by index, and the pools put their objects
// under `parent`, where a test can see which ones are showing.
class EffectObjectTest : public WorldTest {
protected:
    // `perSide` monsters per side at x = -1, -2, -3 (player) and 1, 2, 3 (opponent).
    void Stage(int perSide) {
        // The map is replaced but the two vectors below are only appended to, so `Stage` should be
        // called once per test; a second call would leave old records at the low indexes.
        all = std::make_shared<MonsterAbilityMap>();
        for (int side = 0; side < 2; ++side) {
            for (int slot = 0; slot < perSide; ++slot) {
                // Slots count outwards from the middle: slot 2 gives x = -3 for the player and x =
                // 3 for the opponent.
                const float x = (side == 0 ? -1.0f : 1.0f) * static_cast<float>(slot + 1);
                auto monster = std::make_shared<StageMonster>(
                    std::string(side == 0 ? "ally" : "enemy") + std::to_string(slot),
                    engine::Vector3{x, 0, 0});
                // Slot positions are single bits: slot 0 gives 1 (Middle), slot 1 gives 2 (Bottom)
                // and slot 2 gives 4 (Top).
                auto record = std::make_shared<MonsterAbility>(
                    monster, static_cast<IndexSpawned>(1 << slot), side == 0);
                // Puts the body centre one unit above the monster, so effects placed there have y
                // = 1 while the monster stands at y = 0.
                record->SetOriginPositions({{VfxOriginType::MonsterBodyCenter, {0, 1, 0}}});
                monsters.push_back(monster);
                records.push_back(record);
                all->Set(record->Id(), record);
            }
        }
    }
    // The arguments index `records`, which holds the player's side first. After `Stage(1)`, 0 is
    // the player and 1 the opponent; after `Stage(3)`, the opponents are 3 to 5.
    std::shared_ptr<RoundAbility> Round(int source, int target) {
        return std::make_shared<RoundAbility>(all, all, records[source], records[target],
                                              Description({}), CastOriginMap{},
                                              AbilityGroups::Offense);
    }

    std::shared_ptr<MonsterAbilityMap> all;
    std::vector<std::shared_ptr<StageMonster>> monsters;
    std::vector<std::shared_ptr<MonsterAbility>> records;
    std::shared_ptr<engine::GameObject> parent = engine::GameObject::Create("Pools");
};

TEST_F(EffectObjectTest, FeedbackTimeRules) {
    Stage(1);
    struct Case {
        bool flag;
        float feedback;
        float expected;
    };
    // All templates here live for 3 seconds. Without the flag the feedback time is 0. With it, a
    // time of 0 means the whole life, a time beyond the life is cut to it (5 becomes 3), and a
    // time within it is kept (0.5).
    const Case cases[] = {
        {false, 1, 0}, {true, 5, 3}, {true, 0, 3}, {true, 0.5f, 0.5f}, {true, 3, 3}};
    for (const auto& c : cases) {
        auto pool = CustomObjectPool<VfxBehaviorController>::Create(
            EffectTemplate("VFX", 3, c.feedback, c.flag), parent);
        auto effect = pool->Get();
        EXPECT_FLOAT_EQ(effect->PlayEffect(Round(0, 1), VfxCastType::Screen, VfxSpawnType::Default,
                                           VfxOriginType::ScreenCenter),
                        c.expected)
            << c.flag << " " << c.feedback;
        EXPECT_TRUE(effect->gameObject()->activeSelf());
    }
    auto pool =
        CustomObjectPool<VfxBehaviorController>::Create(EffectTemplate("VFX", 3, 1), parent);
    // Without a round ability there is nothing to play: the call reports 0 and logs an error
    // instead of throwing.
    EXPECT_EQ(pool->Get()->PlayEffect(nullptr, VfxCastType::Screen, VfxSpawnType::Default,
                                      VfxOriginType::ScreenCenter),
              0);
    EXPECT_TRUE(logs.Contains("Error: No round ability to VFX"));
}

TEST_F(EffectObjectTest, MirrorsOnceForTheOpponentAndBackForThePlayer) {
    Stage(1);
    // Runs the same sequence for both ways of mirroring: a half turn about y, or a negative x
    // scale.
    for (bool byScale : {false, true}) {
        VfxTemplateSettings settings{.name = byScale ? "VFX_Scale" : "VFX_Turn",
                                     .destroyTime = 0.1f};
        settings.flipUsingScale = byScale;
        auto pool =
            CustomObjectPool<VfxBehaviorController>::Create(MakeVfxTemplate(settings), parent);
        auto effect = pool->Get();
        // Stays valid through the trips to the pool, because the object is switched off and
        // reused, not destroyed.
        auto& t = effect->transform();
        effect->PlayEffect(Round(1, 0), VfxCastType::Spawn, VfxSpawnType::Target,
                           VfxOriginType::MonsterBodyCenter);
        EXPECT_TRUE(effect->IsFlipped());
        EXPECT_EQ(byScale ? t.localScale.x : t.localEulerAngles.y, byScale ? -1.0f : 180.0f);
        // Longer than the life of 0.1 seconds, so the object is back in its pool before it is
        // taken again.
        StepSeconds(0.2);
        ASSERT_EQ(pool->CountInactive(), 1u);
        auto again = pool->Get();
        ASSERT_EQ(again, effect) << "the pooled object is reused";
        // The object comes out of the pool still mirrored. If playing it simply flipped the sign,
        // -1 would turn back into 1 on this second opponent cast, so the mirrored state has to be
        // remembered across uses.
        effect->PlayEffect(Round(1, 0), VfxCastType::Spawn, VfxSpawnType::Target,
                           VfxOriginType::MonsterBodyCenter);
        EXPECT_EQ(byScale ? t.localScale.x : t.localEulerAngles.y, byScale ? -1.0f : 180.0f)
            << "not mirrored twice";
        StepSeconds(0.2);
        pool->Get()->PlayEffect(Round(0, 1), VfxCastType::Spawn, VfxSpawnType::Target,
                                VfxOriginType::MonsterBodyCenter);
        // Reads `effect`, although the object was fetched anew above: the pool's one instance is
        // the same object. A player's cast has to undo the mirroring left by the opponent's.
        EXPECT_FALSE(effect->IsFlipped());
        EXPECT_EQ(byScale ? t.localScale.x : t.localEulerAngles.y, byScale ? 1.0f : 0.0f);
    }
}

TEST_F(EffectObjectTest, TrailAngles) {
    VfxBehaviorController effect;
    EXPECT_FLOAT_EQ(VfxBehaviorController::AngleBetween({1, 0, 0}, {0, 1, 0}), 90);
    // A zero vector has no direction, so the angle is defined as 0 instead of coming out of a
    // division by zero.
    EXPECT_EQ(VfxBehaviorController::AngleBetween({0, 0, 0}, {0, 1, 0}), 0);
    // The mapping works by ranges and not by a formula: 105 and 110 both give 145, and 60 and 80
    // both give 220. Angles outside the ranges, such as 10, 30, 90 and 100, come back unchanged.
    const std::pair<float, float> cases[] = {{90, 90},   {105, 145}, {110, 145}, {120, 130},
                                             {170, 120}, {30, 30},   {40, 130},  {48, 150},
                                             {60, 220},  {80, 220},  {100, 100}, {10, 10}};
    for (const auto& [angle, mapped] : cases)
        EXPECT_FLOAT_EQ(effect.MapAngle(angle), mapped) << angle;
}

TEST_F(EffectObjectTest, AFlightArrivesReportsItsTimeAndReturnsOnThePhysicsStep) {
    Stage(1);
    auto pool = CustomObjectPool<VfxBehaviorController>::Create(
        EffectTemplate("VFX_Bolt", 3, 0, true, true), parent);
    auto effect = pool->Get();
    int arrived = 0;
    gorvane::testing::KeepForTest(effect->OnComplete.Add([&] { ++arrived; }));
    // Must come before `PlayEffect`, which needs the destination to work out the flight. The spawn
    // type passed to `PlayEffect` stays `Default`, since the target is the one set here.
    effect->SetTargetTrajectory(VfxOriginType::MonsterBodyCenter, VfxSpawnType::Target);
    const double start = engine::CurrentTime().time;
    const float feedback =
        effect->PlayEffect(Round(0, 1), VfxCastType::Trajectory, VfxSpawnType::Default,
                           VfxOriginType::MonsterBodyCenter);
    // The flight takes 0.35 seconds and the extra time is another 0.35, giving 0.7. This replaces
    // the template's life of 3 seconds, and the particle durations checked below are changed to
    // match.
    EXPECT_FLOAT_EQ(feedback, 0.7f) << "flight plus extra time";
    EXPECT_FLOAT_EQ(effect->DestroyTime(), 0.7f);
    // The flight starts at the caster's body centre: the monster at (-1, 0, 0) plus the offset (0,
    // 1, 0).
    EXPECT_EQ(effect->transform().position(), (engine::Vector3{-1, 1, 0}));
    EXPECT_FLOAT_EQ(effect->ParticleSystem()->main.duration, 0.7f);
    EXPECT_FLOAT_EQ(effect->_trajectoryParticleSystem->main.startLifetime, 0.35f);
    // From (-1, 1) to (1, 1): 90 degrees, outside every triple.
    EXPECT_NEAR(effect->_trajectoryParticleSystem->main.startRotation, 90 * 0.017453292f, 1e-5);

    RunUntil([&] { return arrived > 0; }, 60);
    EXPECT_EQ(arrived, 1);
    EXPECT_EQ(effect->transform().position(), (engine::Vector3{1, 1, 0}));
    // The tolerance allows for two physics steps of 0.02 seconds, as arrival is only noticed on a
    // step.
    EXPECT_NEAR(engine::CurrentTime().time - start, 0.35, 0.04);

    RunUntil([&] { return !effect->gameObject()->activeSelf(); }, 120);
    EXPECT_EQ(pool->CountInactive(), 1u) << "back in its pool";
    // 35 steps of 0.02 s: the return happens at the first step at which 0.7 s have passed.
    EXPECT_NEAR(effect->CurrentTimer(), 0.7, 1e-4);
    // The small addend absorbs rounding in the summed step times, which could otherwise land just
    // below 0.7.
    EXPECT_GE(engine::CurrentTime().time - start + 1e-6, 0.7);
    EXPECT_LT(engine::CurrentTime().time - start, 0.7 + 0.04);
}

TEST_F(EffectObjectTest, AFlightToAMonsterOfSpawnTypeDefaultFailsWithoutShowing) {
    Stage(1);
    auto pool = CustomObjectPool<VfxBehaviorController>::Create(
        EffectTemplate("VFX_Bolt", 3, 0, true, true), parent);
    auto effect = pool->Get();
    // Setting this target is accepted; the error only comes from `PlayEffect`, when the type has
    // to be turned into a monster and `Default` names none. It is thrown before the object is
    // switched on, so nothing is left showing.
    effect->SetTargetTrajectory(VfxOriginType::MonsterBodyCenter, VfxSpawnType::Default);
    EXPECT_THROW(effect->PlayEffect(Round(0, 1), VfxCastType::Trajectory, VfxSpawnType::Default,
                                    VfxOriginType::MonsterBodyCenter),
                 VfxConfigurationError);
    EXPECT_FALSE(effect->gameObject()->activeSelf());
}

TEST_F(EffectObjectTest, SpawningOnEachEnemyAndOnTheOtherAllies) {
    Stage(3);
    monsters[4]->record.CurrentHealthPoints = 0;  // the opponent's slot 1 is dead
    auto pool =
        CustomObjectPool<VfxBehaviorController>::Create(EffectTemplate("VFX_Hit", 1, 0.4f), parent);
    auto effect = pool->Get();
    EXPECT_FLOAT_EQ(effect->PlayEffect(Round(0, 3), VfxCastType::Spawn, VfxSpawnType::EachEnemy,
                                       VfxOriginType::MonsterBodyCenter),
                    0.4f);
    // The parent also holds the switched-off pool objects, so only active children are counted.
    // Sorting makes the result independent of the order in which objects were made or reused.
    auto active = [&] {
        std::vector<float> xs;
        for (const auto& child : parent->children())
            if (child->activeSelf())
                xs.push_back(child->transform().position().x);
        std::sort(xs.begin(), xs.end());
        return xs;
    };
    EXPECT_EQ(active(), (std::vector<float>{1, 2, 3}))
        << "one object per enemy slot, the dead one too";
    StepSeconds(1.1);
    EXPECT_TRUE(active().empty());
    // One object was taken by the test and playing it brought out two more for the other slots.
    // All three go back to the pool by themselves.
    EXPECT_EQ(pool->CountInactive(), 3u);

    // The caster in slot 1 (Bottom): its slot-0 and slot-2 allies only.
    pool->Get()->PlayEffect(Round(1, 3), VfxCastType::Spawn, VfxSpawnType::NonTargetAllies,
                            VfxOriginType::MonsterBodyCenter);
    // The caster at x = -2 is left out; its allies in slots 0 and 2 stand at -1 and -3.
    EXPECT_EQ(active(), (std::vector<float>{-3, -1}));
    StepSeconds(1.1);

    // No living monster reached (outside the central types): nothing shown, no feedback time.
    for (int i = 3; i < 6; ++i)
        monsters[i]->record.CurrentHealthPoints = 0;
    auto lone = pool->Get();
    // With one enemy dead the effect still covered all three slots, but with all of them dead the
    // call gives 0 and the object stays hidden. The central types are exempt, as the last check
    // shows with the same dead monsters.
    EXPECT_EQ(lone->PlayEffect(Round(0, 3), VfxCastType::Spawn, VfxSpawnType::EachEnemy,
                               VfxOriginType::MonsterBodyCenter),
              0);
    EXPECT_FALSE(lone->gameObject()->activeSelf());
    EXPECT_GT(pool->Get()->PlayEffect(Round(0, 3), VfxCastType::Spawn, VfxSpawnType::CentralEnemy,
                                      VfxOriginType::MonsterBodyCenter),
              0);
}

}  // namespace
}  // namespace gorvane::testing
