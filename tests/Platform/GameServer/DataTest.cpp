/*
 * Checks the stored game data a signed-in player works with: rankings, tournaments, friends,
 * profile changes and purchase receipts. The fixture signs in one player, and each test adds what
 * else it needs, either directly on the server or through a second account. Results are then read
 * back through the client, so paging, order and error statuses are covered along with the data
 * itself.
 */
#include <gtest/gtest.h>

#include "tests/Platform/GameServer/GameServerFixture.h"
#include "tests/Support/TestSubscriptions.h"

namespace gorvane::gameserver::testing {
namespace {

class DataTest : public GameServerTest {
protected:
    DataTest() { player = SignInDevice("device-player", "player"); }
    SessionPtr player;
};

TEST_F(DataTest, LeaderboardsRankPageAndListAroundAnOwner) {
    server->CreateLeaderboard("LEADERBOARD_WIN_OVERALL");
    // Gives user-0 to user-119 the scores 0 to 119, so each score occurs once before the player's
    // own record joins.
    for (int i = 0; i < 120; ++i)
        server->WriteLeaderboardRecord("LEADERBOARD_WIN_OVERALL", "user-" + std::to_string(i),
                                       "name" + std::to_string(i), i);
    // Makes the player's record later than that of user-60, who has the same score, so the tie can
    // be settled by time.
    clock.AdvanceSeconds(1);
    server->WriteLeaderboardRecord("LEADERBOARD_WIN_OVERALL", player->UserId(), "player", 60);
    server->WriteLeaderboardRecord("LEADERBOARD_WIN_OVERALL", player->UserId(), "player",
                                   10);  // best kept

    std::vector<std::size_t> pages;
    std::vector<LeaderboardRecord> all;
    std::string cursor;
    // The empty cursor stands both for the start and for the end, so the check comes after the
    // first page. The 121 records come as 50, 50 and 21.
    do {
        auto page = Run(client->ListLeaderboardRecordsAsync(player, "LEADERBOARD_WIN_OVERALL", {},
                                                            std::nullopt, 50, cursor));
        pages.push_back(page.Records.size());
        all.insert(all.end(), page.Records.begin(), page.Records.end());
        cursor = page.NextCursor;
    } while (!cursor.empty());
    EXPECT_EQ(pages, (std::vector<std::size_t>{50, 50, 21}));
    EXPECT_EQ(all.front().Score, 119);
    EXPECT_EQ(all.front().Rank, 1);
    // Ranks count on over the pages and do not start again with each one.
    EXPECT_EQ(all.back().Rank, 121);

    auto around = Run(client->ListLeaderboardRecordsAroundOwnerAsync(
        player, "LEADERBOARD_WIN_OVERALL", player->UserId(), std::nullopt, 1));
    ASSERT_EQ(around.Records.size(), 1u);
    EXPECT_EQ(around.Records[0].OwnerId, player->UserId());
    EXPECT_EQ(around.Records[0].Score, 60);
    // Scores 61 to 119 make 59 better records and user-60 comes first in the tie, so the player
    // follows at 61.
    EXPECT_EQ(around.Records[0].Rank, 61)
        << "59 players scored more and the tie went to the earlier record";

    auto nobody = Run(client->ListLeaderboardRecordsAroundOwnerAsync(
        player, "LEADERBOARD_WIN_OVERALL", "unknown", std::nullopt, 1));
    // An owner without a record gives an empty list, whereas a board that does not exist is an
    // error.
    EXPECT_TRUE(nobody.Records.empty());
    EXPECT_EQ(ApiStatus(client->ListLeaderboardRecordsAsync(player, "NO_SUCH_BOARD")), 404);
}

TEST_F(DataTest, TournamentsListByCategoryWithTheirRecords) {
    Tournament weekly;
    weekly.Id = "LEADERBOARD_TOURNAMENT";
    weekly.Category = 2;
    weekly.EndActive = 1'800'000'000;
    server->CreateTournament(weekly);
    Tournament other;
    other.Id = "OTHER";
    other.Category = 50;
    server->CreateTournament(other);
    for (int i = 0; i < 60; ++i)
        server->WriteTournamentRecord("LEADERBOARD_TOURNAMENT", "user-" + std::to_string(i), "u",
                                      i);

    // Asks for categories 0 to 10, which takes in the one with 2 and leaves out the one with 50.
    auto listed = Run(client->ListTournamentsAsync(player, 0, 10, std::nullopt, std::nullopt, 1));
    ASSERT_EQ(listed.Tournaments.size(), 1u);
    EXPECT_EQ(listed.Tournaments[0].Id, "LEADERBOARD_TOURNAMENT");
    EXPECT_EQ(listed.Tournaments[0].EndActive, 1'800'000'000u);
    // The size follows from the 60 records written above, as the test never sets it.
    EXPECT_EQ(listed.Tournaments[0].Size, 60);

    auto first = Run(
        client->ListTournamentRecordsAsync(player, "LEADERBOARD_TOURNAMENT", {}, std::nullopt, 50));
    EXPECT_EQ(first.Records.size(), 50u);
    // Fifty of the 60 records fill the page, so a cursor for the other ten must come back.
    EXPECT_FALSE(first.NextCursor.empty());
    EXPECT_EQ(ApiStatus(client->ListTournamentRecordsAsync(player, "LEADERBOARD_WIN_OVERALL")),
              404);
}

TEST_F(DataTest, FriendRequestsNotifyAndBecomeMutual) {
    Inbox<Notification> buddyInbox;
    Inbox<Notification> playerInbox;
    SessionPtr friendSession = SignInDevice("device-friend", "buddy");
    auto buddySocket = Connect(friendSession);
    auto playerSocket = Connect(player);
    gorvane::testing::KeepForTest(buddySocket->ReceivedNotification().Add(buddyInbox.Listener()));
    gorvane::testing::KeepForTest(playerSocket->ReceivedNotification().Add(playerInbox.Listener()));

    // The friend is named by user name here, in the second list. The answer further down uses the
    // first list, which takes user ids.
    Run(client->AddFriendsAsync(player, {}, {"buddy"}));
    ASSERT_TRUE(buddyInbox.WaitFor(1));
    EXPECT_EQ(buddyInbox.Items()[0].Code, kNotificationFriendRequest);
    EXPECT_EQ(buddyInbox.Items()[0].SenderId, player->UserId());
    auto pending = Run(client->ListFriendsAsync(player, std::nullopt, 100));
    ASSERT_EQ(pending.Friends.size(), 1u);
    // One request is seen from two sides: sent for the player, received for the friend.
    EXPECT_EQ(pending.Friends[0].State, FriendState::InviteSent);
    EXPECT_EQ(Run(client->ListFriendsAsync(friendSession, FriendState::InviteReceived, 100))
                  .Friends.size(),
              1u);

    // Accepting is the same call made in the other direction. It finds the open invitation and
    // turns both sides into friends.
    Run(client->AddFriendsAsync(friendSession, {player->UserId()}));
    ASSERT_TRUE(playerInbox.WaitFor(1));
    EXPECT_EQ(playerInbox.Items()[0].Code, kNotificationFriendAccepted);
    auto mutual = Run(client->ListFriendsAsync(player, FriendState::Friend, 100));
    ASSERT_EQ(mutual.Friends.size(), 1u);
    EXPECT_EQ(mutual.Friends[0].User.Username, "buddy");
    // Only one friendship exists by now, and the account counts it.
    EXPECT_EQ(Run(client->GetAccountAsync(player)).User.EdgeCount, 1);

    EXPECT_EQ(ApiStatus(client->AddFriendsAsync(player, {player->UserId()})), 400);
    // Removal by one side is enough: the player's list is empty too, without a call of their own.
    Run(client->DeleteFriendsAsync(friendSession, {player->UserId()}));
    EXPECT_TRUE(Run(client->ListFriendsAsync(player, std::nullopt, 100)).Friends.empty());
}

TEST_F(DataTest, AccountUpdatesKeepUserNamesUnique) {
    SignInDevice("device-second", "taken");
    AccountUpdate update;
    update.DisplayName = "Trainer Red";
    update.AvatarUrl = "MaleTrainer_4";
    Run(client->UpdateAccountAsync(player, update));
    // Three users are asked for and two come back, because an unknown name is left out and is no
    // error. Those found by id come before those found by name.
    auto users = Run(client->GetUsersAsync(player, {player->UserId()}, {"taken", "missing"}));
    ASSERT_EQ(users.size(), 2u);
    EXPECT_EQ(users[0].DisplayName, "Trainer Red");
    EXPECT_EQ(users[0].AvatarUrl, "MaleTrainer_4");
    EXPECT_EQ(users[1].Username, "taken");

    AccountUpdate clash;
    // Only the user name is set, so the clash with the second account is the reason for the 409.
    clash.Username = "taken";
    EXPECT_EQ(ApiStatus(client->UpdateAccountAsync(player, clash)), 409);
}

TEST_F(DataTest, PurchaseReceiptsAreValidatedOnceAndRemembered) {
    // The inner json member is itself JSON text inside a string, so its quotes are escaped and it
    // has to be parsed a second time to reach the order id.
    const std::string receipt =
        R"({"json":"{\"orderId\":\"GPA.1\",\"productId\":\"com.brinewick.gorvane.200credits\"}","signature":"s"})";
    auto first = Run(client->ValidatePurchaseGoogleAsync(player, receipt));
    ASSERT_EQ(first.ValidatedPurchases.size(), 1u);
    EXPECT_EQ(first.ValidatedPurchases[0].TransactionId, "GPA.1");
    EXPECT_EQ(first.ValidatedPurchases[0].ProductId, "com.brinewick.gorvane.200credits");
    EXPECT_FALSE(first.ValidatedPurchases[0].SeenBefore);
    // The same receipt is accepted again without an error; only the flag tells the caller that it
    // was used before, so a reward should depend on that flag.
    EXPECT_TRUE(
        Run(client->ValidatePurchaseGoogleAsync(player, receipt)).ValidatedPurchases[0].SeenBefore);
    EXPECT_EQ(ApiStatus(client->ValidatePurchaseGoogleAsync(player, "not a receipt")), 400);
}

}  // namespace
}  // namespace gorvane::gameserver::testing
