// Whole matches against the embedded server, without screens, on the virtual clock: a computer
// match from the search to its end, a second match in the same login, the keep-alive quit, a
// rejoin after a dropped socket, and the opponent's disconnection.
#include <nlohmann/json.hpp>

#include "Platform/Prefs/Preferences.h"
#include "tests/Backend/Match/MatchFixture.h"

namespace gorvane {
namespace {

using Json = nlohmann::json;

// Adds nothing to the fixture; it only gives these tests a suite name of their own.
class MatchFlowTest : public testing::MatchTest {};

TEST_F(MatchFlowTest, ASearchFallsBackToAComputerMatchThatIsPlayedToItsEnd) {
    SignIn();
    // Mode 3 is what the later checks for three monsters and for BattleMode 3 rest on.
    matchmaking->SetBattleMode(3);
    matchmaking->StartMatchmakingAsync().Forget();
    ASSERT_TRUE(Settle([&] { return matchmaking->IsWaitingMatch(); }));
    EXPECT_TRUE(matchmaking->Ticket().has_value());
    // 60 * 31 frames are 31 seconds, one more than the longest wait the fallback may take.
    ASSERT_TRUE(Settle([&] { return !found.empty(); }, 60 * 31))
        << "the fallback fires within 30 s";
    EXPECT_FALSE(matchmaking->Ticket().has_value()) << "the fallback takes its ticket back";
    ASSERT_TRUE(Settle([&] { return !ends.empty(); }, 60 * 60 * 10));

    ASSERT_EQ(loadings.size(), 1u);
    EXPECT_EQ(loadings[0].SelfUserBattleInfo.Monsters.size(), 3u);
    EXPECT_EQ(loadings[0].EnemyUserBattleInfo.AvatarId, "MaleTrainer_4");
    EXPECT_EQ(loadings[0].BattleMode, 3);
    EXPECT_EQ(beginMatches.size(), 1u);
    ASSERT_FALSE(turns.empty()) << "the player was given turns";
    int playerAbilities = 0;
    int computerAbilities = 0;
    // rfind with position 0 can match only at the very start, so this is a prefix test: a source
    // monster whose id begins with "npc-" counts for the computer, while one such as nftId-101
    // counts for the player.
    for (const auto& message : outputs)
        for (const auto& output : message.Actions)
            if (output->Type == ActionType::Ability)
                ++(output->SourceMonster.NftId.Str().rfind("npc-", 0) == 0 ? computerAbilities
                                                                           : playerAbilities);
    EXPECT_GT(playerAbilities, 0) << "the player's choices were played";
    EXPECT_GT(computerAbilities, 0) << "the computer acts on its own";
    EXPECT_TRUE(rounds.empty()) << "a one-round match's result comes with its end alone";
    EXPECT_EQ(ends[0].Monsters.size(), 3u);
    EXPECT_GT(ends[0].Monsters[0]->ExpEarned, 0) << "a fallback match is not training";
    // The streamed text is evaluated only when the check fails, so errors.front() is not called on
    // an empty vector.
    EXPECT_TRUE(errors.empty()) << errors.front();

    // The experience reached the stored monsters, and the match is no longer running.
    auto stored = server->ReadStorage("Monsters", "nftId-101", userId);
    ASSERT_TRUE(stored);
    // Ties the two sides together: the xp in storage must equal the xp the end message reported
    // for the same monster. A record without the field reads as 0.
    EXPECT_EQ(Json::parse(stored->Value).value("xp", 0u), ends[0].Monsters[0]->Monster.Xp);
    // An empty id is the answer for "no match is running".
    EXPECT_EQ(Run(matchmaking->CheckForOngoingMatch()), "");
    // The remembered id is still there although the server no longer counts the match as running.
    EXPECT_EQ(prefs::Preferences::Instance()->GetString("currentMatchId"), found[0]);
}

// Plays two training matches in one login with a leave between them. The leave has to dispose the
// first match service, take it out of the locator and release its event locks before the second
// join creates another service.
TEST_F(MatchFlowTest, ASecondMatchOfTheSameLoginGetsItsEventsAfterTheFirstWasLeft) {
    SignIn();
    PlayNpcMatch();
    auto first = Match();
    ASSERT_TRUE(first);
    Run(matchmaking->LeaveMatchAsync());
    EXPECT_TRUE(first->IsDisposed()) << "AfterLeaveMatchEvent ends the match service";
    EXPECT_FALSE(services::GetService<IMatchService>());
    EXPECT_FALSE(bus().IsLocked<BeginRoundMessageReceivedEvent>());

    const std::size_t turnsBefore = turns.size();
    PlayNpcMatch();
    auto second = Match();
    ASSERT_TRUE(second);
    // `first` still holds the old service, so its address cannot have been reused and different
    // pointers do mean different services.
    EXPECT_NE(second, first);
    EXPECT_NE(second->FetchMatch()->MatchId, first->FetchMatch()->MatchId);
    EXPECT_GT(turns.size(), turnsBefore) << "the second match's turns were delivered";
    EXPECT_EQ(ends.size(), 2u);
    // PlayNpcMatch asks for training, in contrast to the fallback match above, which must earn
    // experience.
    EXPECT_EQ(ends[1].Monsters[0]->ExpEarned, 0) << "a training match gives no experience";
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(MatchFlowTest, ThreeUnansweredPingsQuitAboutFortySecondsAfterTheLastServerPing) {
    SignIn();
    answerTurns = false;  // the turns pass on their own while the test waits
    matchmaking->CreateMatchWithNpcRpc(true).Forget();
    ASSERT_TRUE(Settle([&] { return pings > 0; }, 60 * 20));
    // Pings stop only after one has arrived, so lastPing marks a real start for the measured time.
    battles->SetPingsEnabled(false);
    const int pingsSoFar = pings;
    ASSERT_TRUE(Settle([&] { return forcedEnds > 0; }, 60 * 60));
    // Shows that no further ping slipped in, without which the forty seconds would be counted from
    // the wrong moment.
    EXPECT_EQ(pings, pingsSoFar);
    EXPECT_NEAR(forcedEndAt - lastPing, 40.0, 0.5);
    ASSERT_TRUE(Settle([&] { return !ends.empty(); }));
    EXPECT_FALSE(ends[0].IsWinner) << "the server counts the quit as a loss";
}

// The counterpart of the quit above. Pings are off for 33 seconds, short of the 40 at which the
// client gives up, then on for 20 more. That reaches about 53 seconds, so a chain that ignored the
// new ping would have quit by then.
TEST_F(MatchFlowTest, AServerPingBeforeTheThirdWaitEndsKeepsTheMatch) {
    SignIn();
    answerTurns = false;
    matchmaking->CreateMatchWithNpcRpc(true).Forget();
    ASSERT_TRUE(Settle([&] { return pings > 0; }, 60 * 20));
    battles->SetPingsEnabled(false);
    SettleSeconds(33);
    battles->SetPingsEnabled(true);
    SettleSeconds(20);
    EXPECT_EQ(forcedEnds, 0);
}

TEST_F(MatchFlowTest, ARejoinAfterADroppedSocketContinuesTheSameMatch) {
    SignIn();
    answerTurns = false;
    matchmaking->CreateMatchWithNpcRpc(true).Forget();
    ASSERT_TRUE(Settle([&] { return !turns.empty(); }, 60 * 20));
    // Copied now, because the leave further down ends the service it is read from.
    const std::string matchId = Match()->FetchMatch()->MatchId;
    const std::size_t turnsBefore = turns.size();

    server->DisconnectUser(userId);
    ASSERT_TRUE(Settle([&] { return !socket->IsConnected(); }));
    // The condition is never true, so this steps a fixed ten frames and gives the closed socket
    // time to be reported.
    Settle([&] { return false; }, 10);
    EXPECT_FALSE(errors.empty()) << "the closed socket is reported";
    Run(matchmaking->LeaveMatchAsync());  // the battle screen gives up on the lost match

    Run(socket->ConnectAsync(session, true, 30));
    // The server still names the match after the leave, as the player's absence has not yet lasted
    // long enough to end it.
    EXPECT_EQ(Run(matchmaking->CheckForOngoingMatch()), matchId);
    // Switched on before the rejoin, so that the running turn is answered when it comes again.
    answerTurns = true;
    EXPECT_TRUE(Run(matchmaking->TryToReconnectToOldMatch()));
    ASSERT_TRUE(Settle([&] { return !reconnects.empty(); }));
    EXPECT_EQ(Match()->FetchMatch()->MatchId, matchId);
    EXPECT_EQ(reconnects[0].SelfUserBattleInfo.Monsters.size(),
              loadings[0].SelfUserBattleInfo.Monsters.size());
    EXPECT_EQ(matchmaking->FetchBattleMode(), reconnects[0].BattleMode);

    // The rejoined loader reports that it is done; the running turn comes again.
    Match()->SendInputPlayerIsDone("rejoin").Forget();
    ASSERT_TRUE(Settle([&] { return ends.size() == 1; }, 60 * 60 * 10));
    EXPECT_GT(turns.size(), turnsBefore);
    EXPECT_EQ(loadings.size(), 1u) << "a rejoin is not a new match";
}

TEST_F(MatchFlowTest, APlayerWhoDoesNotComeBackWithinTheWaitLosesTheMatch) {
    SignIn();
    // Reads the loss count from the stored monster. A missing record, history or counter gives 0;
    // the is_object check is needed because value() throws on a null.
    const auto losses = [&] {
        auto stored = server->ReadStorage("Monsters", "nftId-101", userId);
        const Json history = stored ? Json::parse(stored->Value)["matchHistory"] : Json();
        return history.is_object() ? history.value("losses", 0) : 0;
    };
    const int lossesBefore = losses();
    answerTurns = false;
    // Passes false, so this is not a training match, unlike the ones the neighbouring tests ask
    // for.
    matchmaking->CreateMatchWithNpcRpc(false).Forget();
    ASSERT_TRUE(Settle([&] { return !turns.empty(); }, 60 * 20));
    const std::string matchId = Match()->FetchMatch()->MatchId;
    server->DisconnectUser(userId);
    ASSERT_TRUE(Settle([&] { return !socket->IsConnected(); }));
    // One second beyond the server's wait, so the loss is settled before the player connects
    // again.
    SettleSeconds(battles->Timings().DisconnectWait + 1);
    Run(socket->ConnectAsync(session, true, 30));
    EXPECT_EQ(Run(matchmaking->CheckForOngoingMatch()), "") << "the match is over";
    // The monsters' records count the loss.
    EXPECT_EQ(losses(), lossesBefore + 1);
    // The match ended up to a second ago, so waiting the full delay from here is sure to go past
    // its closing.
    SettleSeconds(battles->Timings().CleanupDelay);
    EXPECT_FALSE(server->MatchExists(matchId)) << "an ended match is closed";
}

TEST_F(MatchFlowTest, TheComputerOpponentThatDisconnectsLosesAfterTheWait) {
    SignIn();
    answerTurns = false;
    matchmaking->CreateMatchWithNpcRpc(true).Forget();
    ASSERT_TRUE(Settle([&] { return !beginMatches.empty(); }, 60 * 20));
    // The returned count confirms that exactly one opponent was there to disconnect.
    EXPECT_EQ(battles->DisconnectOpponents(), 1);
    ASSERT_TRUE(Settle([&] { return !disconnects.empty(); }));
    EXPECT_EQ(disconnects[0].timeToWait, battles->Timings().DisconnectWait);
    // The 40 second limit has to cover the whole disconnect wait that the notice announced.
    ASSERT_TRUE(Settle([&] { return !ends.empty(); }, 60 * 40));
    EXPECT_TRUE(ends[0].IsWinner);
}

}  // namespace
}  // namespace gorvane
