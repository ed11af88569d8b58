// The matchmaking service's search against the embedded server: the ticket, the computer
// fallbacks and their waits, the matcher's notice, joins and rejoins, and the small questions.
#include <nlohmann/json.hpp>

#include "Platform/Prefs/Preferences.h"
#include "tests/Backend/Match/MatchFixture.h"
#include "tests/Support/TestSubscriptions.h"

namespace gorvane {
namespace {

using Json = nlohmann::json;

// Replaces the server's answers with canned ones, so a test sees when a search asks for a computer
// match and with what flag, without playing one.
class MatchmakingSystemTest : public testing::MatchTest {
protected:
    MatchmakingSystemTest() {
        // The ids handed out below belong to no real match, so joining them automatically would
        // fail.
        joinFound = false;
        // Computer matches are recorded, not made.
        server->RegisterRpc("createMatchWithNpcRpc", [this](const auto&,
                                                            const std::string& payload) {
            // The flag defaults to true, so a search that left it out would fail the checks that
            // expect false. The id comes from the count after the push, so the first request gets
            // npc-match-1.
            npcRequests.push_back({Now(), Json::parse(payload).value("IsTraining", true)});
            return std::optional<std::string>("npc-match-" + std::to_string(npcRequests.size()));
        });
    }

    // Sets the server's answer on whether players can be matched with each other. It has to be
    // called before the search that should see it.
    void PlayerMatches(bool available) {
        server->RegisterRpc("getMatchmakingPropertiesRpc", [available](const auto&, const auto&) {
            return std::optional<std::string>(Json{{"playerMatchAvailable", available}}.dump());
        });
    }
    // Sets the fallback switch and the bounds of its wait, in milliseconds: 2000 and 2000 mean a
    // wait of exactly two seconds. The values are captured by copy because the handler outlives
    // this call.
    void BotSettings(bool enabled, int minimum, int maximum) {
        server->RegisterRpc("getBotInfoRpc", [=](const auto&, const auto&) {
            return std::optional<std::string>(Json{
                {"trainingMatchEnabled", true},
                {"botMatchEnabled", enabled},
                {"botMatchMinWaitingPeriodInMiliseconds", minimum},
                {"botMatchMaxWaitingPeriodInMiliseconds",
                 maximum}}.dump());
        });
    }

