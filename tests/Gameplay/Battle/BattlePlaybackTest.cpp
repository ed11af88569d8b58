// The battle service on doubles, on the virtual clock: the spacing and grouping of outputs, the
// ability reactions ("slam", "reflection", groups), the effect moment, items, new rounds, the end
// of the match and the forced loss.
#include <gtest/gtest.h>

#include "Gameplay/Battle/BattleSystem.h"
#include "tests/Gameplay/Battle/BattleFixture.h"

namespace gorvane {
namespace {

using testing::BattleDoubles;
using testing::Journal;
using testing::kBattleFrame;

// Builds one output of a turn. The defaults describe an uncritical single-target output of
// magnitude 10 without an ability, so each case names only what it is about.
std::shared_ptr<ActionOutputDbo> Output(
    ActionType type, const std::string& source, const std::string& target,
    const std::string& ability = {}, AbilityTargetingType targeting = AbilityTargetingType::Single,
    float magnitude = 10, bool critical = false) {
    auto output = std::make_shared<ActionOutputDbo>();
    output->Type = type;
    output->SourceMonster.NftId = source;
    output->TargetMonster.NftId = target;
    output->Ability.Id = ability;
    output->Ability.TargetingType = targeting;
    output->Magnitude = magnitude;
    output->IsCritical = critical;
    return output;
}

// An empty `genesis` gives a list that is present but has no entries, which is how "ab-bare" is
// made.
AbilityDbo Ability(const std::string& id, AbilityGroups groups, std::vector<Genesis> genesis) {
    AbilityDbo dbo;
    dbo.Id = id;
    dbo.Groups = groups;
    dbo.Genesis = json::List<Genesis>(std::move(genesis));
    return dbo;
}

// The fixture sets up two monsters a side, s1 and s2 against e1 and e2, and drives a real battle
// service through bus events. The doubles journal the reactions with their time, and Play() with
// Relative() turns these into times from the start of a turn.
class BattlePlaybackTest : public testing::WorldTest, public BattleDoubles {
protected:
    // The abilities differ in the points that decide a reaction: the two special ids, one or two
    // genesis entries or none, and a single group or a combination of groups.
    BattlePlaybackTest() {
        RegisterDoubles();
        abilities->Add(Ability("ab-ember", AbilityGroups::Offense, {Genesis::Fire}),
                       AnimActionType::CastFront);
        abilities->Add(Ability("ab-quake", AbilityGroups::Offense, {Genesis::Earth}),
                       AnimActionType::CastTopBot);
        abilities->Add(Ability("slam", AbilityGroups::Offense, {Genesis::Water}),
                       AnimActionType::FrontalImpact);
        abilities->Add(Ability("reflection", AbilityGroups::Offense, {Genesis::Ice}),
                       AnimActionType::Generic);
        abilities->Add(
            Ability("ab-stoneskin", AbilityGroups::Defense, {Genesis::Earth, Genesis::Ice}),
            AnimActionType::Generic);
        abilities->Add(Ability("ab-mending", AbilityGroups::Support, {Genesis::Water}),
                       AnimActionType::Generic);
        abilities->Add(
            Ability("ab-mixed", AbilityGroups::Offense | AbilityGroups::Defense, {Genesis::Fire}),
            AnimActionType::Generic);
        abilities->Add(Ability("ab-bare", AbilityGroups::Control, {}), AnimActionType::Generic);
        battle = BattleSystem::Provide();
        services::RegisterService<IBattleService>(battle);
        const auto sides =
            Await(battle->SetupMonstersAsync(testing::Loading({"s1", "s2"}, {"e1", "e2"})));
        // The set-up call returns the sides, but the service takes them over through this event,
        // as it does after a real load.
        bus().Invoke(SetupBattleLoadingUIEvent{{}, {}, sides});
        // Drops what the set-up may have written, so the tests see only their own reactions.
        journal.clear();
        Step(1, kBattleFrame);
    }
    ~BattlePlaybackTest() override { battle->Dispose(); }

