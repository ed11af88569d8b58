// The monster object's reactions: what each announces, in which order, which animation it
// asks for, and whether it keeps the given record.
#include <gtest/gtest.h>

#include <functional>

#include "Gameplay/Monsters/Monster.h"
#include "Gameplay/Monsters/MonsterAnimationStateMachine.h"
#include "Gameplay/Monsters/MonsterComponents.h"
#include "tests/Support/TestSubscriptions.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane {
namespace {

// Sets just the id, health and ability points. Level, attributes and match history keep their
// defaults, which matters wherever a test reads MaxHealth.
MonsterDbo Held(const char* id, float health, float points) {
    MonsterDbo dbo;
    dbo.NftId = id;
    dbo.CurrentHealthPoints = health;
    dbo.CurrentAbilityPoints = points;
    return dbo;
}

// Wires a monster to a bare state machine and writes its announcements as text into one list, so a
// comparison covers their order across different events as well as their values. Requested
// animations are read from the machine's pending queue, and whether a record was kept from
// CurrentHealth.
class MonsterReactionsTest : public testing::WorldTest {
protected:
    MonsterReactionsTest() {
        auto object = engine::GameObject::Create("Monster");
        machine = object->AddComponent<MonsterAnimationStateMachine>();
        // Set before the Monster component is added, so its requests land in the queue that the
        // tests read.
        object->AddComponent<MonsterComponents>()->_animationStateMachine = machine;
        monster = object->AddComponent<Monster>();
        monster->Setup({1, 1, 1}, false);
        gorvane::testing::KeepForTest(
            monster->OnMonsterTarget().Add([this] { calls.push_back("target"); }));
        gorvane::testing::KeepForTest(monster->OnHealthChanged().Add(
            [this](float from, float to, float magnitude, bool critical, const FeedbackList& f) {
                // The letter m marks the magnitude and f the number of feedback entries, so a hit
                // from 50 to 20 reads "health 50->20 m-30 crit f2".
                calls.push_back(fmt::format("health {:g}->{:g} m{:g}{} f{}", from, to, magnitude,
                                            critical ? " crit" : "", f.size()));
            }));
        gorvane::testing::KeepForTest(
            monster->OnAbilityPointsChanged().Add([this](float from, float to, float magnitude) {
                calls.push_back(fmt::format("points {:g}->{:g} m{:g}", from, to, magnitude));
            }));
    }