    struct NpcRequest {
        // Scheduler time at which the request reached the server, in seconds.
        double at;
        bool isTraining;
    };
    std::vector<NpcRequest> npcRequests;
};

TEST_F(MatchmakingSystemTest, WithoutPlayerMatchesAComputerMatchFollowsAShortRandomWait) {
    PlayerMatches(false);
    SignIn();
    // Several seeds try different random waits against the same bounds, and each round also shows
    // that a new search can start after the last one found its match.
    for (std::uint32_t seed : {1u, 2u, 3u}) {
        matchmaking->SeedRandom(seed);
        const double start = Now();
        const std::size_t before = npcRequests.size();
        matchmaking->StartMatchmakingAsync().Forget();
        ASSERT_TRUE(Settle([&] { return npcRequests.size() > before; }, 60 * 8));
        const double waited = npcRequests.back().at - start;
        EXPECT_GE(waited, 3.0);
        // 1.0 / 30 is two frames of slack for the steps between the end of the wait and the
        // request.
        EXPECT_LE(waited, 7.5 + 1.0 / 30);
        EXPECT_FALSE(npcRequests.back().isTraining);
        // The request is recorded before its reply is published as a found match, so the notice
        // needs a wait of its own.
        ASSERT_TRUE(Settle([&] { return found.size() == npcRequests.size(); }));
        EXPECT_EQ(found.back(), "npc-match-" + std::to_string(npcRequests.size()));
    }
    EXPECT_FALSE(matchmaking->Ticket()) << "no ticket without player matches";

    matchmaking->StartMatchmakingAsync().Forget();
    // One second is below the shortest wait of 3, so the stop comes before the request, and the
    // ten seconds after it exceed the longest wait of 7.5.
    SettleSeconds(1);
    Run(matchmaking->StopMatchmakingAsync());
    SettleSeconds(10);
    EXPECT_EQ(npcRequests.size(), 3u) << "a stopped search asks for nothing";
}

TEST_F(MatchmakingSystemTest, TheFallbackWaitFollowsTheServersBotSettings) {
    SignIn();
    BotSettings(true, 2000, 2000);
    matchmaking->StartMatchmakingAsync().Forget();
    ASSERT_TRUE(Settle([&] { return matchmaking->IsWaitingMatch(); }));
    // Measured from the placed ticket and not from the start of the search, since the wait is
    // counted from there.
    const double placed = Now();
    ASSERT_TRUE(Settle([&] { return !npcRequests.empty(); }, 60 * 5));
    EXPECT_NEAR(npcRequests[0].at - placed, 2.0, 0.05) << "equal bounds: exactly that wait";
    EXPECT_FALSE(matchmaking->Ticket());
    EXPECT_FALSE(matchmaking->IsWaitingMatch());

    // Bounds of 1 and 2 milliseconds would make an enabled fallback fire almost at once, so the
    // quiet 120 seconds can only come from the switch. It also shows that a later search picks up
    // changed settings.
    BotSettings(false, 1, 2);
    matchmaking->StartMatchmakingAsync().Forget();
    ASSERT_TRUE(Settle([&] { return matchmaking->IsWaitingMatch(); }));
    SettleSeconds(120);
    EXPECT_EQ(npcRequests.size(), 1u) << "with the fallback off the ticket waits";
    EXPECT_TRUE(matchmaking->Ticket());
}

TEST_F(MatchmakingSystemTest, TheTicketCarriesTheChoicesAndTwoSearchesMeetInOneBattle) {
    std::vector<gameserver::embedded::MatchmakerEntry> seen;
    SignIn();
    matchmaking->SetBattleMode(3);
    matchmaking->SetNumberRound(1);
    matchmaking->SetLootPotType(LootPotType::Whale);
    // Mode 3 appears twice, as the battle mode and as the monster quantity, and the Whale pot is
    // written as its number, 25000.
    EXPECT_EQ(matchmaking->TicketQuery(),
              "+properties.battleMode:3 +properties.monsterQuantity:3 +properties.numberOfRounds:1 "
              "+properties.lootPot:25000");
    matchmaking->StartMatchmakingAsync().Forget();
    ASSERT_TRUE(Settle([&] { return matchmaking->IsWaitingMatch(); }));

    // A second player searches the same way.
    gameserver::embedded::NewAccount rival;
    rival.Username = "rival";
    rival.DeviceIds = {"rival-device"};
    const std::string rivalId = server->AddAccount(rival);
    auto rivalSession = Run(client->AuthenticateDeviceAsync("rival-device"));
    auto rivalSocket = client->NewSocket();
    Run(rivalSocket->ConnectAsync(rivalSession, true, 30));
    std::string rivalMatch;
    gorvane::testing::KeepForTest(rivalSocket->ReceivedMatchmakerMatched().Add(
        [&](const gameserver::MatchmakerMatched& matched) { rivalMatch = matched.MatchId; }));
    // Puts everyone who is waiting into one group and keeps a copy of the entries, which lets the
    // test inspect the properties the ticket carried.
    server->SetMatchmakerPairing(
        [&](const std::vector<gameserver::embedded::MatchmakerEntry>& waiting) {
            seen = waiting;
            return std::vector<std::vector<gameserver::embedded::MatchmakerEntry>>{waiting};
        });
    // The rival uses the same query and fills in each property it names, so either ticket meets
    // the other's conditions.
    Run(rivalSocket->AddMatchmakerAsync(
        matchmaking->TicketQuery(), 2, 2, {{"battleMode", "3"}},
        {{"monsterQuantity", 3}, {"numberOfRounds", 1}, {"lootPot", 25000}}));
    ASSERT_TRUE(Settle([&] { return !found.empty() && !rivalMatch.empty(); }));
    // Both players must be told the same match id; joinFound is off, so the id is recorded and not
    // joined.
    EXPECT_EQ(found, std::vector<std::string>{rivalMatch});
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].StringProperties.at("battleMode"), "3");
    EXPECT_EQ(seen[0].NumericProperties.at("monsterQuantity"), 3);
    EXPECT_EQ(seen[0].NumericProperties.at("lootPot"), 25000) << "the pot as its number";
    EXPECT_EQ(seen[0].MinCount, 2);
    EXPECT_EQ(seen[0].MaxCount, 2);

