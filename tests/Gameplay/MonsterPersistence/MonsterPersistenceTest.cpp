// The roster as the pregame screen sets it up and loads it, on the embedded game server with
// the roster handlers and a signed-in player.
#include <gtest/gtest.h>

#include "Backend/Events/SessionEvents.h"
#include "Backend/Services/IUserDatabaseService.h"
#include "Gameplay/MonsterPersistence/MonsterPersistence.h"
#include "tests/Backend/Systems/PlayerDataTestSupport.h"
#include "tests/Support/MonsterDoubles.h"
#include "tests/Support/TestSubscriptions.h"

namespace gorvane {
namespace {

using gameserver::TransportRequest;
using testing::HookedTransport;

// Exercises the monster roster from set-up to logout, reading it back as ids in list order. Most
// tests store a player, start the player data service, set the roster up and then reload it, in
// that order, with some roster answers replaced at the transport. Full reloads rebuild the list,
// merge reloads update it, and the last battle team then fills the team slots. The last fixture
// swaps the server for a data double to reach records with repeated and empty ids.
std::vector<std::string> Ids(const std::vector<MonsterDbo>& monsters) {
    std::vector<std::string> ids;
    for (const auto& monster : monsters)
        ids.push_back(monster.NftId.Str());
    return ids;
}

// Starts no service by itself, so a test can also set up the roster without one. The transport and
// server come from the base fixture.
class MonsterPersistenceTest : public testing::PlayerDataTest {
protected:
    // A player with monsters 3, 1, 2 whose last battle team is `lastTeam`.
    void StartWithLastTeam(const std::string& lastTeam) {
        // The argument is spliced in as raw JSON, so it must be an array text such as
        // ["3","X","1"] or [].
        userId =
            AddPlayer("device-roster", R"({"currentBattleTeam":{"monsterIds":)" + lastTeam + "}}");
        StoreRoster(userId, {"3", "1", "2"});
        // The service starts after the player and the roster are stored, so they are there when it
        // signs in.
        database = StartService("device-roster");
        ASSERT_TRUE(database);
    }

    std::shared_ptr<MonsterPersistence> MakeRoster() {
        auto roster =
            engine::GameObject::Create("MonsterPersistence")->AddComponent<MonsterPersistence>();
        // Subscribed before the set-up so that no slot announcement of a later load is missed.
        gorvane::testing::KeepForTest(roster->OnTeamMembersChange().Add(
            [this](std::int32_t slot) { slots.push_back(slot); }));
        Await(roster->SetupAsync());
        return roster;
    }

    // Answers the wallet-roster RPC with `monsters` instead of the server.
    void AnswerRosterWith(std::vector<MonsterDbo> monsters) {
        // The list is captured by value because the hook runs long after this call has returned. A
        // second call replaces the hook, and other RPCs get nullopt and go on to the server.
        transport->intercept =
            [monsters](const TransportRequest& request) -> std::optional<HookedTransport::Hook> {
            if (HookedTransport::RpcIdOf(request) != "getNFTsFromWalletRpc")
                return std::nullopt;
            GetNFTsResponse answer;
            answer.Success = true;
            answer.Monsters = json::List<MonsterDbo>(monsters);
            HookedTransport::Hook hook;
            hook.answer = gameserver::TransportResponse{
                200,
                nlohmann::json{{"Id", "getNFTsFromWalletRpc"}, {"Payload", json::ToJson(answer)}}
                    .dump()};
            return hook;
        };
    }

    static MonsterDbo Monster(const std::string& id, const std::string& nickname) {
        MonsterDbo monster;
        monster.NftId = id;
        monster.Nickname = nickname;
        return monster;
    }

