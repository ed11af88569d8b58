// Missions, match history, records, leaderboards and the account actions of the player data
// service.
#include "tests/Backend/Systems/ServerPlayerDataFixture.h"

namespace gorvane {
namespace {

using testing::Json;

// Two helpers on top of the shared fixture: one reads a sent RPC back from the recorded traffic,
// the other fills a board on the embedded server. The tests mostly compare three views of one
// action: what the service answered, what the server stored, and which requests went out.
class UserDatabaseAccountTest : public testing::ServerPlayerDataTest {
protected:
    // The payload of the only RPC sent for `rpcId`, as a JSON value.
    Json OnlyPayload(const std::string& rpcId) {
        // The count uses EXPECT because gtest's ASSERT macros need a function that returns void.
        // The method therefore runs on after a mismatch and needs the guard below.
        auto sent = transport->Rpcs(rpcId);
        EXPECT_EQ(sent.size(), 1u) << rpcId;
        // With no request, or a payload that is not text, this gives JSON null. Null differs from
        // the objects the callers compare with, so the test fails there instead of indexing an
        // empty list.
        if (sent.empty() || !sent[0]["Payload"].is_string())
            return nullptr;
        // The payload is JSON text carried inside the JSON request body, so it takes a second
        // parse to reach its fields.
        return Json::parse(sent[0]["Payload"].get<std::string>());
    }

