// Saved and current battle teams, the last battle team, the default monster and favourites.
#include <string>
#include <vector>

#include "Backend/Dbos/FavoriteMonstersDbo.h"
#include "Platform/GameServer/Wire.h"
#include "tests/Backend/Systems/PlayerDataTestSupport.h"

namespace gorvane::testing {
namespace {

using gameserver::TransportRequest;
namespace ops = gameserver::ops;

// Drives the player data service against a test server seeded with one player, and compares what
// the service returns, what it announces and what the server then holds. The fixture writes
// account metadata, a roster and one saved team before a test starts the service, so the first
// loads already find them. A test then calls the service, waits with Await or Step, and checks the
// returned lists along with the event and error logs. Some lists are updated in place, so a
// pointer fetched early shows later changes. Failures are injected by giving the transport an
// intercept hook.
std::vector<std::string> IdsOf(const std::vector<MonsterReferenceDbo>& references) {
    std::vector<std::string> ids;
    for (const auto& reference : references)
        ids.push_back(reference.Id.Str());
    return ids;
}

class UserDatabaseTeamsTest : public PlayerDataTest {
protected:
    UserDatabaseTeamsTest() {
        // Three metadata shapes are seeded on purpose: two filled entries with different modes and
        // one null. Loading the current teams must therefore give two teams, not three. The wins
        // field is unrelated data sharing the same metadata.
        userId = AddPlayer("device-1", R"({
            "wins": 3,
            "currentBattleTeam": {"id":"last","teamName":"","battleMode":1,"monsterIds":["2"]},
            "currentBattleTeamModeTwo": {"id":"t2","teamName":"Pair","battleMode":2,
                                         "monsterIds":["2","9"]},
            "currentBattleTeamModeThree": null
        })");
        // The team calls are checked against this roster: 2, 9 and 10 are accepted, while 404 is
        // unknown.
        StoreRoster(userId, {"2", "9", "10"});
        Store(userId, "BattleTeams", "team-1",
              R"({"id":"team-1","teamName":"Reds","monsterIds":["2","9","10"],"battleMode":3})");
    }

    // Reads the server's copy, not the service's cache, so a test can tell a changed list from a
    // saved one. A missing object gives "(none)", which keeps it distinct from a stored but empty
    // list.
    std::vector<std::string> StoredFavorites() {
        auto object = server->ReadStorage("Favorites", "FavoriteMonsters", userId);
        if (!object)
            return {"(none)"};
        return IdsOf(json::FromJson<FavoriteMonstersDbo>(object->Value).MonstersReference.Items());
    }

