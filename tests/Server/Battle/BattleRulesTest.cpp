// The embedded world's battle rules: turn order, ability costs and reach, rounds and the match,
// the automatic pass, the computer's choice and the same battle from the same seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "Platform/Json/Json.h"
#include "Server/Battle/BattleRules.h"

namespace gorvane::battle {
namespace {

// Builds a catalogue entry from what the tests vary: cost, power, targeting and groups. Accuracy
// is fixed at 100 because later tests assert on the result of a single use. The defaults describe
// an attack on one enemy, so a support ability must pass both its targeting and its group.
AbilityDbo Ability(const std::string& id, std::uint32_t cost, std::uint32_t power,
                   AbilityTargetingType targeting = AbilityTargetingType::Single,
                   AbilityGroups groups = AbilityGroups::Offense) {
    AbilityDbo ability;
    ability.Id = id;
    ability.Cost = cost;
    ability.Power = power;
    ability.Accuracy = 100;
    ability.TargetingType = targeting;
    ability.Groups = groups;
    ability.Genesis = json::List<Genesis>{Genesis::Fire};
    return ability;
}

// One id serves as both NftId and Nickname, and it is the name by which inputs and Find address
// the fighter. Only speed and health vary between monsters, so a test can set who acts first and
// how much a fighter can take, while the other attributes stay equal.
MonsterDbo Monster(const std::string& id, float speed, float health,
                   std::vector<std::string> abilities = {"jab"}) {
    MonsterDbo monster;
    monster.NftId = id;
    monster.Nickname = id;
    std::vector<AttributeDbo> attributes;
    const char* names[] = {"speed", "power", "dexterity", "focus", "strength", "health"};
    // Paired with `names` by index, so both arrays and the loop's 6 must change together. Each
    // value is written to all three numbers of its attribute.
    const float values[] = {speed, 10, 10, 0, 10, health};
    for (int i = 0; i < 6; ++i)
        attributes.push_back(AttributeDbo{values[i], values[i], values[i], json::Text(names[i])});
    monster.Attributes = json::List<AttributeDbo>(attributes);
    // Begins as an explicit empty list, so a monster built without abilities carries a list with
    // no slots.
    monster.Abilities = json::List<AbilitySlotDbo>::Empty();
    for (const auto& ability : abilities)
        monster.Abilities.push_back(AbilitySlotDbo{1, false, json::Text(ability)});
    return monster;
}

// The three abilities cover the cases the rules tell apart: jab is cheap and hits one enemy, blast
// costs 4, more than the 2 points a fighter has on its first turn, and mend is support with power
// 0. Each key repeats the ability's id. The map is returned by value, so a test may change its own
// copy.
std::map<std::string, AbilityDbo> Catalogue() {
    return {{"jab", Ability("jab", 1, 10)},
            {"blast", Ability("blast", 4, 30, AbilityTargetingType::AllEnemys)},
            {"mend", Ability("mend", 1, 0, AbilityTargetingType::OneAlly, AbilityGroups::Support)}};
}

// Builds an ability input without checking it, so the tests can also describe moves the rules must
// refuse. No targets gives an empty list.
ActionInputDbo Use(const std::string& source, const std::string& ability,
                   std::vector<std::string> targets) {
    ActionInputDbo input;
    input.Type = ActionType::Ability;
    input.SourceMonsterId = source;
    input.SourceId = ability;
    input.TargetMonsterIds = json::List<json::Text>::Empty();
    for (const auto& target : targets)
        input.TargetMonsterIds.push_back(json::Text(target));
    return input;
}

// The speeds 30, 15 and 5 all differ, so the order does not hang on the seed. The slow monster is
// listed before the fast one in its team, so the order of the list cannot pass for the order of
// turns.
TEST(BattleRulesTest, FasterMonstersActFirstAndEveryLivingMonsterActsOncePerCycle) {
    Battle battle({std::vector{Monster("a-slow", 5, 20), Monster("a-fast", 30, 20)},
                   std::vector{Monster("b-mid", 15, 20)}},
                  Catalogue(), {}, 7);
    // The order runs across both teams by speed alone; the sides need not alternate.
    EXPECT_EQ(battle.ActionOrder(), (std::vector<std::string>{"a-fast", "b-mid", "a-slow"}));
    // The client's formula: the health attribute times 5 and the level share (100 at level 0).
    EXPECT_EQ(battle.Acting().MaxHealth, 20 * 5 + 100) << "health comes from the attribute";
    // These two passes use up the turns of a-fast and b-mid, which leaves a-slow as the last of
    // the cycle.
    battle.Pass();
    battle.Pass();
    EXPECT_EQ(battle.Acting().Id, "a-slow");
    battle.Pass();
    EXPECT_EQ(battle.Acting().Id, "a-fast") << "a new cycle starts with the fastest again";
    EXPECT_EQ(battle.Timeline().Spots.size(), 3u);
}

// Act gives an empty result for an input it refuses and leaves the battle as it was. The test
// relies on that: it tries every bad input on one battle, then plays a good one from the same
// state.
TEST(BattleRulesTest, AnInputIsRefusedUnlessTheActingSideCanPayForAReachableEquippedAbility) {
    Battle battle({std::vector{Monster("a", 30, 20, {"jab", "blast"})},
                   std::vector{Monster("b", 10, 20, {"jab", "mend"})}},
                  Catalogue(), {}, 7);
    struct Case {
        const char* what;
        int side;
        ActionInputDbo input;
    };
    // Monster a of side 0 is to act with 2 points. Its blast is equipped, so that case is about
    // the price of 4, while mend is affordable at 1 but belongs only to b.
    const Case refused[] = {
        {"the other side's turn", 1, Use("b", "jab", {"a"})},
        {"another monster", 0, Use("b", "jab", {"a"})},
        {"not equipped", 0, Use("a", "mend", {"a"})},
        {"too dear (2 points, costs 4)", 0, Use("a", "blast", {})},
        {"an ally as the single target", 0, Use("a", "jab", {"a"})},
        {"no target", 0, Use("a", "jab", {})},
        {"an unknown ability", 0, Use("a", "kick", {"b"})},
    };
    for (const auto& c : refused)
        EXPECT_FALSE(battle.Act(c.side, c.input)) << c.what;
    // Acting() must still be a here. Had one of the inputs been accepted, the turn would have
    // moved on and the cases after it would have been refused for another reason.
    EXPECT_EQ(battle.Acting().AbilityPoints, 2) << "nothing was paid";

    auto result = battle.Act(0, Use("a", "jab", {"b"}));
    ASSERT_TRUE(result);
    ASSERT_EQ(result->Outputs.size(), 2u) << "the hit and the point the turn gives back";
    EXPECT_EQ(result->Outputs[0].Type, ActionType::Ability);
    EXPECT_GT(result->Outputs[0].Magnitude, 0);
    // The target in the output is its state after the hit. Monster b starts with 20 * 5 + 100 =
    // 200 points, so a hit of 12, for example, must report 188.
    EXPECT_EQ(result->Outputs[0].TargetMonster.CurrentHealthPoints,
              battle.Find("b")->MaxHealth - result->Outputs[0].Magnitude);
    // The point comes back at the end of the same turn, so its output follows the hit in the same
    // result.
    EXPECT_EQ(result->Outputs[1].Type, ActionType::AbilityPointsRegen);
    EXPECT_EQ(battle.Find("a")->AbilityPoints, 2) << "2 - 1 + 1";
}

// Two won rounds decide this match, so the first win must end the round without ending the match.
TEST(BattleRulesTest, TheLastMonsterStandingWinsTheRoundAndEnoughRoundsWinTheMatch) {
    BattleSettings settings;
    settings.RoundsToWin = 2;
    // One hit of the strong side knocks the weak one out.
    auto catalogue = Catalogue();
    // Health 1 still gives b 1 * 5 + 100 = 105 points, which is why the power has to be raised
    // this far. Both fighters have the stronger jab, but a is faster and strikes first.
    catalogue["jab"].Power = 500;
    Battle battle({std::vector{Monster("a", 30, 20)}, std::vector{Monster("b", 10, 1)}}, catalogue,
                  {}, 7, settings);
    auto first = battle.Act(0, Use("a", "jab", {"b"}));
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->RoundOver);
    EXPECT_EQ(first->RoundWinner, 0);
    EXPECT_FALSE(first->MatchOver);
    EXPECT_FALSE(battle.Act(0, Use("a", "jab", {"b"}))) << "nothing is played between rounds";