    // Scores fall by one from 1000, so owner-0 leads and the order of writing is also the order of
    // rank. With 120 rows the last one scores 881.
    void AddBoardRows(const std::string& board, int count) {
        server->CreateLeaderboard(board);
        for (int i = 0; i < count; ++i)
            server->WriteLeaderboardRecord(board, "owner-" + std::to_string(i),
                                           "player" + std::to_string(i), 1000 - i);
    }
};

// Two objects are stored under the keys a and b, and the answer holds one mission, m1. The object
// under a is used and b does not replace it.
TEST_F(UserDatabaseAccountTest, MissionsAreTheFirstStoredObjectOrAnEmptyList) {
    StartServiceSettled();
    MissionValue none = Run(service->FetchMissions());
    // Null and empty are different answers for this list type, so both are checked: with nothing
    // stored, the list is present and has no entries.
    EXPECT_FALSE(none.Missions.IsNull());
    EXPECT_TRUE(none.Missions.empty());

    Store("PlayerMissions", "a",
          R"({"missions":[{"name":"Win","id":"m1","reward":10,"completed":true}]})");
    // This second object has an empty list. If the last object counted instead of the first, the
    // size checked below would be 0.
    Store("PlayerMissions", "b", R"({"missions":[]})");
    MissionValue stored = Run(service->FetchMissions());
    ASSERT_EQ(stored.Missions.size(), 1u);
    EXPECT_EQ(stored.Missions[0].Id, "m1");
    EXPECT_TRUE(stored.Missions[0].Completed);

    // The reward is text where the earlier object had a number. Object b is still readable, but
    // the call does not fall back to it.
    Store("PlayerMissions", "a", R"({"missions":[{"reward":"ten"}]})");
    EXPECT_NE(FailureOf(service->FetchMissions()), "") << "an unreadable object fails the call";
}

// The history is a list of four texts in a fixed order: battles, wins, loses, hours played. The
// referral is cached beside it, and one fetch fills both from the account metadata.
TEST_F(UserDatabaseAccountTest, MatchHistoryTextsAndReferralComeFromTheMetadata) {
    StartServiceSettled();
    // Before the first fetch the history is empty. After a fetch it has four entries even when the
    // metadata is {}, so an empty list means not loaded yet.
    EXPECT_TRUE(service->GetMatchHistory()->empty());
    EXPECT_TRUE(service->GetRecords()->empty());
    EXPECT_EQ(service->GetReferral(), "");

    // A missing number reads as "0", and that includes the hours. Hours that are present get one
    // decimal: 3 becomes "3.0" and 2.25 becomes "2.3".
    struct Case {
        const char* metadata;
        std::vector<std::string> history;
        std::string referral;
    } cases[] = {
        {R"({})", {"0", "0", "0", "0"}, ""},
        {R"({"battles":12,"wins":7,"loses":5,"hoursPlayed":3,"userReferral":"FRIEND-9"})",
         {"12", "7", "5", "3.0"},
         "FRIEND-9"},
        {R"({"battles":1,"hoursPlayed":2.25})", {"1", "0", "0", "2.3"}, ""},
    };
    // The pointer is taken once, before the loop, and read after each fetch. The test passes only
    // if a fetch fills the same list in place, which is what holders of the pointer rely on.
    auto history = service->GetMatchHistory();
    for (const auto& c : cases) {
        server->SetMetadata(userId, c.metadata);
        Run(service->FetchMatchHistory());
        EXPECT_EQ(*history, c.history) << c.metadata;
        EXPECT_EQ(service->GetReferral(), c.referral) << c.metadata;
    }

    // The referral here is valid and only battles is unreadable. The old values of the last case
    // must stay in both caches, so nothing may be stored until the whole metadata has been read.
    server->SetMetadata(userId, R"({"battles":"many","userReferral":"NEW"})");
    EXPECT_NE(FailureOf(service->FetchMatchHistory()), "");
    EXPECT_EQ(*history, (std::vector<std::string>{"1", "0", "0", "2.3"}));
    EXPECT_EQ(service->GetReferral(), "") << "neither cache changes on a failure";

    SetUnreachable(true);
    EXPECT_NE(FailureOf(service->UpdateAccountAsync()), "");
    EXPECT_TRUE(errors.empty()) << "account reads report nothing";
}

// The result is built by position: the score on boards 1, 2 and 3, then the rank on the overall
// board. Because the reads run in sequence, a failure leaves a prefix of that list.
TEST_F(UserDatabaseAccountTest, RecordsAreThreeScoresAndTheOverallRankReadOneAfterTheOther) {
    // Board 2 is left out on purpose, so that the first fetch breaks off in the middle of the
    // sequence.
    for (int mode : {1, 3})
        server->CreateLeaderboard("LEADERBOARD_WIN_MATCH_" + std::to_string(mode));
    server->CreateLeaderboard("LEADERBOARD_WIN_OVERALL");
    server->WriteLeaderboardRecord("LEADERBOARD_WIN_MATCH_1", userId, "mira", 4);
    server->WriteLeaderboardRecord("LEADERBOARD_WIN_MATCH_3", userId, "mira", 9);
    server->WriteLeaderboardRecord("LEADERBOARD_WIN_OVERALL", "someone", "best", 50);
    // The player's 13 wins stand behind the other owner's 50, so the expected last entry is the
    // rank "2" and not the score "13".
    server->WriteLeaderboardRecord("LEADERBOARD_WIN_OVERALL", userId, "mira", 13);
    StartServiceSettled();

    // The second board does not exist yet: its read fails and ends the call with what was read.
    EXPECT_NE(FailureOf(service->FetchUserRecords()), "");
    EXPECT_EQ(*service->GetRecords(), std::vector<std::string>{"4"});
    // The two requests are board 1 and the failing board 2. Board 3 exists and has a row for the
    // player, yet it is not asked for once the sequence has ended.
    EXPECT_EQ(transport->Requests(gameserver::ops::kLeaderboardAround).size(), 2u);

    server->CreateLeaderboard("LEADERBOARD_WIN_MATCH_2");
    // Without clearing, the two requests of the failed fetch would be counted with the four of the
    // next one.
    transport->Clear();
    Run(service->FetchUserRecords());
    EXPECT_EQ(*service->GetRecords(), (std::vector<std::string>{"4", "", "9", "2"}))
        << "no row on the second board leaves that entry empty";
    auto reads = transport->Requests(gameserver::ops::kLeaderboardAround);
    ASSERT_EQ(reads.size(), 4u);
    EXPECT_EQ(Json::parse(reads[1].Body)["LeaderboardId"], "LEADERBOARD_WIN_MATCH_2");
    EXPECT_EQ(Json::parse(reads[3].Body)["LeaderboardId"], "LEADERBOARD_WIN_OVERALL");
    // One row is enough here, since the read asks for the rows around the player and needs just
    // the player's own.
    EXPECT_EQ(Json::parse(reads[3].Body)["Limit"], 1);
    EXPECT_TRUE(errors.empty());
}

// A leaderboard call keeps asking while the server gives a cursor and joins the pages, whereas a
// tournament call stops after its first page. The request counts tell the two apart, so the
// recorded traffic is cleared before each new count.
TEST_F(UserDatabaseAccountTest, LeaderboardsFollowTheCursorAndTournamentsReadOnePage) {
    AddBoardRows("LEADERBOARD_WIN_MATCH_1", 120);
    StartServiceSettled();
    auto rows = Run(service->LeaderboardCall("LEADERBOARD_WIN_MATCH_1"));
    ASSERT_EQ(rows.size(), 120u);
    // Three requests for 120 rows mean that the cursor was followed twice. The checks on the first
    // and last row show that the pages were joined in order.
    EXPECT_EQ(transport->Requests(gameserver::ops::kLeaderboardList).size(), 3u);
    // Positions and points are texts, and positions count from 1.
    EXPECT_EQ(rows[0].Position, "1");
    EXPECT_EQ(rows[0].PlayerName, "player0");
    EXPECT_EQ(rows[0].Points, "1000");
    EXPECT_EQ(rows[119].Position, "120");

    transport->Clear();
    AddBoardRows("small", 3);
    EXPECT_EQ(Run(service->LeaderboardCall("small")).size(), 3u);
    // A board that fits on one page costs one request: no extra read is made to find out that
    // nothing follows.
    EXPECT_EQ(transport->Requests(gameserver::ops::kLeaderboardList).size(), 1u);

    gameserver::Tournament tournament;
    tournament.Id = "LEADERBOARD_TOURNAMENT";
    // The end lies an hour ahead of the test clock, so the tournament has not ended when the
    // records are written.
    tournament.EndActive = static_cast<std::uint32_t>(clock.NowSeconds() + 3600);
    server->CreateTournament(tournament);
    // Sixty records are more than the 50 rows answered below, so a further page exists and the
    // single request shows that it is not fetched.
    for (int i = 0; i < 60; ++i)
        server->WriteTournamentRecord("LEADERBOARD_TOURNAMENT", "owner-" + std::to_string(i),
                                      "p" + std::to_string(i), 100 + i);
    transport->Clear();
    EXPECT_EQ(Run(service->TournamentCall("LEADERBOARD_TOURNAMENT")).size(), 50u);
    EXPECT_EQ(transport->Requests(gameserver::ops::kTournamentRecords).size(), 1u);

    // The player's own row: absent fields without a row.
    LeaderboardObject none = Run(service->TournamentSelfCall("LEADERBOARD_TOURNAMENT"));
    EXPECT_TRUE(none.Position.IsNull() && none.Points.IsNull() && none.PlayerName.IsNull());
    // A score of 500 beats the best of the others, which is 100 + 59 = 159, so the player's own
    // row must come back as position 1.
    server->WriteTournamentRecord("LEADERBOARD_TOURNAMENT", userId, "mira", 500);
    LeaderboardObject mine = Run(service->TournamentSelfCall("LEADERBOARD_TOURNAMENT"));
    EXPECT_EQ(mine.Position, "1");
    EXPECT_EQ(mine.PlayerName, "mira");

    EXPECT_NE(FailureOf(service->LeaderboardCall("no-such-board")), "") << "nothing is caught";
    EXPECT_TRUE(errors.empty());
}

// Accepting a mail makes the server grant the rewards, after which the service refreshes its
// wallet and then answers. A caller that gets the answer can therefore read the new balance at
// once.
TEST_F(UserDatabaseAccountTest, TakingAMailRefreshesTheWalletOnceBeforeAnswering) {
    StoreCatalogue("Items", "bioCodeShift", R"({"id":"bioCodeShift","name":"Bio"})");
    Store("PlayerMail", "mail-1",
          R"({"key":"mail-1","message":"Hi","received":false,"rewards":[)"
          R"({"type":0,"quantity":200,"coin":6},{"type":1,"quantity":1,"item":"bioCodeShift"}]})");
    StartServiceSettled();

    // The task is kept rather than passed to Run, because the test has to see how many wallet
    // events had happened at the moment it completed.
    auto reading = service->ReadEmail(MailPayload{.Id = "mail-1", .Accept = true});
    std::size_t eventsAtAnswer = 0;
    // The predicate overwrites the count at each poll, so the value left over belongs to the poll
    // that found the task complete. A refresh started but not awaited would leave 0 here.
    Settle([&] {
        eventsAtAnswer = walletEvents.size();
        return reading.IsCompleted();
    });
    UserResponse taken = reading.Result();
    EXPECT_TRUE(taken.success);
    EXPECT_EQ(walletEvents.size(), 1u);
    EXPECT_EQ(eventsAtAnswer, 1u) << "the refresh is awaited before the answer";
    // The mail pays 200 credits, so a cached 700 means that the wallet held 500 before and that
    // the refresh reached the cache as well as the server.
    EXPECT_EQ(service->FetchWallet()->Credits, 700);
    EXPECT_EQ(ServerStack("bioCodeShift"), 1u);
    auto gifts = Run(client->ListNotificationsAsync(session, 10)).Notifications;
    ASSERT_EQ(gifts.size(), 1u) << "the server sends a receipt";
    EXPECT_EQ(gifts[0].Code, 1) << "informational: a notice to dismiss, not a gift to claim";
    // A receipt: a claimable mail id in it would claim the mail again when accepted.
    EXPECT_FALSE(Json::parse(gifts[0].Content).contains("mailId"));

    // Refused: the server's text, no refresh, no report.
    UserResponse again = Run(service->ReadEmail(MailPayload{.Id = "mail-1", .Accept = true}));
    // The same mail is accepted a second time. The wallet event count stays at 1, so the refresh
    // depends on the server's success and not merely on the call.
    EXPECT_FALSE(again.success);
    EXPECT_EQ(again.response, "This mail was already received.");
    EXPECT_EQ(walletEvents.size(), 1u);
    EXPECT_TRUE(errors.empty());

    // Declining deletes the mail.
    Store("PlayerMail", "mail-2", R"({"key":"mail-2","rewards":[]})");
    EXPECT_TRUE(Run(service->ReadEmail(MailPayload{.Id = "mail-2", .Accept = false})).success);
    EXPECT_FALSE(server->ReadStorage("PlayerMail", "mail-2", userId));
}

// The three texts contain quotes, braces and path pieces, which would change the shape of a
// request if they were joined into JSON by hand. They must arrive as plain values of one field.
TEST_F(UserDatabaseAccountTest, TextsThePlayerGivesTravelOnlyAsPayloadData) {
    StoreCatalogue("Items", "nameTag", R"({"id":"nameTag","name":"Name Tag"})");
    StoreStack("nameTag", 1);
    StartServiceSettled();

    const std::string code = R"(WELCOME"},{"couponId":"x/../Coupons)";
    const std::string name = R"(Ann "B" /x)";
    const std::string mail = R"(mail"/../../Coupons/welcome)";
    EXPECT_FALSE(Run(service->RedeemCodeCouponAsync(CouponPayload{.CouponID = code})).Success);
    UserResponse renamed = Run(service->ChangeUserDisplayName(name));
    EXPECT_FALSE(Run(service->ReadEmail(MailPayload{.Id = mail, .Accept = true})).success);

