// The battle loader and battle service against the embedded server's battles, without screens,
// on the virtual clock: the loading handshake of a first load and of a rejoin, a set-up without
// a monster list, and a computer match played through the battle service to its end.
#include <gtest/gtest.h>

#include <algorithm>

#include "Gameplay/Battle/BattleLoaderSystem.h"
#include "app/LoginServices.h"
#include "core/UI/FinishedLoadingEvent.h"
#include "tests/Backend/Match/MatchFixture.h"
#include "tests/Gameplay/Battle/BattleFixture.h"

namespace gorvane {
namespace {

// This fixture joins the embedded server's match world with the battle doubles, so the real loader
// and battle service run while the tests observe them through log lines, recorded messages and the
// doubles' journal.
class BattleHandshakeTest : public testing::MatchTest, public testing::BattleDoubles {
protected:
    BattleHandshakeTest() {
        finishLoading = false;  // the battle loader reports the end of loading
        RegisterDoubles();
        // Each of these abilities gets data and one genesis, because the battle service plays no
        // animation for an ability that lacks either.
        for (const auto& [id, cost] : abilityCosts) {
            AbilityDbo ability;
            ability.Id = id;
            ability.Groups = id == "ab-stoneskin" ? AbilityGroups::Defense : AbilityGroups::Offense;
            ability.Genesis = json::List<Genesis>{Genesis::Fire};
            abilities->Add(ability, AnimActionType::CastFront);
        }
        app::InstallLoginServices({"BattleSystem", "BattleLoaderSystem"});
        // The count is not reset between loads, so a test with a second load compares it with a
        // value taken beforehand.
        listeners.Add<FinishedLoadingEvent>([this](const FinishedLoadingEvent&) { ++finished; });
    }

    // The position of the first log line containing `needle` at or after `from`; -1 when none.
    int LogIndex(std::string_view needle, int from = 0) const {
        const auto entries = logs.Entries();
        // The entry at `from` itself is searched too, and a start past the last entry gives -1.
        for (int i = from; i < static_cast<int>(entries.size()); ++i)
            if (entries[i].message.find(needle) != std::string::npos)
                return i;
        return -1;
    }
    // Counts log entries, not occurrences: an entry that contains the text twice adds one.
    int LogCount(std::string_view needle) const {
        const auto entries = logs.Entries();
        return static_cast<int>(std::count_if(entries.begin(), entries.end(), [&](const auto& e) {
            return e.message.find(needle) != std::string::npos;
        }));
    }
    // Gives null when no battle service is registered or when it is of another type, so callers
    // check the result before using it.
    std::shared_ptr<BattleSystem> Battle() const {
        return std::dynamic_pointer_cast<BattleSystem>(services::GetService<IBattleService>());
    }

