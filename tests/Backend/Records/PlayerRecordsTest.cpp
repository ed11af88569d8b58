/*
 * Checks the records that belong to a player: notifications, account metadata, favourites,
 * reserved coins, missions, teams and mail, along with the screen resolution table and the
 * leaderboard row. The JSON records are parsed from literals or a fixture to pin member names,
 * absent values and null entries. The last two tests use no JSON: they check the order of a fixed
 * table and the order of constructor arguments.
 */
#include <gtest/gtest.h>

#include "Backend/Dbos/Dbos.h"
#include "Backend/Struct/Struct.h"
#include "Backend/Types/LootPotType.h"
#include "RecordTestSupport.h"
#include "tests/Support/RecordFixtures.h"

namespace gorvane {
namespace {

TEST(PlayerRecords, NotificationContentRoundTripAndItsCode) {
    auto content =
        testing::ExpectRoundTrip<std::shared_ptr<NotificationContent>>(fixtures::Notification);
    ASSERT_TRUE(content);
    EXPECT_EQ(content->type, NotificationType::UserGift);
    EXPECT_EQ(content->Code, NotificationCode::GIFT);
    EXPECT_EQ(content->rewards.size(), 2u);
    EXPECT_EQ(content->rewards[0]->coin, 6);
    EXPECT_TRUE(content->monsterIds.IsNull());

    // The code is found under either letter case and given as a number, with 2 for REQUEST and 3
    // for GIFT.
    EXPECT_EQ(json::FromJson<NotificationContent>(R"({"code":2})").Code, NotificationCode::REQUEST);
    EXPECT_EQ(json::FromJson<NotificationContent>(R"({"Code":3})").Code, NotificationCode::GIFT);
    // A text that names no notification type throws; it does not fall back to a default type.
    EXPECT_THROW(json::FromJson<NotificationContent>(R"({"type":"Unknown"})"), json::JsonError);
}

TEST(PlayerRecords, AccountMetadataWithoutCountsHasThemAbsent) {
    auto metadata = json::FromJson<UserMetadataDbo>(
        R"({"userReferral":"ref-1","currentBattleTeamModeTwo":{"id":"t2","monsterIds":["a","b"]}})");
    // Missing counts stay absent and do not become 0, so code that shows them has to choose its
    // own default.
    EXPECT_FALSE(metadata.wins);
    EXPECT_FALSE(metadata.loses);
    EXPECT_FALSE(metadata.battles);
    EXPECT_FALSE(metadata.hoursPlayed);
    EXPECT_FALSE(metadata.currentBattleTeam);
    ASSERT_TRUE(metadata.currentBattleTeamModeTwo);
    EXPECT_EQ(metadata.currentBattleTeamModeTwo->monsterIds[1], "b");
    // Comparing the optional with 3 is true just when it holds a value and that value is 3, so no
    // separate presence check is needed.
    EXPECT_EQ(json::FromJson<UserMetadataDbo>(R"({"wins":3,"hoursPlayed":1.5})").wins, 3);
}

TEST(PlayerRecords, FavouritesListIsFoundIgnoringCaseOnly) {
    // The JSON name has no "s" after "monster", although the field does. Letter case is ignored,
    // so "monsterreference" matches, but the extra letter in "monstersReference" makes it an
    // unknown member. That body then gives a null list and no error.
    EXPECT_EQ(json::FromJson<FavoriteMonstersDbo>(R"({"monsterreference":[{"id":"a"}]})")
                  .MonstersReference[0]
                  .Id,
              "a");
    EXPECT_TRUE(json::FromJson<FavoriteMonstersDbo>(R"({"monstersReference":[{"id":"a"}]})")
                    .MonstersReference.IsNull());
}

TEST(PlayerRecords, ReservedPotHoldsTheLootPotNumber) {
    auto pot = json::FromJson<ReserveCoinsDbo>(R"({"value":25000})");
    // The enumerator's number is the stored amount itself, so 25000 casts directly to Whale.
    // Renumbering LootPotType would change what a stored value means.
    EXPECT_EQ(static_cast<LootPotType>(static_cast<int>(pot.Value)), LootPotType::Whale);
}

TEST(PlayerRecords, PlayerProgressRecordsRoundTrip) {
    testing::ExpectRoundTrip<MissionValue>(
        R"({"missions":[{"name":"Win","id":"m1","description":"Win 3","classification":4,)"
        R"("missionProgression":{"missionType":5,"total":3,"progression":1.0,"genesis":null},)"
        R"("reward":10,"completed":false,"startTime":1,"finishTime":2}]})");
    testing::ExpectRoundTrip<BattleTeamDbo>(
        R"({"id":"t1","teamName":"Fire","monsterIds":["a","b","c"],"battleMode":3})");
    // The null after the first scene has to survive the round trip, so code that walks this list
    // must expect null entries.
    testing::ExpectRoundTrip<IntroDialoguesProgressionDbo>(
        R"({"sceneIntroProgress":[{"sceneName":"Home","isDone":true},null]})");
    testing::ExpectRoundTrip<Mail>(
        R"({"key":"mail-9","message":"Hi","sender":"u-42","received":false,"rewards":null})");
    testing::ExpectRoundTrip<json::List<PlayerDbo>>(
        R"([{"id":"u1","username":"mira","avatarUrl":"a-3","online":true}])");
    testing::ExpectRoundTrip<ChangeLogDbo>(R"({"version":"1.2.0","content":"- fixes"})");
}

TEST(PlayerRecords, ScreenResolutionsHoldExactlyFourInOrder) {
    const auto& table = ScreenResolutions::GameResolution;
    std::vector<std::string> keys;
    // The keys are gathered by iterating, because lookups would show neither the order nor an
    // extra entry. The order follows no sorting, as 960x540 stands before 1366x768, so the table
    // must keep the order it was filled in.
    for (const auto& [key, size] : table) {
        keys.push_back(key);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"1920x1080", "960x540", "1366x768", "683x384"}));
    EXPECT_EQ(table.at("1366x768").Height, 768);
    EXPECT_FALSE(table.contains("1280x720"));
}

TEST(PlayerRecords, LeaderboardRowsAreBuiltFromPositionNameAndPoints) {
    // The three arguments are all texts, so a swapped pair would still compile; three different
    // values reveal it. Points need converting before rows are ranked, since as text "4200" sorts
    // before "900".
    LeaderboardObject row("1", "mira", "4200");
    EXPECT_EQ(row.Position, "1");
    EXPECT_EQ(row.PlayerName, "mira");
    EXPECT_EQ(row.Points, "4200");
}

}  // namespace
}  // namespace gorvane