    // 35 seconds pass the 30 within which the fallback would otherwise have fired.
    SettleSeconds(35);
    EXPECT_TRUE(npcRequests.empty()) << "the notice ended the fallback wait";
    EXPECT_EQ(found.size(), 1u);
    EXPECT_TRUE(server->MatchExists(rivalMatch)) << "a battle of the two players";
    rivalSocket->CloseAsync().Forget();
    (void)rivalId;
}

TEST_F(MatchmakingSystemTest, AFailedJoinEndsTheWaitingFailsItsTaskAndIsReportedOnlyForAFirstJoin) {
    SignIn();
    BotSettings(true, 3000, 3000);
    // Planted beforehand to show that a failed first join leaves the remembered id alone; the
    // rejoin below then tries this very id.
    prefs::Preferences::Instance()->SetString("currentMatchId", "kept");
    matchmaking->StartMatchmakingAsync().Forget();
    ASSERT_TRUE(Settle([&] { return matchmaking->IsWaitingMatch(); }));
    EXPECT_ANY_THROW(Run(matchmaking->JoinMatchAsync("no-such-match", false)));
    EXPECT_FALSE(matchmaking->IsWaitingMatch());
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(prefs::Preferences::Instance()->GetString("currentMatchId"), "kept");
    // One second longer than the 3 second fallback wait, counted from after the failed join.
    SettleSeconds(4);
    EXPECT_TRUE(npcRequests.empty()) << "the fallback of a search that joined does nothing";

    EXPECT_FALSE(Run(matchmaking->TryToReconnectToOldMatch())) << "the rejoin failed";
    // The failed rejoin forgets the id, so the next attempt returns false with nothing to try.
    EXPECT_FALSE(prefs::Preferences::Instance()->HasKey("currentMatchId"));
    EXPECT_EQ(errors.size(), 1u) << "a failed rejoin is silent";
    EXPECT_FALSE(Run(matchmaking->TryToReconnectToOldMatch())) << "nothing left to rejoin";
}

TEST_F(MatchmakingSystemTest, TheTrainingButtonAsksForTrainingAndAJoinRecordsThePresences) {
    SignIn();
    Run(matchmaking->CreateMatchWithNpcRpc(true));
    ASSERT_EQ(npcRequests.size(), 1u);
    EXPECT_TRUE(npcRequests[0].isTraining);

    // Uses a relayed match because this suite's computer matches exist only as ids.
    const std::string relayed = server->CreateRelayedMatch();
    std::vector<AfterJoinMatchEvent> joins;
    listeners.Add<AfterJoinMatchEvent>([&](const AfterJoinMatchEvent& e) { joins.push_back(e); });
    Run(matchmaking->JoinMatchAsync(relayed, false));
    ASSERT_EQ(joins.size(), 1u);
    EXPECT_EQ(joins[0].Match->MatchId, relayed);
    EXPECT_FALSE(joins[0].IsReconnection);
    // Nobody else is in the match, so one presence can only be the player's own.
    EXPECT_EQ(matchmaking->GetUserPresences().size(), 1u) << "its own presence";
    EXPECT_EQ(prefs::Preferences::Instance()->GetString("currentMatchId"), relayed);
}

TEST_F(MatchmakingSystemTest, TheComputersAvatarNeedsNoServerAndAPlayersComesFromTheServer) {
    SignIn();
    // The same avatar that a computer opponent shows in its loading message.
    EXPECT_EQ(Run(matchmaking->FetchUserAvatar("npc")), "MaleTrainer_4");
    EXPECT_EQ(Run(matchmaking->FetchUserAvatar(userId)), "MaleTrainer_1");
}

TEST_F(MatchmakingSystemTest, ALogoutEndsTheServiceAndReleasesItsEvents) {
    SignIn();
    EXPECT_TRUE(bus().IsLocked<AfterLeaveMatchEvent>());
    // The checks follow without a frame being stepped, so the service has to end while the event
    // is still being handled.
    bus().Invoke(LogoutEvent{});
    EXPECT_TRUE(matchmaking->IsDisposed());
    EXPECT_FALSE(bus().IsLocked<AfterLeaveMatchEvent>());
    EXPECT_FALSE(services::GetService<IMatchmakingService>());
    bus().Invoke(AfterLogoutEvent{});  // a second end finds nothing to undo
}

}  // namespace
}  // namespace gorvane