    std::string userId;
    std::shared_ptr<UserDatabaseSystem> database;
    // Slot numbers in the order they were announced, repeats included.
    std::vector<std::int32_t> slots;
};

TEST_F(MonsterPersistenceTest, SetUpWithoutThePlayerDataServiceItRegistersNothing) {
    auto roster =
        engine::GameObject::Create("MonsterPersistence")->AddComponent<MonsterPersistence>();
    // No player data service is started here. The set-up must return at once and leave neither a
    // locator entry nor a logout listener behind.
    auto setup = roster->SetupAsync();
    ASSERT_TRUE(setup.IsCompleted()) << "the set-up waits for nothing";
    EXPECT_EQ(locator().Get<IMonsterPersistence>(), nullptr);
    EXPECT_EQ(bus().ListenerCount<LogoutEvent>(), 0u);
}

TEST_F(MonsterPersistenceTest, AFullReloadFilesTheRosterAndFillsTheTeamFromTheLastTeam) {
    StartWithLastTeam(R"(["3","X","1"])");
    auto roster = MakeRoster();
    EXPECT_EQ(locator().Get<IMonsterPersistence>().get(),
              static_cast<IMonsterPersistence*>(roster.get()));
    EXPECT_EQ(roster->GetCurrentIndexMonsterDbo().NftId.Str(), "") << "empty before the load";

    EXPECT_TRUE(Await(roster->UpdateMonstersDbo(false)));
    // The records were stored as 3, 1, 2, so this order comes from the service and not from the
    // store.
    EXPECT_EQ(Ids(roster->MonsterDboList()), (std::vector<std::string>{"1", "2", "3"}))
        << "in the player data service's order";
    const auto& team = roster->MonsterBattleTeam();
    EXPECT_EQ(team[0].NftId.Str(), "3");
    EXPECT_EQ(team[1].NftId.Str(), "") << "an id the roster does not hold empties its slot";
    EXPECT_EQ(team[2].NftId.Str(), "1");
    // Slot 1 is announced as well, although the unknown id "X" leaves it empty.
    EXPECT_EQ(slots, (std::vector<std::int32_t>{0, 1, 2}));
    // The selection stands at the start of the list, so the current monster is now "1".
    EXPECT_EQ(roster->GetCurrentIndexMonsterDbo().NftId.Str(), "1");

    // A monster already in the team is neither moved nor announced again.
    slots.clear();
    EXPECT_TRUE(Await(roster->UpdateMonstersDbo(false)));
    // Monsters 3 and 1 already sit in the team and are skipped. "X" is still unknown, so slot 1 is
    // emptied and announced once more.
    EXPECT_EQ(slots, (std::vector<std::int32_t>{1}));
    EXPECT_EQ(roster->MonsterBattleTeam()[0].NftId.Str(), "3");
    EXPECT_TRUE(errors.empty());
}

TEST_F(MonsterPersistenceTest, AMergeReloadReplacesInPlaceAppendsAndKeepsWhatIsNoLongerReturned) {
    StartWithLastTeam("[]");
    auto roster = MakeRoster();
    AnswerRosterWith({Monster("5", "first"), Monster("6", "other")});
    EXPECT_TRUE(Await(roster->UpdateMonstersDbo(false)));
    ASSERT_EQ(roster->MonsterDboDictionary().size(), 2u);

    AnswerRosterWith({Monster("7", "new"), Monster("5", "renamed")});
    Await(roster->HandleUpdateMonsters({}));
    // Monster 5 is replaced at its old place, 6 stays although the answer left it out, and the new
    // 7 goes to the end. The order within the answer does not matter for 5.
    EXPECT_EQ(Ids(roster->MonsterDboList()), (std::vector<std::string>{"5", "6", "7"}));
    EXPECT_EQ(roster->MonsterDboDictionary().at("5").Nickname.Str(), "renamed");

    // A full reload starts from an empty roster.
    AnswerRosterWith({Monster("7", "new")});
    EXPECT_TRUE(Await(roster->UpdateMonstersDbo(false)));
    // Unlike the merge, this reload drops 5 and 6 because the answer no longer holds them.
    EXPECT_EQ(Ids(roster->MonsterDboList()), (std::vector<std::string>{"7"}));
}

TEST_F(MonsterPersistenceTest, AFailedRosterAnswerFailsTheReload) {
    StartWithLastTeam("[]");
    auto roster = MakeRoster();
    transport->intercept =
        [](const TransportRequest& request) -> std::optional<HookedTransport::Hook> {
        if (HookedTransport::RpcIdOf(request) != "getNFTsFromWalletRpc")
            return std::nullopt;
        HookedTransport::Hook hook;
        hook.fail = true;
        return hook;
    };
    // A caller must handle the failed task; checking the returned bool is not enough to notice a
    // lost answer.
    EXPECT_NE(FailureOf(roster->UpdateMonstersDbo(false)), "") << "it never gives false";
    EXPECT_TRUE(roster->MonsterDboList().empty());
}

TEST_F(MonsterPersistenceTest, TheLogoutEndsTheRosterAndItsObject) {
    StartWithLastTeam("[]");
    auto roster = MakeRoster();
    EXPECT_FALSE(roster->CheckMonsterIsFavorite(""));
    bus().Invoke(LogoutEvent{});
    EXPECT_TRUE(roster->IsDestroyed());
    EXPECT_EQ(locator().Get<IMonsterPersistence>(), nullptr);
    bus().Invoke(MonsterCompleteReloadEvent{});
    // The stored player does have monsters, so a listener still attached would fill the list
    // within these frames. The test's own pointer keeps the destroyed component readable.
    Step(5);
    EXPECT_TRUE(roster->MonsterDboList().empty()) << "it no longer listens";
}

using RosterData = testing::RosterDatabase;

// Uses a data double in place of the server, which lets a test hand over records that break the
// usual rules.
class RosterRulesTest : public testing::WorldTest {};

TEST_F(RosterRulesTest, TheFirstRecordOfAnIdWinsAndAnEmptyIdIsNeverAFavourite) {
    auto data = std::make_shared<RosterData>();
    // Two records share the id "5", and the first to arrive must keep its place in the dictionary.
    for (const char* nickname : {"first", "second"}) {
        MonsterDbo monster;
        monster.NftId = "5";
        monster.Nickname = nickname;
        data->monsters.push_back(monster);
    }
    // An empty id is put among the favourites on purpose: a plain search would find it and report
    // an empty slot as a favourite.
    for (const char* id : {"", "5"}) {
        MonsterReferenceDbo favorite;
        favorite.Id = id;
        data->favorites.push_back(favorite);
    }
    RegisterUserData(locator(), data);
    auto roster =
        engine::GameObject::Create("MonsterPersistence")->AddComponent<MonsterPersistence>();
    Await(roster->SetupAsync());
    data->favorites.clear();  // the roster keeps the copy it took at set-up

    EXPECT_TRUE(Await(roster->UpdateMonstersDbo(false)));
    ASSERT_EQ(roster->MonsterDboDictionary().size(), 1u);
    EXPECT_EQ(roster->MonsterDboDictionary().at("5").Nickname.Str(), "first");
    EXPECT_TRUE(roster->CheckMonsterIsFavorite("5"));
    EXPECT_FALSE(roster->CheckMonsterIsFavorite(""));
    EXPECT_FALSE(roster->CheckMonsterIsFavorite("6"));
    for (const auto& slot : roster->MonsterBattleTeam())
        EXPECT_EQ(slot.NftId.Str(), "") << "a failed last-team answer leaves the team as it was";
}

}  // namespace
}  // namespace gorvane