    std::string userId;
};

TEST_F(UserDatabaseTeamsTest, SavedTeamsLoadOnceAfterLoginAndSavingATeamDoesNotChangeThem) {
    // These 120 teams plus team-1 make 121, more than one list answer carries, so the load has to
    // follow up with a second request.
    for (int i = 0; i < 120; ++i)
        Store(userId, "BattleTeams", "more-" + std::to_string(i),
              R"({"id":"m","teamName":"More","monsterIds":["2"],"battleMode":1})");
    auto service = StartService("device-1");
    EXPECT_EQ(transport->Count(ops::kStorageList, "BattleTeams"), 2u);
    auto teams = service->FetchBattleTeams();
    ASSERT_EQ(teams->size(), 121u);
    ASSERT_EQ(teamEvents.size(), 1u);
    // The event carries the very list that FetchBattleTeams returns, not an equal copy.
    EXPECT_EQ(teamEvents[0], teams);

    SetBattleTeamPayload payload;
    payload.TeamName = "Blues";
    payload.MonsterIds = json::List<json::Text>{"9", "10"};
    payload.BattleMode = BattleMode::x2;
    SetBattleTeamResponse saved = Await(service->SetBattleTeamAsync(payload));
    ASSERT_TRUE(saved.Success);
    EXPECT_FALSE(saved.TeamId.IsNullOrEmpty());
    EXPECT_TRUE(server->ReadStorage("BattleTeams", saved.TeamId.Str(), userId).has_value());
    // The server now holds 122 teams, but the cached list stays at the 121 loaded after login.
    EXPECT_EQ(service->FetchBattleTeams()->size(), 121u);

    // A refusal comes back in the response alone; nothing reaches the error log, unlike a failed
    // request.
    payload.MonsterIds = json::List<json::Text>{"9", "9"};
    SetBattleTeamResponse refused = Await(service->SetBattleTeamAsync(payload));
    EXPECT_FALSE(refused.Success);
    EXPECT_EQ(refused.ErrorMessage, "A monster is in the team twice");
    EXPECT_TRUE(errors.empty());
}

TEST_F(UserDatabaseTeamsTest, ASavedTeamThatDoesNotReadEndsTheLoadWithoutAnEvent) {
    // The null battleMode makes this entry unreadable. Although team-1 is fine, the result is all
    // or nothing: the list stays empty, no event is raised and the failure ends up among the
    // unobserved ones.
    Store(userId, "BattleTeams", "team-2", R"({"id":"team-2","battleMode":null})");
    auto service = StartService("device-1");
    EXPECT_TRUE(service->FetchBattleTeams()->empty());
    EXPECT_TRUE(teamEvents.empty());
    EXPECT_EQ(unobserved.size(), 1u);
    EXPECT_TRUE(errors.empty());
}

TEST_F(UserDatabaseTeamsTest, CurrentTeamsComeFromTheTeamEntriesOfTheAccountMetadata) {
    auto service = StartService("device-1");
    auto view = service->FetchCurrentBattleTeam();
    EXPECT_TRUE(view->empty());

    auto teams = Await(service->FetchCurrentBattleTeamAsync());
    // The awaited call fills and returns the same object the earlier synchronous call gave out, so
    // view can be used for the later checks.
    EXPECT_EQ(teams, view);
    ASSERT_EQ(teams->size(), 2u);
    EXPECT_EQ((*teams)[0].Id, "last");
    EXPECT_EQ((*teams)[1].TeamName, "Pair");
    EXPECT_EQ((*teams)[1].TeamBattleMode, BattleMode::x2);

    // Naming a saved team for a mode puts it into the metadata.
    Await(service->SetBattleTeamToBattleAsync({"team-1", BattleMode::x3}));
    Await(service->FetchCurrentBattleTeamAsync());
    ASSERT_EQ(view->size(), 3u);
    EXPECT_EQ((*view)[2].Id, "team-1");

    // Metadata without teams leaves the cache as it was; a team that does not read fails.
    server->SetMetadata(userId, R"({"wins":1})");
    Await(service->FetchCurrentBattleTeamAsync());
    EXPECT_EQ(view->size(), 3u);
    server->SetMetadata(userId, R"({"currentBattleTeam":{"battleMode":"sideways"}})");
    // The read failure goes to the awaiting caller and not to the error log, and the three teams
    // already cached survive it.
    EXPECT_NE(FailureOf(service->FetchCurrentBattleTeamAsync()), "");
    EXPECT_EQ(view->size(), 3u);
    EXPECT_TRUE(errors.empty());
}

TEST_F(UserDatabaseTeamsTest, AFailedAccountReadIsReportedAndThePreviousCurrentTeamsReturned) {
    auto service = StartService("device-1");
    Await(service->FetchCurrentBattleTeamAsync());
    transport->intercept =
        [](const TransportRequest& request) -> std::optional<HookedTransport::Hook> {
        // Returning nullopt lets a request through untouched, so only the account read fails.
        if (request.Operation != ops::kAccountGet)
            return std::nullopt;
        HookedTransport::Hook hook;
        hook.answer = HookedTransport::ErrorAnswer("account unavailable");
        return hook;
    };
    auto teams = Await(service->FetchCurrentBattleTeamAsync());
    // Here the caller gets the two earlier teams instead of an exception, and the failure is
    // logged once.
    EXPECT_EQ(teams->size(), 2u);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].ErrorMessage, "account unavailable");
}

TEST_F(UserDatabaseTeamsTest, BattleMonstersBecomeTheLastTeamAndTheDefaultMonsterIsKept) {
    auto service = StartService("device-1");
    SetBattleMonstersPayload payload;
    payload.MonstersId = json::List<json::Text>{"10", "2"};
    payload.BattleMode = BattleMode::x2;
    EXPECT_TRUE(Await(service->SetBattleMonstersAsync(payload)).Success);
    GetLastBattleTeamResponse last = Await(service->GetLastBattleTeamRpc());
    EXPECT_TRUE(last.Success);
    ASSERT_EQ(last.Monsters.size(), 2u);
    // The order given is kept: 10 was named first, although the roster lists it last.
    EXPECT_EQ(last.Monsters[0], "10");

    payload.MonstersId = json::List<json::Text>{"404"};
    SetBattleMonstersResponse refused = Await(service->SetBattleMonstersAsync(payload));
    EXPECT_FALSE(refused.Success);
    EXPECT_EQ(refused.ErrorMessage, "Unknown monster 404");

    // With no default chosen yet the answer is an empty string, not a failure.
    EXPECT_EQ(Await(service->GetDefaultMonsterAsync()).response, "");
    UserResponse set = Await(service->SetDefaultMonsterAsync({"9"}));
    EXPECT_TRUE(set.success);
    EXPECT_EQ(Await(service->GetDefaultMonsterAsync()).response, "9");
    EXPECT_FALSE(Await(service->SetDefaultMonsterAsync({"404"})).success);
    EXPECT_TRUE(errors.empty());
}