    // Has to be called between rounds, as Act refuses every input until then. It restores health
    // and begins the order again, so a is once more the first to act.
    battle.StartNextRound();
    EXPECT_EQ(battle.Round(), 2);
    EXPECT_EQ(battle.Find("b")->Health, battle.Find("b")->MaxHealth) << "whole again";
    auto second = battle.Act(0, Use("a", "jab", {"b"}));
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->MatchOver);
    EXPECT_EQ(second->MatchWinner, 0);
    EXPECT_EQ(battle.RoundsWon(0), 2);
    // The list grows over the whole match and is not reset by a new round: a never falls, so the
    // two entries are b's knockouts in rounds one and two.
    EXPECT_EQ(battle.KnockedOut(0).size(), 2u);
}

// A limit of three turns is used up by a's hit, b's pass and a's pass. Nobody is knocked out, so
// only the comparison of health can name a winner.
TEST(BattleRulesTest, APassedTurnStillGivesAPointBackAndARoundThatRunsTooLongIsDecidedByHealth) {
    BattleSettings settings;
    settings.MaxTurnsPerRound = 3;
    Battle battle({std::vector{Monster("a", 30, 20)}, std::vector{Monster("b", 10, 20)}},
                  Catalogue(), {}, 7, settings);
    auto hit = battle.Act(0, Use("a", "jab", {"b"}));
    ASSERT_TRUE(hit);
    const TurnResult pass = battle.Pass();  // b's turn runs out
    // A pass reports its outputs in the same order as an ability does: first what the turn did,
    // then the point given back.
    ASSERT_EQ(pass.Outputs.size(), 2u);
    EXPECT_EQ(pass.Outputs[0].Type, ActionType::PassTurn);
    EXPECT_EQ(pass.Outputs[0].SourceMonster.NftId, "b");
    EXPECT_EQ(pass.Outputs[1].Type, ActionType::AbilityPointsRegen);
    EXPECT_FALSE(pass.RoundOver);
    // The third turn reaches the limit. Monster a still has all its 200 points and b has lost the
    // damage of the one hit, so side 0 takes the round.
    const TurnResult last = battle.Pass();
    EXPECT_TRUE(last.RoundOver) << "the turn limit was reached";
    EXPECT_EQ(last.RoundWinner, 0) << "a has more of its health left";
}