    int finished = 0;
};

TEST_F(BattleHandshakeTest,
       AFirstLoadSendsLoadingReadyThenPlayerIsDoneAndTheMatchIsPlayedToItsEnd) {
    SignIn();
    PlayNpcMatch();
    // Stops here unless exactly one set-up arrived, since loadings[0] is read below.
    ASSERT_EQ(loadings.size(), 1u);
    const int ready = LogIndex("SendLoadingScreenReady");
    ASSERT_GE(ready, 0) << "the end of loading reached the match service";
    EXPECT_LT(LogIndex("Heading to Battle Arena", 0), ready);
    // The search starts at the handshake entry, so a BeginMatch logged earlier does not count, and
    // a missing one gives -1 and fails.
    EXPECT_GT(LogIndex("HandleReceivedMatchState: BeginMatch", ready), ready)
        << "the server began the match after the handshake";
    EXPECT_EQ(LogCount("SendLoadingScreenReady"), 1);
    EXPECT_EQ(finished, 1) << "the overlay's FinishedLoadingEvent, from the match service";
    EXPECT_EQ(beginMatches.size(), 1u);

    // Both teams were spawned, photographed and started.
    const std::size_t perSide = loadings[0].SelfUserBattleInfo.Monsters.size();
    // With three monsters a side this expects six spawned monsters; the photo count below must be
    // the same.
    ASSERT_EQ(roster->spawned.size(), 2 * perSide);
    EXPECT_EQ(roster->picture->dressedAs.size(), 2 * perSide);
    for (const auto& monster : roster->spawned)
        EXPECT_FALSE(monster->Requested().empty()) << monster->Id();

    // The battle service played the outputs and kept the end of the match.
    auto battle = Battle();
    ASSERT_TRUE(battle);
    // Who attacks whom is left open, so one journal line such as "s1.Attack(8,101)@0" is enough.
    EXPECT_TRUE(std::any_of(journal.begin(), journal.end(), [](const std::string& line) {
        return line.find(".Attack(") != std::string::npos;
    }));
    EXPECT_EQ(battle->IsWinner(), std::optional<bool>(ends[0].IsWinner));
    // Each finished round adds one result and the end of the match adds one more: two rounds give
    // three results.
    EXPECT_EQ(battle->RoundResults().size(), rounds.size() + 1);
    EXPECT_EQ(battle->UpdatedMonsters().size(), ends[0].Monsters.size());
    EXPECT_EQ(battle->EnemyName(), loadings[0].EnemyUserBattleInfo.Nickname.Str());
    // The message is only built on failure, so front() is not called on an empty list.
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(BattleHandshakeTest, ASetupWithoutAMonsterListIsAnsweredWithALoadingRequest) {
    SignIn();
    answerTurns = false;
    matchmaking->CreateMatchWithNpcRpc(true).Forget();
    ASSERT_TRUE(Settle([&] { return loadings.size() == 1; }, 60 * 20));
    // The change is made on a copy, because loadings[0] is the complete set-up that the answer is
    // compared with.
    LoadingInfoMessage partial = loadings[0];
    partial.EnemyUserBattleInfo.Monsters.SetNull();
    bus().Invoke(LoadingInfoEvent(partial));
    ASSERT_TRUE(Settle([&] { return loadings.size() == 3; }, 60 * 5))
        << "the partial set-up (heard here too), then the server's set-up again";
    // A single request shows that the complete answer ended the exchange and did not lead to
    // another request.
    EXPECT_EQ(LogCount("SendRequestToReceiveNewLoadMessage"), 1);
    // Index 1 holds the partial set-up raised by this test; index 2 is the server's answer.
    EXPECT_EQ(loadings[2].EnemyUserBattleInfo.Monsters.size(),
              loadings[0].EnemyUserBattleInfo.Monsters.size());
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(BattleHandshakeTest, ARejoinSendsOnlyPlayerIsDoneAndTheMatchGoesOn) {
    SignIn();
    answerTurns = false;
    matchmaking->CreateMatchWithNpcRpc(true).Forget();
    // The first turn shows that the first handshake is over before the connection is cut.
    ASSERT_TRUE(Settle([&] { return !turns.empty(); }, 60 * 30));
    ASSERT_EQ(LogCount("SendLoadingScreenReady"), 1);
    const std::size_t turnsBefore = turns.size();

    server->DisconnectUser(userId);
    // The client has to notice the lost connection before it leaves and connects again.
    ASSERT_TRUE(Settle([&] { return !socket->IsConnected(); }));
    Run(matchmaking->LeaveMatchAsync());
    Run(socket->ConnectAsync(session, true, 30));
    // The match can only run to its end below if the turns are answered from here on.
    answerTurns = true;
    const int finishedBefore = finished;
    // The first load logged one SendLoadingScreenReady; without clearing, the count of zero below
    // would fail.
    logs.Clear();
    ASSERT_TRUE(Run(matchmaking->TryToReconnectToOldMatch()));
    ASSERT_TRUE(Settle([&] { return !reconnects.empty(); }));
    ASSERT_TRUE(Settle([&] { return finished > finishedBefore; }, 60 * 10))
        << "the loader finished the rejoin";
    EXPECT_EQ(LogCount("SendLoadingScreenReady"), 0) << "a rejoin sends no LoadingReady";
    EXPECT_EQ(reconnects.size(), 1u);
    ASSERT_TRUE(Settle([&] { return ends.size() == 1; }, 60 * 60 * 10));
    EXPECT_GT(turns.size(), turnsBefore) << "the turns came again after PlayerIsDone";
}

}  // namespace
}  // namespace gorvane