    // Comparing parsed JSON shows that each text survives the round trip unchanged, and that the
    // payload has no field beyond the expected ones.
    EXPECT_EQ(OnlyPayload("redeemCouponRpc"), Json({{"couponId", code}}));
    EXPECT_EQ(OnlyPayload("changeUserDisplayNameRpc"), Json({{"displayName", name}}));
    EXPECT_EQ(OnlyPayload("retrieveMailRpc"), Json({{"id", mail}, {"accept", true}}));
    // The names of the RPCs that went out are checked too, so that no part of a given text ends up
    // choosing what is called.
    for (const auto& request : transport->Requests(gameserver::ops::kRpc)) {
        const std::string id = Json::parse(request.Body)["Id"];
        EXPECT_TRUE(id == "redeemCouponRpc" || id == "changeUserDisplayNameRpc" ||
                    id == "retrieveMailRpc")
            << id;
    }

    ASSERT_TRUE(renamed.success);
    EXPECT_EQ(renamed.response, name);
    EXPECT_EQ(server->FindAccount(userId)->User.DisplayName, name);
    // The tag count follows the three renames: the first name leaves it at 1, Bea takes it to 0,
    // and Cy is refused because none is left.
    EXPECT_EQ(ServerStack("nameTag"), 1u) << "a player's first name is free";
    ASSERT_TRUE(Run(service->ChangeUserDisplayName("Bea")).success);
    EXPECT_EQ(ServerStack("nameTag"), 0u) << "a rename spends the name tag";
    UserResponse noTag = Run(service->ChangeUserDisplayName("Cy"));
    EXPECT_FALSE(noTag.success);
    EXPECT_EQ(noTag.response, "You need a name tag to change your name.");
}

// The limit is 16 UTF-16 units. Counting bytes would refuse names that fit, and counting code
// points would accept names that are too long, so the cases are picked to separate the three ways
// of counting.
TEST_F(UserDatabaseAccountTest, ADisplayNameIsLimitedInUtf16UnitsAsTheNameFieldCountsThem) {
    StartServiceSettled();
    const std::string e = "\xC3\xA9";             // one unit, two bytes
    const std::string clef = "\xF0\x9D\x84\x9E";  // two units, four bytes
    std::string sixteen, seventeen;
    for (int i = 0; i < 16; ++i)
        sixteen += e;
    seventeen = sixteen + e;
    struct Case {
        std::string name;
        bool accepted;
    };
    // Sixteen accented letters are 32 bytes and pass, which rules out a byte limit of 16. Fifteen
    // letters and a clef are 16 code points but 17 units and are refused. In the last case the hex
    // escape ends before the n, so the name holds one control character.
    const Case cases[] = {
        {sixteen, true},                       // 32 bytes, 16 units
        {seventeen, false},                    // 17 units
        {std::string(15, 'a') + clef, false},  // 17 units
        {"  Ann  ", true},                     // trimmed by the server
        {"   ", false},
        {"An\x01n", false},
    };
    for (const auto& c : cases) {
        const UserResponse answer = Run(service->ChangeUserDisplayName(c.name));
        EXPECT_EQ(answer.success, c.accepted) << c.name;
        if (!c.accepted)
            EXPECT_EQ(answer.response, "This name cannot be used.") << c.name;
        // Only the first accepted name is free; give the later ones a tag each.
        StoreStack("nameTag", 1);
    }
    // The cases share one account, so this is the last accepted name with its spaces trimmed. The
    // two refused names after it left it alone.
    EXPECT_EQ(server->FindAccount(userId)->User.DisplayName, "Ann");
}

// The coupon is stored under the key welcome but redeemed by its code WELCOME. Its 100 credits
// take the wallet to 600 once, and the later attempts leave it there.
TEST_F(UserDatabaseAccountTest, ACouponIsRedeemedOncePerPlayer) {
    StoreCatalogue("Coupons", "welcome",
                   R"({"code":"WELCOME","rewards":[{"type":0,"quantity":100,"coin":6}]})");
    StartServiceSettled();
    EXPECT_TRUE(Run(service->RedeemCodeCouponAsync(CouponPayload{.CouponID = "WELCOME"})).Success);
    EXPECT_EQ(ServerWallet()["credits"], 600);
    EXPECT_FALSE(Run(service->RedeemCodeCouponAsync(CouponPayload{.CouponID = "WELCOME"})).Success);
    EXPECT_FALSE(Run(service->RedeemCodeCouponAsync(CouponPayload{.CouponID = "welcome"})).Success);
    EXPECT_EQ(ServerWallet()["credits"], 600);

    SetUnreachable(true);
    EXPECT_FALSE(Run(service->RedeemCodeCouponAsync(CouponPayload{.CouponID = "WELCOME"})).Success);
    // Two refusals came before the unreachable call, so a count of 1 shows that a refusal is an
    // ordinary answer and not an error.
    EXPECT_EQ(errors.size(), 1u) << "only the failed call is reported";
}

// Three account actions that differ in how they fail: the count gives a null text, the deletion
// request gives an unsuccessful response, and the notification removal passes its failure to the
// caller.
TEST_F(UserDatabaseAccountTest, DeletionOnlineCountAndNotificationRemoval) {
    StartServiceSettled();
    UserResponse deletion = Run(service->RequestAccountDeletion());
    EXPECT_TRUE(deletion.success);
    EXPECT_EQ(transport->Rpcs("requestAccountDeletionRpc").at(0)["Payload"], "")
        << "the deletion request has an empty body";
    EXPECT_EQ(Json::parse(server->FindAccount(userId)->User.Metadata)["deletionRequested"], true);

    // The test supplies this RPC itself so that the count is known. The handler's text comes back
    // to the caller as it is.
    server->RegisterRpc(
        "getUsersCountOnlineStatusRpc",
        [](const auto&, const std::string&) -> std::optional<std::string> { return "3"; });
    EXPECT_EQ(Run(service->GetUsersCountOnlineStatus()), "3");

    const std::string first = server->SendNotification(userId, "one", "{}", 1);
    const std::string second = server->SendNotification(userId, "two", "{}", 1);
    gameserver::Notification notification;
    notification.Id = first;
    Run(service->RemoveNotification(notification));
    auto deletes = transport->Requests(gameserver::ops::kNotificationDelete);
    ASSERT_EQ(deletes.size(), 1u);
    // A single id still travels as a list, here with one element.
    EXPECT_EQ(Json::parse(deletes[0].Body)["Ids"], Json::array({first}));
    auto left = Run(client->ListNotificationsAsync(session, 10));
    ASSERT_EQ(left.Notifications.size(), 1u);
    EXPECT_EQ(left.Notifications[0].Id, second);

    SetUnreachable(true);
    EXPECT_TRUE(Run(service->GetUsersCountOnlineStatus()).IsNull()) << "no text on a failure";
    EXPECT_FALSE(Run(service->RequestAccountDeletion()).success);
    EXPECT_NE(FailureOf(service->RemoveNotification(notification)), "") << "not caught";
    // Three calls failed but two were reported. The removal is the one missing, since its failure
    // already reached the caller.
    EXPECT_EQ(errors.size(), 2u);
}

}  // namespace
}  // namespace gorvane