TEST(BattleRulesTest, TheComputerHealsAnAllyInNeedElseHitsTheWeakestEnemyItCanReach) {
    auto catalogue = Catalogue();
    // Speed 30 puts b first, so the computer's choice can be asked for without playing a turn.
    // Here b is unhurt, so it has no reason to mend and must attack.
    Battle battle({std::vector{Monster("a", 5, 20), Monster("a2", 4, 20)},
                   std::vector{Monster("b", 30, 20, {"jab", "mend"})}},
                  catalogue, {}, 7);
    ASSERT_EQ(battle.ActingSide(), 1);
    ActionInputDbo attack = battle.ChooseNpcAction();
    EXPECT_EQ(attack.Type, ActionType::Ability);
    EXPECT_EQ(attack.SourceId, "jab");
    ASSERT_EQ(attack.TargetMonsterIds.size(), 1u);
    // The choice is an ordinary input and goes through the same checks as a player's, so this also
    // shows that it was a legal move.
    EXPECT_TRUE(battle.Act(1, attack));

    // With b under 40 % of its health, it mends itself.
    catalogue["jab"].Power = 1;
    Battle hurt(
        {std::vector{Monster("a", 5, 20)}, std::vector{Monster("b", 30, 20, {"jab", "mend"})}},
        catalogue, {}, 7);
    // Find gives a read-only fighter; the cast sets its health directly instead of playing hits
    // until it is low. With 10 of 200 points b is at 5 %, well under the threshold.
    auto& b = const_cast<Fighter&>(*hurt.Find("b"));
    b.Health = 10;
    ActionInputDbo heal = hurt.ChooseNpcAction();
    EXPECT_EQ(heal.SourceId, "mend");
    auto healed = hurt.Act(1, heal);
    ASSERT_TRUE(healed);
    // As b is alone on its side, the heal can only have gone to b itself. Mend has power 0 in the
    // catalogue, so the test asks only for more than 10 points and not for an exact amount.
    EXPECT_GT(hurt.Find("b")->Health, 10);

    // Nothing it can pay for: it passes.
    BattleSettings broke;
    // With no points even jab, at a cost of 1, is out of reach, and the choice must be a pass
    // instead of an input that Act would refuse.
    broke.StartAbilityPoints = 0;
    Battle poor({std::vector{Monster("a", 5, 20)}, std::vector{Monster("b", 30, 20)}}, catalogue,
                {}, 7, broke);
    EXPECT_EQ(poor.ChooseNpcAction().Type, ActionType::PassTurn);
}