TEST_F(UserDatabaseTeamsTest, TogglingAFavouriteRemovesOrAppendsItAndWritesTheWholeList) {
    Store(userId, "Favorites", "FavoriteMonsters",
          R"({"MonsterReference":[{"id":"2"},{"id":"9"}]})");
    auto service = StartService("device-1");
    auto favorites = service->FetchFavoritesMonsters();
    EXPECT_TRUE(favorites->empty());  // the refresh is still on its way
    Step(5);
    EXPECT_EQ(IdsOf(*favorites), (std::vector<std::string>{"2", "9"}));

    // The same call removes or appends depending on whether the id is present: 2,9 becomes 9, and
    // calling again gives 9,2. A restored favourite goes to the end, not back to its old place.
    Await(service->FavoriteMonsterAsync({"2"}));
    EXPECT_EQ(IdsOf(*favorites), (std::vector<std::string>{"9"}));
    EXPECT_EQ(StoredFavorites(), (std::vector<std::string>{"9"}));
    Await(service->FavoriteMonsterAsync({"2"}));
    EXPECT_EQ(IdsOf(*favorites), (std::vector<std::string>{"9", "2"}));
    EXPECT_EQ(StoredFavorites(), (std::vector<std::string>{"9", "2"}));
    auto stored = server->ReadStorage("Favorites", "FavoriteMonsters", userId);
    EXPECT_EQ(stored->PermissionRead, gameserver::ReadPermission::OwnerRead);
    EXPECT_EQ(stored->PermissionWrite, gameserver::WritePermission::OwnerWrite);

    // A failed write is reported; the list keeps the change.
    transport->intercept =
        [](const TransportRequest& request) -> std::optional<HookedTransport::Hook> {
        if (request.Operation != ops::kStorageWrite)
            return std::nullopt;
        HookedTransport::Hook hook;
        hook.fail = true;
        return hook;
    };
    Await(service->FavoriteMonsterAsync({"10"}));
    EXPECT_EQ(IdsOf(*favorites), (std::vector<std::string>{"9", "2", "10"}));
    // The server still has 9,2 while the list in memory has 9,2,10, so the two differ after a
    // failed write.
    EXPECT_EQ(StoredFavorites(), (std::vector<std::string>{"9", "2"}));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].ErrorMessage, "hooked");
}

TEST_F(UserDatabaseTeamsTest, TheFavouritesRefreshReadsOnlyItsObjectAndKeepsTheListOnFailure) {
    // Same collection, different key: if the refresh took in the whole collection, 10 would show
    // up in the list.
    Store(userId, "Favorites", "Elsewhere", R"({"MonsterReference":[{"id":"10"}]})");
    Store(userId, "Favorites", "FavoriteMonsters", R"({"MonsterReference":[{"id":"9"}]})");
    auto service = StartService("device-1");
    auto favorites = service->FetchFavoritesMonsters();
    Step(5);
    EXPECT_EQ(IdsOf(*favorites), (std::vector<std::string>{"9"}));

    // Neither a null list nor a numeric id replaces the cached favourites, and neither is logged
    // as an error. The transport failure below also keeps the list, but is logged.
    Store(userId, "Favorites", "FavoriteMonsters", R"({"MonsterReference":null})");
    service->FetchFavoritesMonsters();
    Step(5);
    Store(userId, "Favorites", "FavoriteMonsters", R"({"MonsterReference":[{"id":7}]})");
    service->FetchFavoritesMonsters();
    Step(5);
    EXPECT_EQ(IdsOf(*favorites), (std::vector<std::string>{"9"}));
    EXPECT_TRUE(errors.empty());

    transport->intercept =
        [](const TransportRequest& request) -> std::optional<HookedTransport::Hook> {
        if (HookedTransport::CollectionOf(request) != "Favorites")
            return std::nullopt;
        HookedTransport::Hook hook;
        hook.fail = true;
        return hook;
    };
    service->FetchFavoritesMonsters();
    Step(5);
    EXPECT_EQ(IdsOf(*favorites), (std::vector<std::string>{"9"}));
    EXPECT_EQ(errors.size(), 1u);
}

}  // namespace
}  // namespace gorvane::testing
