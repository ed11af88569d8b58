// The spawn-type table, slot numbers, the pools, the monster records and the round ability's
// position lookups.
#include <gtest/gtest.h>

#include "Gameplay/VFX/ObjectPools.h"
#include "Gameplay/VFX/RoundAbility.h"
#include "tests/Gameplay/Effects/EffectsTestSupport.h"

namespace gorvane::testing {
namespace {

using S = VfxSpawnType;
using I = IndexSpawned;

// Checks how a spawn type becomes a side and a slot mask, the pair by which positions are later
// looked up.
TEST(SpawnTypeTable, SidesAndMasks) {
    struct Case {
        S type;
        I source, target;
        SpawnSelection expected;
    };
    // Source and target sit in different slots so that a mix-up would show. `NonTargetAllies`
    // drops the source's slot, leaving Middle and Top, while `NonTargetEnemies` drops the
    // target's, leaving Middle and Bottom. `Self` and `Target` carry the `Default` mask, as they
    // mean one particular monster and not a set of slots.
    const Case cases[] = {
        {S::Self, I::Bottom, I::Top, {true, I::Default}},
        {S::Target, I::Bottom, I::Top, {false, I::Default}},
        {S::EachAlly, I::Bottom, I::Top, {true, I::All}},
        {S::EachEnemy, I::Bottom, I::Top, {false, I::All}},
        {S::CentralEnemy, I::Bottom, I::Top, {false, I::Middle}},
        {S::CentralAlly, I::Bottom, I::Top, {true, I::Middle}},
        {S::NonTargetAllies, I::Bottom, I::Top, {true, I::Middle | I::Top}},
        {S::NonTargetEnemies, I::Bottom, I::Top, {false, I::Middle | I::Bottom}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VfxCoreData::GetIndexBySpawnType(c.type, c.source, c.target), c.expected)
            << json::EnumName(c.type);
    EXPECT_THROW(VfxCoreData::GetIndexBySpawnType(S::Default, I::Middle, I::Middle),
                 VfxConfigurationError);
    // A value outside the enumeration, as bad data could produce, is refused in the same way as
    // `Default`.
    EXPECT_THROW(VfxCoreData::GetIndexBySpawnType(static_cast<S>(42), I::Middle, I::Middle),
                 VfxConfigurationError);
    EXPECT_FALSE(VfxCoreData::GetSpawnAlly(S::EachEnemy));

    EXPECT_EQ(VfxCoreData::GetIntByIndexSpawned(I::Middle), 0);
    EXPECT_EQ(VfxCoreData::GetIntByIndexSpawned(I::Bottom), 1);
    EXPECT_EQ(VfxCoreData::GetIntByIndexSpawned(I::Top), 2);
    // Only a single slot has a number. A combined mask and `Default` both give -1, so the result
    // has to be checked before it is used as an index.
    EXPECT_EQ(VfxCoreData::GetIntByIndexSpawned(I::All), -1);
    EXPECT_EQ(VfxCoreData::GetIntByIndexSpawned(I::Default), -1);
}

class EffectRecordsTest : public WorldTest {};

TEST_F(EffectRecordsTest, PoolsAreFiledByTemplateNameAndRefuseADoubleRelease) {
    auto parent = engine::GameObject::Create("Pools");
    MultipleObjectsPool<VfxBehaviorController> pools(parent);
    // The two templates share a name but live for 1 and 2 seconds, which makes it visible below
    // which of them an object was made from.
    const auto first = EffectTemplate("VFX_Same", 1, 0);
    const auto second = EffectTemplate("VFX_Same", 2, 0);
    pools.Init(first);
    pools.Init(second);
    ASSERT_EQ(pools.PoolCount(), 1u);
    auto pool = pools.Find("VFX_Same");
    // One inactive instance is made in advance, under the parent.
    EXPECT_EQ(pool->CountCreated(), 1u);
    EXPECT_EQ(pool->CountInactive(), 1u);
    ASSERT_EQ(parent->children().size(), 1u);
    EXPECT_FALSE(parent->children()[0]->activeSelf());

    auto taken = pools.Get(second);
    EXPECT_FLOAT_EQ(taken->DestroyTime(), 1) << "the second template shares the first one's pool";
    EXPECT_EQ(pool->CountCreated(), 1u);
    EXPECT_TRUE(pools.Release(taken));
    // Accepting the second release would list the object twice as free, and two later takers would
    // be handed the same one.
    EXPECT_FALSE(pools.Release(taken)) << "releasing twice is refused";
    EXPECT_TRUE(logs.Contains("released twice"));
    EXPECT_EQ(pool->CountInactive(), 1u);

    pools.ReleaseAll();
    EXPECT_EQ(pools.PoolCount(), 0u);
    // `ReleaseAll` destroys objects instead of keeping them for reuse. The pointer held here
    // remains valid, but the game object behind it is gone.
    EXPECT_TRUE(taken->gameObject()->IsDestroyed());
    // A pool is made on demand again.
    auto fresh = pools.Get(first);
    EXPECT_NE(fresh, taken);
    EXPECT_EQ(pools.PoolCount(), 1u);
}

TEST_F(EffectRecordsTest, OriginsKeepTheFirstPositionAndFollowAMirroredMonster) {
    auto monster = std::make_shared<StageMonster>("m1", engine::Vector3{2, 0, 0});
    MonsterAbility record(monster, I::Middle, false);
    record.SetOriginPositions({{VfxOriginType::MonsterBodyCenter, {1, 0.5f, 0}}});
    // The monster's position plus the offset: (2, 0, 0) + (1, 0.5, 0) = (3, 0.5, 0).
    EXPECT_EQ(record.GetOriginPosition(VfxOriginType::MonsterBodyCenter),
              (engine::Vector3{3, 0.5f, 0}));
    record.SetOriginPositions({{VfxOriginType::MonsterBodyCenter, {9, 9, 0}}});
    EXPECT_EQ(record.GetOriginPosition(VfxOriginType::MonsterBodyCenter),
              (engine::Vector3{3, 0.5f, 0}))
        << "an origin set twice keeps the first world position";
    // Types without an entry, and ScreenCenter, fall back to the position at record time.
    record.SetOriginPositions({{VfxOriginType::ScreenCenter, {5, 5, 5}}});
    EXPECT_EQ(record.GetOriginPosition(VfxOriginType::ScreenCenter), (engine::Vector3{2, 0, 0}));

    auto mirrored = std::make_shared<StageMonster>("m2", engine::Vector3{4, 0, 0});
    // Set before the origins are recorded, because a recorded world position is not worked out
    // again. The offset is scaled first: x is 4 + 1 * -2 = 2 and y is 0 + 1 * 2 = 2, so a front
    // origin moves to the other side of a mirrored monster.
    mirrored->object->transform().localScale = {-2, 2, 1};
    MonsterAbility flipped(mirrored, I::Middle, false);
    flipped.SetOriginPositions({{VfxOriginType::MonsterFrontBodyCenter, {1, 1, 0}}});
    EXPECT_EQ(flipped.GetOriginPosition(VfxOriginType::MonsterFrontBodyCenter),
              (engine::Vector3{2, 2, 0}));
}

TEST_F(EffectRecordsTest, APendingHitIsAppliedByGroupOnceAndCleared) {
    struct Case {
        AbilityGroups groups;
        const char* reaction;  // none: no reaction
    };
    // The group has to match exactly one of the four that have a reaction. A combination such as
    // Offense with Support is not split into its parts and gives no reaction, just like None and
    // All.
    const Case cases[] = {
        {AbilityGroups::Offense, "TakeDamage"},
        {AbilityGroups::Defense, "Defense"},
        {AbilityGroups::Control, "Control"},
        {AbilityGroups::Support, "Support"},
        {AbilityGroups::None, nullptr},
        {AbilityGroups::All, nullptr},
        {AbilityGroups::Offense | AbilityGroups::Support, nullptr},
    };
    for (const auto& c : cases) {
        auto monster = std::make_shared<StageMonster>("m", engine::Vector3{});
        MonsterAbility record(monster, I::Middle, true);
        MonsterDbo after;
        after.CurrentHealthPoints = 60;
        // Stores the hit without showing it: the state after the hit, a magnitude of 40, the
        // critical flag and one feedback entry. The monster only changes when `MonsterFeedback` is
        // called.
        record.SetDamage(after, 40, true, {DamageFeedbackInfosDbo{}});
        ASSERT_TRUE(record.CanTakeDamage());
        record.MonsterFeedback(c.groups);
        if (c.reaction) {
            ASSERT_EQ(monster->reactions.size(), 1u) << c.reaction;
            EXPECT_EQ(monster->reactions[0], c.reaction);
            // The reaction also hands over the stored state, so the monster's health becomes the
            // 60 set in `after`.
            EXPECT_EQ(monster->record.CurrentHealthPoints, 60);
        } else {
            EXPECT_TRUE(monster->reactions.empty());
        }
        // The hit is cleared in all cases, even where no reaction was played, so it cannot be
        // applied later by another call.
        EXPECT_FALSE(record.CanTakeDamage());
        EXPECT_EQ(record.Magnitude(), 0);
        EXPECT_FALSE(record.IsCritical());
        EXPECT_TRUE(record.MyDamageFeedbackInfosDbos().empty());
    }
}

TEST_F(EffectRecordsTest, SpawnPositionsPickTheFirstRecordOfTheSideWithinTheMask) {
    auto all = std::make_shared<MonsterAbilityMap>();
    std::vector<std::shared_ptr<MonsterAbility>> records;
    // Indexes 0 to 2 are the player's side and 3 to 5 the opponent's, each in the slot order
    // Middle, Bottom, Top.
    const float xs[] = {-1, -2, -3, 1, 2, 3};
    for (int i = 0; i < 6; ++i) {
        auto monster =
            std::make_shared<StageMonster>("m" + std::to_string(i), engine::Vector3{xs[i], 0, 0});
        auto record =
            std::make_shared<MonsterAbility>(monster, static_cast<I>(1 << (i % 3)), i < 3);
        all->Set(record->Id(), record);
        records.push_back(record);
    }
    // The caster is the player's Bottom monster at x = -2 and the target the opponent's Top
    // monster at x = 3. The expected values below follow from these two.
    RoundAbility round(all, all, records[1], records[5], Description({}),
                       {{VfxOriginType::ScreenCenter, {0, 4, 0}}}, AbilityGroups::Offense);
    const auto feet = VfxOriginType::DefaultOrMonsterFeet;
    EXPECT_EQ(round.GetOriginPosition(feet, S::Self).x, -2);
    EXPECT_EQ(round.GetOriginPosition(feet, S::Target).x, 3);
    EXPECT_EQ(round.GetOriginPosition(feet, S::CentralEnemy).x, 1);
    // The mask leaves Middle at -1 and Top at -3, and the first match in record order wins, giving
    // -1.
    EXPECT_EQ(round.GetOriginPosition(feet, S::NonTargetAllies).x, -1);
    EXPECT_EQ(round.GetOriginPosition(feet, S::NonTargetEnemies).x, 1);
    // The screen centre comes from the round's own origins and needs no monster, so `Default` is
    // accepted here. The same type with a monster origin throws, as the next check shows.
    EXPECT_EQ(round.GetOriginPosition(VfxOriginType::ScreenCenter, S::Default),
              (engine::Vector3{0, 4, 0}));
    EXPECT_THROW(round.GetOriginPosition(feet, S::Default), VfxConfigurationError);
    // The other side of an opponent's cast is the player's.
    EXPECT_EQ(round.GetSpawnPosition(false, false, I::Top, feet).x, -3);
    // The `Default` mask on the caster's own side means the caster itself, at x = -2.
    EXPECT_EQ(round.GetSpawnPosition(true, true, I::Default, feet).x, -2);
    RoundAbility empty(all, std::make_shared<MonsterAbilityMap>(), records[1], records[5], nullptr,
                       {}, AbilityGroups::Offense);
    // The first map still holds opponents, but the search for the other side finds nothing in the
    // empty second map. The result is the zero vector and not an error, so a caller cannot tell it
    // from a real position at the origin.
    EXPECT_EQ(empty.GetSpawnPosition(true, false, I::All, feet), (engine::Vector3{}));
    EXPECT_FALSE(empty.HasData());
}

}  // namespace
}  // namespace gorvane::testing