// Plays a whole battle by the computer's choices and writes down every output, so that two battles
// can be compared as text.
TEST(BattleRulesTest, TheSameSeedAndInputsGiveTheSameBattleAndAnotherSeedMayNot) {
    auto play = [](std::uint64_t seed) {
        // All four speeds are equal, which leaves the order of turns to the seed as well as the
        // damage.
        Battle battle({std::vector{Monster("a", 12, 20, {"jab", "blast"}), Monster("a2", 12, 20)},
                       std::vector{Monster("b", 12, 20, {"jab", "blast"}), Monster("b2", 12, 20)}},
                      Catalogue(), {}, seed);
        std::string transcript;
        // The bound of 200 turns keeps the test from running on when neither side wins; the winner
        // is written down either way.
        while (!battle.MatchOver() && battle.Turn() < 200) {
            const int side = battle.ActingSide();
            auto result = battle.Act(side, battle.ChooseNpcAction());
            // The lambda returns a string, and a fatal assertion needs a void function, so a
            // refusal is reported as text that the check below looks for.
            if (!result)
                return std::string("refused: the computer's choice must always be playable");
            for (const auto& output : result->Outputs)
                transcript += json::ToJson(output) + "\n";
        }
        return transcript + std::to_string(battle.MatchWinner());
    };
    const std::string first = play(42);
    // Must come before the comparison: two battles refused in the same way would give equal texts
    // and pass it.
    EXPECT_EQ(first.find("refused"), std::string::npos);
    EXPECT_EQ(first, play(42));
    EXPECT_NE(first, play(43)) << "crits, variance and equal speeds follow the seed";
}

TEST(BattleRulesTest, ASideWithoutMonstersOrAMonsterTwiceIsRefused) {
    // Each side needs at least one monster, otherwise there would be nobody to act or to win
    // against.
    EXPECT_THROW(Battle({std::vector<MonsterDbo>{}, std::vector{Monster("b", 1, 1)}}, {}, {}, 1),
                 std::invalid_argument);
    // Ids must be unique over both teams and not just within one, because Find and the targets
    // name a monster without its side.
    EXPECT_THROW(
        Battle({std::vector{Monster("a", 1, 1)}, std::vector{Monster("a", 1, 1)}}, {}, {}, 1),
        std::invalid_argument);
    // The constructor that takes shared catalogues refuses a null pointer at once, instead of
    // failing later in the first lookup of an ability.
    EXPECT_THROW(Battle({std::vector{Monster("a", 1, 1)}, std::vector{Monster("b", 1, 1)}},
                        std::shared_ptr<const BattleCatalogues>(), 1),
                 std::invalid_argument);
}