    std::shared_ptr<MonsterAnimationStateMachine> machine;
    std::shared_ptr<Monster> monster;
    std::vector<std::string> calls;
};

TEST_F(MonsterReactionsTest, EachReactionAnnouncesRequestsAndKeepsAsItsTableSays) {
    // Two entries, so that f2 in the expected text shows the list was passed on and not replaced
    // by an empty one.
    const FeedbackList two(2);
    // The requested field lists only the animations added by the reaction, and keeps tells whether
    // the given record replaces the held one.
    struct Case {
        const char* name;
        std::function<void(Monster&)> react;
        std::vector<std::string> calls;
        std::vector<AnimActionType> requested;
        bool keeps;
    };
    // The held record is monster "A" at 50 health and 3 points; "given" is A at 20 and 1,
    // "other" is B at 20 and 1.
    const MonsterDbo given = Held("A", 20, 1);
    const MonsterDbo other = Held("B", 20, 1);
    const MonsterDbo dead = Held("A", 0, 1);
    // Old and new values come from the two records, while the health magnitude is passed through
    // as given, so 50->20 can carry m5. The points magnitude is the difference, 1 - 3 = -2, except
    // in RegenAbilityPoints. In TakeDamage a positive magnitude asks for no animation, and health
    // 0 asks for MonsterDie even when the last argument is false. Another monster's record
    // silences DefenseAbility, but makes ControlAbility announce points as well.
    const std::vector<Case> cases{
        {"attack",
         [&](Monster& m) { m.Attack(given, Genesis::Fire, AnimActionType::CastFront); },
         {"points 3->1 m-2"},
         {AnimActionType::CastFront},
         false},
        {"damage",
         [&](Monster& m) { m.TakeDamage(given, -30, true, two, true); },
         {"target", "health 50->20 m-30 crit f2"},
         {AnimActionType::ReceiveDamage},
         true},
        {"buff keeps alive",
         [&](Monster& m) { m.TakeDamage(given, 5, false, two, true); },
         {"target", "health 50->20 m5 f2"},
         {},
         true},
        {"death without animation",
         [&](Monster& m) { m.TakeDamage(dead, -50, false, two, false); },
         {"target", "health 50->0 m-50 f2"},
         {AnimActionType::MonsterDie},
         true},
        {"defense, own record",
         [&](Monster& m) { m.DefenseAbility(given, 4, false, two); },
         {"health 50->20 m4 f2", "points 3->1 m-2"},
         {},
         true},
        {"defense, another's record",
         [&](Monster& m) { m.DefenseAbility(other, 4, false, two); },
         {},
         {},
         true},
        {"control, own record",
         [&](Monster& m) { m.ControlAbility(given, -4, false, two); },
         {"health 50->20 m-4 f2"},
         {},
         true},
        {"control, another's record",
         [&](Monster& m) { m.ControlAbility(other, -4, false, two); },
         {"health 50->20 m-4 f2", "points 3->1 m-2"},
         {},
         true},
        {"support",
         [&](Monster& m) { m.SupportAbility(given, 4, true, two); },
         {"health 50->20 m4 crit f2", "points 3->1 m-2"},
         {},
         true},
        {"item",
         [&](Monster& m) { m.UseItem(given, 7, two); },
         {"health 50->20 m7 f2", "points 3->1 m-2"},
         {AnimActionType::UseAnItem},
         true},
        {"regen health",
         [&](Monster& m) { m.RegenHealth(given, 7, two); },
         {"health 50->20 m7 f2"},
         {},
         true},
        {"regen points passes the magnitude",
         [&](Monster& m) { m.RegenAbilityPoints(given, 9); },
         {"points 3->1 m9"},
         {},
         true},
        {"win", [&](Monster& m) { m.Win(); }, {}, {AnimActionType::MatchWin}, false},
    };
    for (const auto& c : cases) {
        // Puts the held record back to 50 and 3, since most reactions replace it. The calls are
        // cleared afterwards so that only the reaction's own are compared.
        Await(monster->SetData(Held("A", 50, 3), false, 0, false));
        calls.clear();
        machine->RequestChangeAnimation(AnimActionType::Idle, true);  // dropped: clears nothing
        // The queue is not emptied between cases, so its length is noted here and only what comes
        // after it counts as requested.
        const std::size_t queued = machine->pendingAnimations().size();
        c.react(*monster);
        EXPECT_EQ(calls, c.calls) << c.name;
        std::vector<AnimActionType> requested(
            machine->pendingAnimations().begin() + static_cast<std::ptrdiff_t>(queued),
            machine->pendingAnimations().end());
        EXPECT_EQ(requested, c.requested) << c.name;
        // Works because the given records hold 20 or 0 health, never 50.
        const bool kept = monster->CurrentHealth() != 50;
        EXPECT_EQ(kept, c.keeps) << c.name;
    }
}

TEST_F(MonsterReactionsTest, CallbacksSeeTheOldRecordExceptInAReset) {
    Await(monster->SetData(Held("A", 50, 3), false, 0, false));
    // Starts at a value no record holds, so a callback that never ran cannot pass for one that saw
    // 50.
    float seen = -1;
    gorvane::testing::KeepForTest(monster->OnHealthChanged().Add(
        [&](float, float, float, bool, const FeedbackList&) { seen = monster->CurrentHealth(); }));
    monster->TakeDamage(Held("A", 20, 1), -30, false, {}, true);
    EXPECT_EQ(seen, 50) << "the reaction keeps the record after its callbacks";

    calls.clear();
    MonsterDbo next = Held("A", 80, 4);
    // Level 16 without attributes gives a MaxHealth of 175: 100 plus 5 for each level up to 15.
    next.Level = 16;
    monster->ResetMonster(next);
    EXPECT_EQ(seen, 80) << "a reset keeps the record first";
    // Both announcements use fixed ends and not the old record: health starts from 0, and points
    // go from the new record's 4 down to 0. The single feedback entry is added by the reset
    // itself.
    EXPECT_EQ(calls, (std::vector<std::string>{"health 0->80 m175 f1", "points 4->0 m0"}))
        << "health rises from 0 with MaxHealth as magnitude; points fall to 0";
    EXPECT_TRUE(machine->_isInBattle);
}

TEST_F(MonsterReactionsTest, MaxHealthAndTheRecordViews) {
    MonsterDbo dbo = Held("A", 0, 0);
    dbo.Attributes = json::List<AttributeDbo>::Empty();
    // Only the sixth attribute is 12 and the others are 1, so reading the wrong one as health
    // would change each expected maximum.
    for (int i = 0; i < 6; ++i)
        dbo.Attributes.push_back(AttributeDbo{0, i == 5 ? 12.0f : 1.0f, 0, json::Text("")});
    dbo.TotalWins = 9;
    // The values fit 100 + 5 * 12 + 5 * level with the level capped at 15: level 7 gives 100 + 60
    // + 35 = 195, and 15, 16 and 20 all give 235.
    for (const auto& [level, expected] :
         {std::pair{7u, 195.0f}, {15u, 235.0f}, {16u, 235.0f}, {20u, 235.0f}, {0u, 160.0f}}) {
        dbo.Level = level;
        Await(monster->SetData(dbo, false, 0, false));
        EXPECT_EQ(monster->MaxHealth(), expected) << level;
    }
    EXPECT_FALSE(monster->IsAlive()) << "exactly 0 health";
    // TotalWins was set to 9 on the record, yet it is not used while there is no match history.
    EXPECT_EQ(monster->TotalWins(), 0) << "wins come from the match history only";
    dbo.MatchHistory = MonsterMatchHistory{4, 3, 1};
    // A null list must be readable, unlike the empty list that the loop above filled.
    dbo.Attributes = nullptr;
    Await(monster->SetData(dbo, false, 0, false));
    EXPECT_EQ(monster->TotalWins(), 3);
    EXPECT_EQ(monster->HealthAttribute().BaseValue, 0) << "no attributes read as zero";
    // The level is still 0 from the last pass of the loop, so without attributes just the base of
    // 100 is left.
    EXPECT_EQ(monster->MaxHealth(), 100);
}

}  // namespace
}  // namespace gorvane