    // Raises one ActionOutput message at a frame boundary; times in the journal are relative to
    // it.
    void Play(std::vector<std::shared_ptr<ActionOutputDbo>> outputs) {
        auto message = std::make_shared<ActionOutputMessage>();
        message->Actions = json::List<std::shared_ptr<ActionOutputDbo>>(std::move(outputs));
        start = testing::NowMs();
        bus().Invoke(ActionOutputMessageReceivedEvent(message));
        // 40 frames of 50 ms are 2 s. Outputs start 250 ms apart, so the fifth begins at 1000 ms
        // and even the longest case is finished before the next one starts.
        Step(40, kBattleFrame);
    }
    // Rewrites the time of each line and keeps the rest: with a start of 5000,
    // "s2.RegenHealth(7)@5250" becomes "s2.RegenHealth(7)@250".
    Journal Relative(const Journal& lines) const {
        Journal out;
        for (const auto& line : lines) {
            const auto at = line.rfind('@');
            out.push_back(line.substr(0, at + 1) +
                          std::to_string(std::stoi(line.substr(at + 1)) - start));
        }
        return out;
    }
    // Finds a monster by id, since the order of spawning is no part of what the tests check; null
    // when there is none.
    std::shared_ptr<testing::JournalMonster> Spawned(const std::string& id) const {
        for (const auto& monster : roster->spawned)
            if (monster->Id() == id)
                return monster;
        return nullptr;
    }

