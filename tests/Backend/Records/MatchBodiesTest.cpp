/*
 * Checks the JSON bodies of a match, from the loading setup through rounds and action results to
 * its end or a reconnection. Bodies are parsed from fixtures or inline literals, and single
 * members are then read to pin name matching, enumeration values and the difference between a
 * missing, a null and an empty list. Two tests go on from the parsed body: one hands it to an
 * event and expects the same shared object back, the other converts a reconnection into a loading
 * setup.
 */
#include <gtest/gtest.h>

#include "Backend/Events/MatchEvents.h"
#include "Backend/Messages/Messages.h"
#include "Backend/Payloads/ActionInputPayload.h"
#include "RecordTestSupport.h"
#include "tests/Support/RecordFixtures.h"

namespace gorvane {
namespace {

using testing::ExpectRoundTrip;

TEST(MatchBodies, LoadingSetupRoundTrip) {
    LoadingInfoMessage loading = ExpectRoundTrip<LoadingInfoMessage>(fixtures::LoadingInfo);
    EXPECT_EQ(loading.SelfUserBattleInfo.Nickname, "Mira");
    EXPECT_EQ(loading.MonstersAnimations[0].Animations[1]->ActionType, AnimActionType::CastFront);
    ASSERT_EQ(loading.Presences.size(), 1u);
    EXPECT_EQ(loading.Presences[0]->UserId, "u-1");
    EXPECT_TRUE(loading.Presences[0]->Status.IsNull());
    EXPECT_EQ(loading.PreloadMatchEffectSpecs[0].Genesis, Genesis::Fire);
    EXPECT_FALSE(loading.PreloadMatchEffectSpecs[0].AttributeIndex);
}

TEST(MatchBodies, SideInfoAndPresencesMatchIgnoringCase) {
    // The side info is spelled in lower camel case here, while the reconnection bodies further
    // down use "AvatarId" and "Nickname". Both spellings have to reach the same fields.
    LoadingInfoMessage loading = json::FromJson<LoadingInfoMessage>(
        R"({"selfUserBattleInfo":{"avatarId":"a-1","monsters":[{"nftId":"m"}]},)"
        R"("presences":[{"persistence":true,"sessionId":"s","username":"u","userId":"id"}]})");
    EXPECT_EQ(loading.SelfUserBattleInfo.AvatarId, "a-1");
    EXPECT_EQ(loading.SelfUserBattleInfo.Monsters[0].NftId, "m");
    EXPECT_TRUE(loading.Presences[0]->Persistence);
    EXPECT_EQ(loading.Presences[0]->Username, "u");
    // Missing lists stay null, not empty.
    EXPECT_TRUE(loading.PreloadMatchEffectSpecs.IsNull());
    EXPECT_TRUE(loading.MonstersAnimations.IsNull());
}

TEST(MatchBodies, BeginRoundRoundTripAndLowerCaseTimeline) {
    BeginRoundMessage round = ExpectRoundTrip<BeginRoundMessage>(fixtures::BeginRound);
    // Naming std::vector<bool> on both sides gives the comparison one type. The extra parentheses
    // are needed because the macro would otherwise split its arguments at the comma inside the
    // braces.
    EXPECT_EQ(std::vector<bool>(round.AvailableMonsterInput.Items()),
              (std::vector<bool>{true, false}));
    // The entry is a pointer, so it is asserted before the next lines follow it.
    ASSERT_TRUE(round.ActiveEffects[0]);
    EXPECT_EQ(round.ActiveEffects[0]->Effect.Type, AbilityEffectType::Paralyze);
    EXPECT_EQ(round.ActiveEffects[0]->Effect.AttributeIndex, 0.0f);
    EXPECT_EQ(round.TimelineState->Spots[1]->MonsterId, "npc-1");

    // The timeline has to be found with its members in lower case. The body holds nothing else,
    // which shows that a round may leave out its other members and still be read.
    BeginRoundMessage lower = json::FromJson<BeginRoundMessage>(
        R"({"timelineState":{"ticks":7,"rounds":2,"spots":[{"monsterId":"m","position":0.5,)"
        R"("speed":3}]}})");
    ASSERT_TRUE(lower.TimelineState);
    EXPECT_EQ(lower.TimelineState->Ticks, 7);
    EXPECT_EQ(lower.TimelineState->Rounds, 2);
    EXPECT_FLOAT_EQ(lower.TimelineState->Spots[0]->Speed, 3.0f);
}

TEST(MatchBodies, ActionOutputIsSharedAndAnAbilityActionHasAZeroItem) {
    auto output = json::FromJson<std::shared_ptr<ActionOutputMessage>>(fixtures::ActionOutput);
    ASSERT_TRUE(output);
    ASSERT_EQ(output->Actions.size(), 2u);
    // The references point into objects owned by output, which has to stay alive as long as hit
    // and regen are used.
    const ActionOutputDbo& hit = *output->Actions[0];
    EXPECT_TRUE(hit.IsCritical);
    EXPECT_EQ(hit.TargetMonster.NftId, "npc-1");
    EXPECT_EQ(hit.Ability.Id, "flame-breath");
    EXPECT_FLOAT_EQ(hit.DamageFeedbackInfosDbos[0].AttributePower, -42.5f);
    const ActionOutputDbo& regen = *output->Actions[1];
    EXPECT_EQ(regen.Type, ActionType::HealthRegen);
    // An action without an item still has an Item and an ItemSlot, because both are held by value.
    // They read as zeroed records, so the null Id tells that no item is there; a magnitude or
    // quantity of 0 alone would not prove it.
    EXPECT_TRUE(regen.Item.Id.IsNull());
    EXPECT_EQ(regen.Item.Modifier.Magnitude, 0.0f);
    EXPECT_EQ(regen.ItemSlot.Quantity, 0u);
    testing::ExpectStableWrite(output);

    ActionOutputMessageReceivedEvent event(output);
    // This compares pointers and not contents: the event shares the parsed message, so a change
    // made through one is visible through the other.
    EXPECT_EQ(event.Message, output);
}

TEST(MatchBodies, EndMatchWritesAndReadsTheMissionsAsMissionsProgress) {
    EndMatchMessage end = json::FromJson<EndMatchMessage>(fixtures::EndMatch);
    EXPECT_TRUE(end.IsWinner);
    ASSERT_EQ(end.MissionDbo.size(), 1u);
    EXPECT_EQ(end.MissionDbo[0].DificultLevel, DificultLevel::medium);
    EXPECT_EQ(end.MissionDbo[0].MissionProgression.Genesis, Genesis::Fire);
    EXPECT_EQ(end.Monsters[0]->Monster.Level, 13u);
    std::string written = json::ToJson(end);
    // The field is called MissionDbo but travels as "missionsProgress". Searching the written text
    // pins that name, and also that "name" is the first member of an entry.
    EXPECT_NE(written.find(R"("missionsProgress":[{"name":"Burn them all")"), std::string::npos);
    testing::ExpectStableWrite(end);
}

TEST(MatchBodies, ActionInputIsWrittenInMemberOrder) {
    ActionInputPayload input;
    // C++ requires designated initializers to follow the order of declaration, and the expected
    // text has its members in the same order. Moving a field of ActionInputDbo therefore breaks
    // this initializer. The type is written as a number, with Ability as 0.
    input.Actions.push_back(ActionInputDbo{.Type = ActionType::Ability,
                                           .SourceMonsterId = "nft-4211",
                                           .TargetMonsterIds = {"npc-1"},
                                           .SourceId = "flame-breath"});
    EXPECT_EQ(json::ToJson(input), R"({"actions":[{"type":0,"sourceMonsterId":"nft-4211",)"
                                   R"("targetMonsterIds":["npc-1"],"sourceId":"flame-breath"}]})");
    // An empty list has to be asked for through Empty(). A payload left at its defaults holds a
    // null list, and the check below shows that it is written as null and not as [].
    EXPECT_EQ(json::ToJson(ActionInputPayload{.Actions = json::List<ActionInputDbo>::Empty()}),
              R"({"actions":[]})");
    EXPECT_EQ(json::ToJson(ActionInputPayload{}), R"({"actions":null})");
}

TEST(MatchBodies, SmallBodiesRoundTrip) {
    // One side has null for its monsters and the other an empty array, so a single body checks
    // that neither form turns into the other.
    ExpectRoundTrip<ReconnectMatchMessage>(
        R"({"backgroundIndex":1,"soundIndex":2,"selfUserBattleInfo":{"AvatarId":"a","Rank":"r",)"
        R"("Nickname":"n","Monsters":null},"enemyUserBattleInfo":{"AvatarId":null,"Rank":null,)"
        R"("Nickname":null,"Monsters":[]},"battleTime":90,"matchTime":12.5,"battleMode":3,)"
        R"("presences":[]})");
    ExpectRoundTrip<UserDisconnectedMessage>(R"({"timeToWait":30.0,"timePassed":12.5})");
    ExpectRoundTrip<NewRoundMessage>(R"({"selfMonsters":[],"enemyMonsters":null,"isWinner":true})");
    ExpectRoundTrip<PingMessage>(R"({"state":1})");
    ExpectRoundTrip<PreBeginRoundMessage>(R"({})");
    DebugMessage debug = json::FromJson<DebugMessage>(
        R"({"battleMode":1,"monsters":{"m":{"currentAbilityPoints":2.50,"nftId":"m"}},)"
        R"("botMemory":{"nextAction":{"actions":[]}},"winner":null,"hasUserInput":{"u":true}})");
    // Text() returns the number as it stood in the body. The trailing zero of 2.50 would be lost
    // if the value went through a double.
    EXPECT_EQ(debug.monsters.at("m")->currentAbilityPoints.Text(), "2.50");
    EXPECT_FALSE(debug.winner);
    EXPECT_TRUE(debug.hasUserInput.at("u"));
}

TEST(MatchBodies, AReconnectionBecomesALoadingSetupWithoutAnimations) {
    ReconnectMatchMessage reconnect = json::FromJson<ReconnectMatchMessage>(
        R"({"backgroundIndex":4,"soundIndex":5,"battleTime":90,"battleMode":3,"matchTime":3.0,)"
        R"("selfUserBattleInfo":{"Nickname":"me"},)"
        R"("presences":[{"UserId":"a"},{"UserId":"b"}]})");
    // The converter takes the event and not the bare message, so the parsed body is wrapped first.
    // Despite its name, the function returns a LoadingInfoMessage.
    LoadingInfoMessage loading =
        ReconnectMatchEvent::ConvertToBeginMatchMessage(ReconnectMatchEvent(reconnect));
    EXPECT_EQ(loading.BattleTime, 90);
    EXPECT_EQ(loading.BackgroundIndex, 4);
    EXPECT_EQ(loading.SoundIndex, 5);
    EXPECT_EQ(loading.SelfUserBattleInfo.Nickname, "me");
    ASSERT_EQ(loading.Presences.size(), 2u);
    EXPECT_EQ(loading.Presences[1]->UserId, "b");
    // After a conversion both lists are null and not empty, so code that takes a loading setup has
    // to cope with null lists.
    EXPECT_TRUE(loading.MonstersAnimations.IsNull());
    EXPECT_TRUE(loading.PreloadMatchEffectSpecs.IsNull());
    // The battleMode of 3 in the body is not carried over, and the setup keeps 0. Code that needs
    // the mode after a reconnection cannot take it from here.
    EXPECT_EQ(loading.BattleMode, 0);
}

}  // namespace
}  // namespace gorvane