// A world's battles read one copy of its catalogues: a battle holds them, it does not copy them.
TEST(BattleRulesTest, BattlesShareOneCopyOfTheCatalogues) {
    const auto catalogues = std::make_shared<const BattleCatalogues>(BattleCatalogues{Catalogue()});
    const std::array<std::vector<MonsterDbo>, 2> teams{std::vector{Monster("a", 30, 20)},
                                                       std::vector{Monster("b", 10, 20)}};
    Battle first(teams, catalogues, 7);
    Battle second(teams, catalogues, 8);
    // One reference is held here and one by each battle. Battles that copied the catalogues would
    // leave the count at 1.
    EXPECT_EQ(catalogues.use_count(), 3);
    // Both battles resolve jab through the shared catalogues. The teams are const and each battle
    // changes fighters of its own, so a hit in the first leaves the second untouched.
    for (Battle* battle : {&first, &second}) {
        const auto result = battle->Act(0, Use("a", "jab", {"b"}));
        ASSERT_TRUE(result.has_value());
        EXPECT_LT(battle->Find("b")->Health, battle->Find("b")->MaxHealth);
    }
}

// The sample world's monsters can all fight: each has an equipped ability that deals damage
// and that it can pay for on its first turn.
TEST(BattleRulesTest, EverySampleMonsterCanHurtAnEnemyOnItsFirstTurn) {
    const std::filesystem::path world =
        std::filesystem::path(GORVANE_SOURCE_DIR) / "data/ServerWorld/Default";
    // Takes a path relative to the world. A missing or malformed file makes the parse throw, so
    // the test fails instead of finding no monsters.
    auto read = [&](const std::filesystem::path& file) {
        std::ifstream in(world / file);
        return nlohmann::json::parse(in);
    };
    std::map<std::string, AbilityDbo> abilities;
    const nlohmann::json catalogue = read("GameCatalogue.json");
    // The storage list mixes collections, so other objects are passed over. FromJson reads text,
    // which is why the parsed value is dumped again.
    for (const auto& object : catalogue["storage"])
        if (object["collection"] == "Abilities")
            abilities.emplace(object["key"].get<std::string>(),
                              json::FromJson<AbilityDbo>(object["value"].dump()));
    // Without abilities every monster below would fail, and the messages would blame the monsters
    // instead of the catalogue.
    ASSERT_FALSE(abilities.empty());
    // Counted so that the test cannot pass by finding nothing to check; the last line asks for
    // more than three.
    int monsters = 0;
    // The players' files, and the rosters loaded when their account signs in.
    std::vector<std::filesystem::path> files{"SamplePlayer.json", "SampleCollector.json"};
    // Made relative again because read puts the world's path in front.
    for (const auto& seed : std::filesystem::directory_iterator(world / "SignIn"))
        files.push_back(std::filesystem::relative(seed.path(), world));
    for (const auto& file : files) {
        const nlohmann::json stored = read(file);
        for (const auto& object : stored.value("storage", nlohmann::json::array())) {
            if (object["collection"] != "Monsters")
                continue;
            ++monsters;
            const auto monster = json::FromJson<MonsterDbo>(object["value"].dump());
            // One slot is enough, if its ability is in the catalogue, deals damage and costs no
            // more than the default starting points. With 2 points a cost of 1 passes and a cost
            // of 4 does not. A slot whose ability is unknown is skipped and does not fail the
            // monster by itself.
            const bool canHurt = std::any_of(monster.Abilities.begin(), monster.Abilities.end(),
                                             [&](const AbilitySlotDbo& slot) {
                                                 auto found = abilities.find(slot.AbilityId.Str());
                                                 return found != abilities.end() &&
                                                        DealsDamage(found->second) &&
                                                        static_cast<float>(found->second.Cost) <=
                                                            BattleSettings{}.StartAbilityPoints;
                                             });
            EXPECT_TRUE(canHurt) << file.string() << ": " << monster.NftId.Str();
        }
    }
    EXPECT_GT(monsters, 3);
}

}  // namespace
}  // namespace gorvane::battle