    std::shared_ptr<BattleSystem> battle;
    // Set by Play(); in a test that does not call it, the value stays 0 and relative times equal
    // the clock.
    int start = 0;
};

// An area ability sent as several outputs counts as one step, while other outputs take a step each
// even when nothing can be played for them.
TEST_F(BattlePlaybackTest, OutputsArePlayedInOrderAQuarterSecondApartWithAreaAbilitiesGrouped) {
    const auto area = AbilityTargetingType::AllEnemys;
    struct Case {
        const char* name;
        std::vector<std::shared_ptr<ActionOutputDbo>> outputs;
        Journal expected;
    };
    // In Attack(8,101) the first number follows the genesis and the second the animation. The
    // three area outputs of the first case share step 0, so the regeneration comes at 250 ms and
    // not at 750. In the last case the effect is at 0, the pass at 250, the unknown monster at 500
    // and the points at 750; the final regeneration has its step at 1000 but leaves no line.
    const std::vector<Case> cases{
        {"three outputs of one area ability, then a regeneration",
         {Output(ActionType::Ability, "s1", "e1", "ab-quake", area),
          Output(ActionType::Ability, "s1", "e2", "ab-quake", area),
          Output(ActionType::Ability, "s1", "s2", "ab-quake", area),
          Output(ActionType::HealthRegen, "s2", "s2", {}, AbilityTargetingType::Single, 7)},
         {"s1.Attack(8,101)@0", "s2.RegenHealth(7)@250"}},
        {"a single-target ability twice",
         {Output(ActionType::Ability, "s1", "e1", "ab-ember"),
          Output(ActionType::Ability, "s1", "e1", "ab-ember")},
         {"s1.Attack(1,104)@0", "s1.Attack(1,104)@250"}},
        {"an area group ends where the ability changes",
         {Output(ActionType::Ability, "e1", "s1", "ab-quake", area),
          Output(ActionType::Ability, "e1", "s2", "ab-quake", area),
          Output(ActionType::Ability, "e2", "s1", "ab-ember", area)},
         {"e1.Attack(8,101)@0", "e2.Attack(1,104)@250"}},
        {"effects, points, a pass and unknown monsters keep the spacing",
         {Output(ActionType::AbilityEffect, "e1", "s1", {}, AbilityTargetingType::Single, 4, true),
          Output(ActionType::PassTurn, "s1", "s1"),
          Output(ActionType::Ability, "ghost", "e1", "ab-ember"),
          Output(ActionType::AbilityPointsRegen, "e2", "e2", {}, AbilityTargetingType::Single, 1),
          Output(ActionType::HealthRegen, "ghost", "ghost")},
         {"s1.TakeDamage(4,crit,-)@0", "e2.RegenPoints(1)@750"}},
    };
    for (const auto& c : cases) {
        // The journal grows from case to case on the same service, so it is emptied before each
        // turn.
        journal.clear();
        Play(c.outputs);
        EXPECT_EQ(Relative(journal), c.expected) << c.name;
    }
}

TEST_F(BattlePlaybackTest, AbilityReactionsFollowTheAbilityGroupAndItsId) {
    struct Case {
        const char* ability;
        bool critical;
        Journal expected;
    };
    // Slam has Water in its data but attacks with 0, so its id overrules the genesis. Reflection
    // is sent as critical, yet the target takes 10 with "-" in the critical field and the source
    // does nothing. Stoneskin lists Earth and Ice and attacks with Earth, the same 8 as the quake.
    const std::vector<Case> cases{
        {"slam", false, {"s1.Attack(0,108)@0"}},               // Genesis None
        {"reflection", true, {"e1.TakeDamage(10,-,anim)@0"}},  // only the target, not critical
        {"ab-ember", false, {"s1.Attack(1,104)@0"}},           // first genesis
        {"ab-stoneskin", false, {"s1.Attack(8,103)@0"}},       // first of two
        {"ab-mending", false, {"s1.Attack(2,103)@0"}},
        {"ab-mixed", false, {}},    // a combination: nothing
        {"ab-bare", false, {}},     // no genesis: nothing
        {"ab-unknown", false, {}},  // no ability data
    };
    for (const auto& c : cases) {
        journal.clear();
        // Source, target and magnitude stay the same, so a different reaction can only come from
        // the ability or the critical flag.
        Play({Output(ActionType::Ability, "s1", "e1", c.ability, AbilityTargetingType::Single, 10,
                     c.critical)});
        EXPECT_EQ(Relative(journal), c.expected) << c.ability;
    }
}

// Playing an ability stores its effect, and PlayVfxEvent later plays what is stored. A newer
// ability replaces the older one, and the number in brackets is the size of the area group.
TEST_F(BattlePlaybackTest, TheEffectMomentPlaysTheLastStoredAbilityWithItsGroup) {
    bus().Invoke(PlayVfxEvent{});
    EXPECT_TRUE(vfx->played.empty()) << "nothing stored yet";

    // Without a genesis the ability has neither an animation nor an effect to store.
    Play({Output(ActionType::Ability, "s1", "e1", "ab-bare")});
    bus().Invoke(PlayVfxEvent{});
    EXPECT_TRUE(vfx->played.empty()) << "an ability without genesis stores no effect";

    const auto area = AbilityTargetingType::AllEnemys;
    // This group is stored but not played, because the next ability replaces it before the effect
    // event comes.
    Play({Output(ActionType::Ability, "s1", "e1", "ab-quake", area),
          Output(ActionType::Ability, "s1", "e2", "ab-quake", area)});
    Play({Output(ActionType::Ability, "s2", "e2", "ab-mixed")});  // stored without animation
    bus().Invoke(PlayVfxEvent{});
    // One event plays one effect, so the replaced area ability leaves no trace.
    ASSERT_EQ(vfx->played.size(), 1u);
    // The text is cut at '@' because only the pair and the group size matter; a single target has
    // a group size of 0.
    EXPECT_EQ(vfx->played[0].substr(0, vfx->played[0].find('@')), "s2->e2[0]");

    // After the single ability a group is stored again, which shows that its size is not left over
    // from the turn before.
    Play({Output(ActionType::Ability, "s1", "e1", "ab-quake", area),
          Output(ActionType::Ability, "s1", "e2", "ab-quake", area)});
    bus().Invoke(PlayVfxEvent{});
    ASSERT_EQ(vfx->played.size(), 2u);
    // Two outputs of the area ability give one effect on the first target with a group size of 2.
    EXPECT_EQ(vfx->played[1].substr(0, vfx->played[1].find('@')), "s1->e1[2]");
}

TEST_F(BattlePlaybackTest, ItemsPlayByTypeAndGroupAndOnlyOwnSkinsChangeQuantities) {
    // The side records come from the turn.
    BeginRoundMessage round;
    // Only s1 carries an item slot, so a changed quantity can be read at a known place.
    auto self = testing::Monster("s1");
    ItemSlotDbo slot;
    // The outputs below use the same SlotId value, which lets the service find this slot.
    slot.SlotId = ItemSlotId{};
    slot.Quantity = 3;
    self.Items.push_back(slot);
    round.SelfMonstersDbo = json::List<MonsterDbo>{self, testing::Monster("s2")};
    round.EnemyMonstersDbo = json::List<MonsterDbo>{testing::Monster("e1"), testing::Monster("e2")};
    // Before this event the service holds the records from the set-up; the turn's records bring in
    // the slot with quantity 3.
    bus().Invoke(BeginRoundMessageReceivedEvent(round));

    // Builds an item output of magnitude 5. The quantity is the one left in the slot after use,
    // not the number used.
    const auto item = [](const std::string& source, const std::string& target, ItemType type,
                         AbilityGroups group, std::uint32_t quantity = 0) {
        auto output = Output(ActionType::Item, source, target, {}, AbilityTargetingType::Single, 5);
        output->Item.Id = "item";
        output->Item.Type = type;
        output->Item.Modifier.AbilityGroup = group;
        output->ItemSlot.SlotId = ItemSlotId{};
        output->ItemSlot.Quantity = quantity;
        return output;
    };
    Play({item("e1", "e2", ItemType::Skin, AbilityGroups::Support, 0)});
    EXPECT_EQ(Relative(journal), Journal{"e2.UseItem(5)@0"}) << "an enemy's skin still plays";
    // The enemy's output names the same slot value with a quantity of 0, yet the own slot keeps
    // its 3.
    EXPECT_EQ(battle->BattleMonsters().SelfMonstersDbo->at(0).Items[0].Quantity, 3u);

    journal.clear();
    Play({item("s1", "s1", ItemType::Skin, AbilityGroups::Defense, 1)});
    EXPECT_EQ(Relative(journal), Journal{"s1.Defense(5)@0"});
    // The slot takes over the reported quantity: it goes from 3 to 1, where a subtraction would
    // have left 2.
    EXPECT_EQ(battle->BattleMonsters().SelfMonstersDbo->at(0).Items[0].Quantity, 1u);

    journal.clear();
    // The bundle shows nothing but still takes the first step, so the two items after it play at
    // 250 and 500 ms.
    Play({item("s1", "e1", ItemType::Bundle, AbilityGroups::Offense),
          item("s1", "e1", ItemType::Miscellaneous, AbilityGroups::Offense),
          item("s2", "e1", ItemType::Miscellaneous, AbilityGroups::Control)});
    // An offensive item shows an attack by the user and damage at the target in the same step; a
    // control item shows the same reaction on both monsters.
    EXPECT_EQ(Relative(journal), (Journal{"s1.Attack(0,103)@250", "e1.TakeDamage(5,-,anim)@250",
                                          "s2.Control(5)@500", "e1.Control(5)@500"}))
        << "a bundle plays nothing";
    // This list is not cleared between the turns, so it covers all three: e1 and s1 from the first
    // two, then s1 and s2. The bundle adds no entry.
    EXPECT_EQ(effects->played, (Journal{"Monster-e1", "Monster-s1", "Monster-s1", "Monster-s2"}))
        << "every played item shows its effect on the user";
}

TEST_F(BattlePlaybackTest, NewRoundsResetMonstersByIdAndTheEndKeepsTheResults) {
    NewRoundMessage round;
    round.IsWinner = true;
    // The own monsters are listed in reverse order with different health, so matching by position
    // would swap 80 and 90.
    round.SelfMonsters =
        json::List<MonsterDbo>{testing::Monster("s2", 80), testing::Monster("s1", 90)};
    // Only one of the two enemies is in the list, to see what becomes of the other.
    round.EnemyMonsters = json::List<MonsterDbo>{testing::Monster("e1", 70)};
    bus().Invoke(NewRoundMessageReceivedEvent(round));
    Step(1, kBattleFrame);
    EXPECT_EQ(Spawned("s1")->record.CurrentHealthPoints, 90) << "matched by id, not position";
    EXPECT_EQ(Spawned("s2")->record.CurrentHealthPoints, 80);
    EXPECT_EQ(Spawned("e1")->record.CurrentHealthPoints, 70);
    EXPECT_EQ(Spawned("e2")->record.CurrentHealthPoints, 100) << "a shorter list leaves the rest";

    round.IsWinner = false;
    // The second round repeats the records and changes only the winner, so the two results can be
    // told apart.
    bus().Invoke(NewRoundMessageReceivedEvent(round));

    // The missions have to be in place before the end message, since they are expected in the
    // battle's own data afterwards.
    userDatabase->missions = std::vector<MissionDbo>(1);
    userDatabase->missions->at(0).Id = "m-1";
    EndMatchMessage end;
    end.IsWinner = true;
    end.lootpotWon = 1000;
    end.lootpotLost = 25;
    // The two values also choose the monster: 30 is below 40 and goes to s1, 45 goes to s2.
    for (float exp : {30.0f, 45.0f}) {
        auto result = std::make_shared<MonsterResultAfterBattle>();
        result->ExpEarned = exp;
        result->Monster = testing::Monster(exp < 40 ? "s1" : "s2");
        end.Monsters.push_back(result);
    }
    // Leaves only the reactions to the end of the match for the comparison of the wins below.
    journal.clear();
    bus().Invoke(EndMatchMessageReceivedEvent(end));
    Step(1, kBattleFrame);

    const auto& results = battle->RoundResults();
    // Two rounds and the end give three results; the indices below are read only if that holds.
    ASSERT_EQ(results.size(), 3u);
    // The end of the match is numbered on from the rounds, so it gets index 2.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(results[i].RoundIndex(), i);
    EXPECT_TRUE(results[0].IsWinner());
    EXPECT_FALSE(results[1].IsWinner());
    EXPECT_TRUE(results[0].ExpEarns().empty()) << "rounds carry no experience";
    EXPECT_EQ(results[2].ExpEarns(), (std::vector<float>{30, 45}));
    EXPECT_EQ(results[2].LootpotWon(), 1000);
    EXPECT_EQ(results[2].LootpotLost(), 25);
    EXPECT_EQ(battle->IsWinner(), std::optional<bool>(true));
    EXPECT_EQ(battle->expEarned(), (std::vector<float>{30, 45}));
    EXPECT_EQ(battle->LootpotWon(), 1000);
    ASSERT_EQ(battle->postBattleMissionData().size(), 1u);
    EXPECT_EQ(battle->postBattleMissionData()[0].Id, "m-1");
    ASSERT_EQ(battle->UpdatedMonsters().size(), 2u);
    // The updated records follow the order of the results in the message, so the second is s2.
    EXPECT_EQ(battle->UpdatedMonsters()[1].NftId, "s2");
    // The times are cut off because only who plays the win matters; an enemy's win would appear
    // here as an extra line.
    Journal wins;
    for (const auto& line : journal)
        wins.push_back(line.substr(0, line.find('@')));
    EXPECT_EQ(wins, (Journal{"s1.Win", "s2.Win"})) << "the winning side plays its win";
}

// This event carries no results, so the service fills in a loss by itself and ends the match with
// it.
TEST_F(BattlePlaybackTest, AForcedEndIsALossAndTheEnemyWins) {
    bus().Invoke(ForceEndMatchEvent{});
    Step(1, kBattleFrame);
    EXPECT_EQ(battle->IsWinner(), std::optional<bool>(false));
    // The experience has three zeros although each side has two monsters here, so its length does
    // not follow the team.
    EXPECT_EQ(battle->expEarned(), (std::vector<float>{0, 0, 0}));
    ASSERT_EQ(battle->RoundResults().size(), 1u);
    EXPECT_FALSE(battle->RoundResults()[0].IsWinner());
    // Only the number of lines is used: one win for each of the two enemies and nothing for the
    // own side.
    EXPECT_EQ(Relative(journal).size(), 2u);
    EXPECT_EQ(journal[0].substr(0, journal[0].find('@')), "e1.Win");
}

TEST_F(BattlePlaybackTest, RecordsThatArriveWithoutTheBattleServicesAreIgnored) {
    // Taken away before the second service is provided, so that one starts without it, while the
    // fixture's service was set up earlier.
    services::ClearServiceIfMine<IMonsterRosterData>(userDatabase.get());
    auto bare = BattleSystem::Provide();
    NewRoundMessage round;
    round.SelfMonsters = json::List<MonsterDbo>{testing::Monster("s1", 1)};
    // Both battle services hear this round; the assertion concerns the bare one, which must skip
    // it without adding a result.
    bus().Invoke(NewRoundMessageReceivedEvent(round));
    EXPECT_TRUE(bare->RoundResults().empty());
    EXPECT_TRUE(logs.Contains("a new round arrived before the battle's services"));

    // A loading hand-over without a side keeps the sides the service has.
    bus().Invoke(SetupBattleLoadingUIEvent{{}, {}, {}});
    EXPECT_TRUE(logs.Contains("Error: Is missing SelfMonsters [true] EnemyMonsters [true]"));
    EXPECT_EQ(battle->BattleMonsters().SelfMonsters->size(), 2u);
    // The fixture's destructor disposes only its own service, so this local one is ended here.
    bare->Dispose();
}

}  // namespace
}  // namespace gorvane
