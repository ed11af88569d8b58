// Roster loading, the monster cache, monster changes, unlocked abilities and level rewards.
#include <string>
#include <vector>

#include "Platform/GameServer/Wire.h"
#include "tests/Backend/Systems/PlayerDataTestSupport.h"

namespace gorvane::testing {
namespace {

using gameserver::TransportRequest;
namespace ops = gameserver::ops;

std::vector<std::string> Ids(const std::vector<MonsterDbo>& monsters) {
    std::vector<std::string> ids;
    for (const auto& monster : monsters)
        ids.push_back(monster.NftId.Str());
    return ids;
}

// Iteration order counts here: the tests expect both 2, 9, 10 and 10, 2, which no single ordering
// of the keys would give. The map must therefore keep the order in which the load filled it.
std::vector<std::string> CacheIds(IUserDatabaseService& service) {
    std::vector<std::string> ids;
    for (const auto& [id, monster] : *service.GetMonsters())
        ids.push_back(id);
    return ids;
}

// The key of the first object a storage read names ("" for other requests).
std::string FirstReadKey(const TransportRequest& request) {
    if (request.Operation != ops::kStorageRead)
        return {};
    auto body = nlohmann::json::parse(request.Body);
    return body["ObjectIds"].empty() ? std::string() : body["ObjectIds"][0].value("Key", "");
}

class UserDatabaseRosterTest : public PlayerDataTest {
protected:
    UserDatabaseRosterTest() {
        // Monster 2 is in the roster but not in the free-to-play metadata, which keeps the two
        // counts apart in the generation tests.
        userId = AddPlayer("device-1", R"({"freeToPlayMonsters":["9","10"]})");
        // Stored as 10, 9, 2, the roster differs from its sorted form, and sorting by text would
        // put 10 first where sorting by integer puts 2.
        StoreRoster(userId, {"10", "9", "2"});
    }

    // Fails the next requests that `match` selects at the transport.
    void FailWhere(std::function<bool(const TransportRequest&)> match) {
        // The transport has one intercept slot, so this replaces an earlier hook and stays until
        // it is replaced or cleared. The predicate is captured by value because the hook runs
        // after this method has returned.
        transport->intercept =
            [match](const TransportRequest& request) -> std::optional<HookedTransport::Hook> {
            if (!match(request))
                return std::nullopt;
            HookedTransport::Hook hook;
            hook.fail = true;
            return hook;
        };
    }

    std::string userId;
};

TEST(UserDatabaseSortTest, IdsCompareAsIntegersAndAnIdThatDoesNotReadNeverMoves) {
    struct Case {
        std::vector<std::string> ids;
        std::vector<std::string> sorted;
    };
    // An id that does not read stays put and splits the list into runs that are sorted apart: 5,
    // 3, x, 2, 1 becomes 3, 5, x, 1, 2. Leading spaces and signs are accepted. 9999999999 exceeds
    // the 32-bit range and acts like x, while both ends of that range still read.
    const Case cases[] = {
        {{"10", "9", "2"}, {"2", "9", "10"}},
        {{"5", "x", "3"}, {"5", "x", "3"}},
        {{"5", "3", "x", "2", "1"}, {"3", "5", "x", "1", "2"}},
        {{" 4", "+3", "-1"}, {"-1", "+3", " 4"}},
        {{"9999999999", "1"}, {"9999999999", "1"}},
        {{"-2147483648", "2147483647", "0"}, {"-2147483648", "0", "2147483647"}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        std::vector<MonsterDbo> monsters;
        for (const auto& id : c.ids)
            monsters.push_back(MonsterDbo{.NftId = id});
        UserDatabaseSystem::SortMonsters(monsters);
        EXPECT_EQ(Ids(monsters), c.sorted);
    }
    // Equal values keep their order; a null id does not read.
    std::vector<MonsterDbo> equal{MonsterDbo{.Nickname = "a", .NftId = "3"},
                                  MonsterDbo{.Nickname = "b", .NftId = "03"},
                                  MonsterDbo{.NftId = json::Text()}, MonsterDbo{.NftId = "1"}};
    UserDatabaseSystem::SortMonsters(equal);
    // Both 3 and 03 read as the integer 3, so a stays ahead of b, and the null id at index 2 keeps
    // the last entry, 1, from moving to the front.
    EXPECT_EQ(equal[0].Nickname, "a");
    EXPECT_EQ(equal[1].Nickname, "b");
    EXPECT_EQ(equal[3].NftId, "1");
}

TEST_F(UserDatabaseRosterTest, TheFirstLoadSortsTheWalletRosterAttachesBodyPartsAndFillsTheCache) {
    auto service = StartService("device-1");
    auto view = service->GetMonsters();
    auto roster = Await(service->FirstLoadFetchMonstersAsync(false));

    EXPECT_EQ(Ids(*roster), (std::vector<std::string>{"2", "9", "10"}));
    for (const auto& monster : *roster) {
        const auto* skin = monster.MonsterBodyPart.Current.TryGet(5);
        ASSERT_NE(skin, nullptr);
        EXPECT_EQ(skin->Id, "skin-" + monster.NftId.Str());
    }
    // The view handed out before the load is the live cache.
    EXPECT_EQ(view, service->GetMonsters());
    EXPECT_EQ(CacheIds(*service), (std::vector<std::string>{"2", "9", "10"}));
    EXPECT_EQ(view->at("9").MonsterBodyPart.Current.at(5).Id, "skin-9");
    // The first load raises no roster event, unlike FetchMonstersAsync with its announce flag set;
    // the caller takes the roster from the awaited result.
    EXPECT_TRUE(monsterEvents.empty());
}

TEST_F(UserDatabaseRosterTest, TheWalletAnswersSuccessFlagIsIgnoredButAMissingListFailsTheLoad) {
    auto service = StartService("device-1");
    Await(service->FirstLoadFetchMonstersAsync(false));
    auto answerWith = [&](const std::string& payload) {
        // Replaces the answer of the wallet call and lets other requests, such as the body part
        // reads, reach the server.
        transport->intercept =
            [payload](const TransportRequest& request) -> std::optional<HookedTransport::Hook> {
            if (HookedTransport::RpcIdOf(request) != "getNFTsFromWalletRpc")
                return std::nullopt;
            HookedTransport::Hook hook;
            hook.answer = gameserver::TransportResponse{
                200, nlohmann::json{{"Id", "getNFTsFromWalletRpc"}, {"Payload", payload}}.dump()};
            return hook;
        };
    };
    answerWith(R"({"success":false,"errorMessage":"later","monsters":[)" + MonsterJson("9") + "]}");
    EXPECT_EQ(Ids(*Await(service->FirstLoadFetchMonstersAsync(false))),
              (std::vector<std::string>{"9"}));

    answerWith(R"({"success":true})");
    // Without a monsters field the load fails before it touches the cache, which still holds 9
    // from the call above, and the failure goes to the caller without a report.
    EXPECT_NE(FailureOf(service->FirstLoadFetchMonstersAsync(false)), "");
    EXPECT_EQ(CacheIds(*service), (std::vector<std::string>{"9"}));
    EXPECT_TRUE(errors.empty());
}

TEST_F(UserDatabaseRosterTest, AReloadTakesTheInGameMonstersOrTheNamedOnesAndReplacesTheCache) {
    auto service = StartService("device-1");

    // No ids: the in-game monsters, sorted, announced.
    auto loaded = Await(service->FetchMonstersAsync(std::nullopt, true, true));
    // The second argument turns the announcement on and the third turns sorting on; without ids
    // the in-game record names the monsters to read.
    EXPECT_EQ(Ids(*loaded), (std::vector<std::string>{"2", "9", "10"}));
    ASSERT_EQ(monsterEvents.size(), 1u);
    EXPECT_EQ(monsterEvents[0], loaded);

    // Named ids with both flags off: the storage answer's order, no announcement.
    loaded = Await(service->FetchMonstersAsync(std::vector<std::string>{"10", "2"}, false, false));
    EXPECT_EQ(Ids(*loaded), (std::vector<std::string>{"10", "2"}));
    EXPECT_EQ(CacheIds(*service), (std::vector<std::string>{"10", "2"}));
    EXPECT_EQ(monsterEvents.size(), 1u);

    // An empty sequence asks storage for nothing and empties the cache.
    const std::size_t reads = transport->Count(ops::kStorageRead, "Monsters");
    // An empty sequence differs from nullopt: it means no monsters, whereas nullopt means the
    // in-game ones. The announcement still goes out, with an empty list.
    loaded = Await(service->FetchMonstersAsync(std::vector<std::string>{}, true, false));
    EXPECT_TRUE(loaded->empty());
    EXPECT_TRUE(service->GetMonsters()->empty());
    ASSERT_EQ(monsterEvents.size(), 2u);
    EXPECT_TRUE(monsterEvents[1]->empty());
    EXPECT_EQ(transport->Count(ops::kStorageRead, "Monsters"), reads);

    // One monster: the cache holds it alone.
    MonsterDbo one = Await(service->FetchSingleMonstersAsync("9", true));
    EXPECT_EQ(one.NftId, "9");
    EXPECT_EQ(CacheIds(*service), (std::vector<std::string>{"9"}));
    EXPECT_EQ(monsterEvents.back()->size(), 1u);
}

TEST_F(UserDatabaseRosterTest, AMissingSingleMonsterEmptiesTheCacheAnnouncesNothingInItAndFails) {
    auto service = StartService("device-1");
    Await(service->FirstLoadFetchMonstersAsync(false));
    // Storage holds no monster 404, so the read gives an empty list. That list replaces the cache
    // and is announced even though the call fails, and the failure does not bring the three loaded
    // monsters back.
    EXPECT_NE(FailureOf(service->FetchSingleMonstersAsync("404", true)), "");
    EXPECT_TRUE(service->GetMonsters()->empty());
    ASSERT_EQ(monsterEvents.size(), 1u);
    EXPECT_TRUE(monsterEvents[0]->empty());
}

TEST_F(UserDatabaseRosterTest, BodyPartsFillByStoredKeyAndAMonsterWithoutThemGetsAnEmptySet) {
    auto service = StartService("device-1");
    Store(userId, "Monsters", "nftId-50", MonsterJson("50"));
    auto monsters =
        Await(service->SetupMonstersBodyDbo({MonsterDbo{.NftId = "50"}, MonsterDbo{.NftId = "2"}}));
    ASSERT_EQ(monsters.size(), 2u);
    EXPECT_TRUE(monsters[0].MonsterBodyPart.Current.IsNull());
    EXPECT_EQ(monsters[1].MonsterBodyPart.Current.at(5).Id, "skin-2");

    auto parts = Await(service->FetchMonsterBodyPartsAsync({"2", "51"}));
    EXPECT_EQ(parts.size(), 2u);
    EXPECT_TRUE(parts.at("51").Current.IsNull());
    EXPECT_EQ(parts.at("2").Current.at(5).Id, "skin-2");

    // A repeated id fails before anything is read, without a report.
    const std::size_t reads = transport->Count(ops::kStorageRead);
    EXPECT_NE(FailureOf(service->FetchMonsterBodyPartsAsync({"2", "2"})), "");
    // A null id fails ahead of the reads just as the repeated id does.
    EXPECT_NE(FailureOf(service->SetupMonstersBodyDbo({MonsterDbo{.NftId = json::Text()}})), "");
    EXPECT_EQ(transport->Count(ops::kStorageRead), reads);
    EXPECT_TRUE(errors.empty());
    // SetupMonstersBodyDbo also fills the cache, in the order it was given. The plain body part
    // read and the two failed calls after it left that content alone.
    EXPECT_EQ(CacheIds(*service), (std::vector<std::string>{"50", "2"}));
}

TEST_F(UserDatabaseRosterTest, FailuresLeaveTheCacheAsItWasAndReportOnlyWhereTheReadsAreGuarded) {
    auto service = StartService("device-1");
    Await(service->FirstLoadFetchMonstersAsync(false));
    const auto before = CacheIds(*service);

    struct Case {
        const char* name;
        std::optional<std::vector<std::string>> ids;
        const char* failingCollection;
        std::size_t reports;
    };
    const std::vector<std::string> named{"9", "2"};
    // The read of named monsters and that of their body parts are guarded and report once before
    // the failure goes on to the caller. On the in-game path neither the record read nor the
    // monster read has such a guard, so it fails with no report.
    const Case cases[] = {
        {"named monsters", named, "Monsters", 1},
        {"in-game monsters", std::nullopt, "Monsters", 0},
        {"in-game record", std::nullopt, "UserInGameMonsters", 0},
        {"body parts", named, "MonsterBodyParts", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string collection = c.failingCollection;
        FailWhere([collection](const TransportRequest& r) {
            return HookedTransport::CollectionOf(r) == collection;
        });
        errors.clear();
        // The hook's failure text arrives unchanged. The cache is replaced once the whole load has
        // succeeded, so a failed body part read leaves the old roster even though the monsters
        // themselves could be read.
        EXPECT_EQ(FailureOf(service->FetchMonstersAsync(c.ids, true, true)), "hooked");
        EXPECT_EQ(errors.size(), c.reports);
        EXPECT_EQ(CacheIds(*service), before);
        EXPECT_TRUE(monsterEvents.empty());
    }
}

TEST_F(UserDatabaseRosterTest, AStoredValueThatDoesNotReadFailsTheWholeLoad) {
    auto service = StartService("device-1");
    Await(service->FirstLoadFetchMonstersAsync(false));
    const auto before = CacheIds(*service);

    // A negative level does not read, and one bad monster out of three fails the load: the other
    // two are not taken on their own.
    Store(userId, "Monsters", "nftId-9", R"({"nftId":"9","level":-1})");
    EXPECT_NE(FailureOf(service->FetchMonstersAsync(std::nullopt, true, true)), "");
    // Monster 9 is restored first, so the second failure can come from the body part alone, whose
    // layer name is not recognised.
    Store(userId, "Monsters", "nftId-9", MonsterJson("9"));
    Store(userId, "MonsterBodyParts", "nftId-10", R"({"current":{"5":{"Layer":"nowhere"}}})");
    EXPECT_NE(FailureOf(service->FetchMonstersAsync(std::nullopt, true, true)), "");

    EXPECT_EQ(CacheIds(*service), before);
    EXPECT_TRUE(monsterEvents.empty());
    EXPECT_TRUE(errors.empty());
}

TEST_F(UserDatabaseRosterTest, WithoutStoredInGameMonstersAReloadFailsTowardsItsCaller) {
    const std::string other = AddPlayer("device-2");
    // The account owns a monster but has no in-game record, so nothing names the monsters to read.
    // The reload fails instead of falling back to the stored ones or to an empty roster.
    Store(other, "Monsters", "nftId-1", MonsterJson("1"));
    auto service = StartService("device-2");
    EXPECT_NE(FailureOf(service->FetchUserInGameMonsters()), "");
    EXPECT_NE(FailureOf(service->FetchMonstersAsync(std::nullopt, true, true)), "");
    EXPECT_TRUE(errors.empty());

    Store(other, "UserInGameMonsters", other, R"({"monstersIds":null})");
    EXPECT_NE(FailureOf(service->FetchUserInGameMonsters()), "");
}

TEST_F(UserDatabaseRosterTest, OfTwoOverlappingReloadsTheOneThatCompletesLastWins) {
    auto service = StartService("device-1");
    // The reload of "10" is answered late; the reload of "2", started after it, arrives first.
    transport->intercept =
        [](const TransportRequest& request) -> std::optional<HookedTransport::Hook> {
        if (FirstReadKey(request) != "nftId-10")
            return std::nullopt;
        // The delay applies to reads whose first key is nftId-10, so the reload of 10 stays
        // pending while that of 2 goes through.
        HookedTransport::Hook hook;
        hook.delayFrames = 20;
        return hook;
    };
    auto slow = service->FetchMonstersAsync(std::vector<std::string>{"10"}, true, false);
    auto fast = service->FetchMonstersAsync(std::vector<std::string>{"2"}, true, false);

    Await(fast);
    EXPECT_FALSE(slow.IsCompleted());
    EXPECT_EQ(CacheIds(*service), (std::vector<std::string>{"2"}));
    Await(slow);
    // A late answer is not dropped: it replaces the newer result. Callers that need the roster of
    // their latest request must wait for the earlier one or order their calls.
    EXPECT_EQ(CacheIds(*service), (std::vector<std::string>{"10"}));
    ASSERT_EQ(monsterEvents.size(), 2u);
    EXPECT_EQ(Ids(*monsterEvents[0]), (std::vector<std::string>{"2"}));
    EXPECT_EQ(Ids(*monsterEvents[1]), (std::vector<std::string>{"10"}));
}

TEST_F(UserDatabaseRosterTest, FreeToPlayIdsComeFromTheAccountMetadataEachTime) {
    auto service = StartService("device-1");
    EXPECT_EQ(*Await(service->GetFreeToPlayIDs()), (std::vector<std::string>{"9", "10"}));

    // The metadata changes without a new login and the next call sees it, so the ids are not
    // cached.
    server->SetMetadata(userId, R"({"freeToPlayMonsters":[]})");
    EXPECT_TRUE(Await(service->GetFreeToPlayIDs())->empty());
    server->SetMetadata(userId, "{}");
    EXPECT_TRUE(Await(service->GetFreeToPlayIDs())->empty());
    // The text "many" stands where a number is expected. The metadata is read as one object, so a
    // field unrelated to the monsters is enough to fail the call.
    server->SetMetadata(userId, R"({"wins":"many"})");
    EXPECT_NE(FailureOf(service->GetFreeToPlayIDs()), "");
}

TEST_F(UserDatabaseRosterTest, TheInGameSelectionIsStoredAndAnnouncedOrItsRefusalReported) {
    auto service = StartService("device-1");
    auto answer = Await(service->SetUserInGameMonsters({"9"}));
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(Ids(*answer), (std::vector<std::string>{"9"}));
    EXPECT_EQ(Ids(Await(service->FetchUserInGameMonsters())), (std::vector<std::string>{"9"}));

    SelectedMonstersInGamePayload payload;
    payload.MonsterId = json::List<json::Text>{"2", "10"};
    // The outcome shows in the events: success raises the complete reload event, and a refusal
    // raises an error with the server's message instead.
    Await(service->UpdateMonstersSelectedInGameAsync(payload));
    EXPECT_EQ(completeReloads, 1);
    EXPECT_EQ(Ids(Await(service->FetchUserInGameMonsters())),
              (std::vector<std::string>{"2", "10"}));

    payload.MonsterId = json::List<json::Text>{"404"};
    Await(service->UpdateMonstersSelectedInGameAsync(payload));
    EXPECT_EQ(completeReloads, 1);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].ErrorMessage, "Unknown monster 404");
}

// ---- monster changes -------------------------------------------------------------------

TEST_F(UserDatabaseRosterTest, ARenameReloadsTheRosterWhileARefusalIsOnlyReturned) {
    auto service = StartService("device-1");
    RenameMonsterResponse renamed = Await(service->RenameMonster({"9", "Ember"}));
    EXPECT_TRUE(renamed.Success);
    // A successful rename is followed by a full in-game reload, which is why the cache already
    // shows Ember when the call completes.
    ASSERT_EQ(monsterEvents.size(), 1u);
    EXPECT_EQ(Ids(*monsterEvents[0]), (std::vector<std::string>{"2", "9", "10"}));
    EXPECT_EQ(service->GetMonsters()->at("9").Nickname, "Ember");

    // A name of blanks counts as empty. The refusal is in the response, so neither a reload nor an
    // error event follows and the caller has to show the message.
    RenameMonsterResponse refused = Await(service->RenameMonster({"9", "   "}));
    EXPECT_FALSE(refused.Success);
    EXPECT_EQ(refused.ErrorMessage, "The nickname is empty");
    EXPECT_EQ(monsterEvents.size(), 1u);
    EXPECT_TRUE(errors.empty());

    // The server renamed, but the reload has no in-game record to read: the rename fails.
    server->DeleteStorage("UserInGameMonsters", userId, userId);
    // A failed rename call therefore does not prove that the name is unchanged on the server.
    EXPECT_NE(FailureOf(service->RenameMonster({"9", "Cinder"})), "");
    EXPECT_EQ(json::FromJson<MonsterDbo>(server->ReadStorage("Monsters", "nftId-9", userId)->Value)
                  .Nickname,
              "Cinder");
}

TEST_F(UserDatabaseRosterTest, AGeneratedMonsterIsAnnouncedForAFullReloadAndAFullRosterRefused) {
    StoreCatalogue("Races", "race-drake", R"({"id":"race-drake","name":"Drake"})");
    StoreCatalogue("Abilities", "ab-ember", R"({"id":"ab-ember","name":"Ember"})");
    auto service = StartService("device-1");
    const std::size_t reads = transport->Count(ops::kStorageRead);

    // Each generation spends one of the wallet's free generator slots.
    server->SetWallet(userId, R"({"monsterSlot":1,"credits":5})");
    Await(service->GenerateMonsterAsync());
    EXPECT_EQ(completeReloads, 1);
    // One slot is taken, 1 to 0, and the credits stay. The text compares exactly, with the keys in
    // alphabetical order.
    EXPECT_EQ(server->FindAccount(userId)->Wallet, R"({"credits":5,"monsterSlot":0})");
    // The client does not load the new monster by itself: it raises the complete reload event and
    // leaves the reading to listeners.
    EXPECT_EQ(transport->Count(ops::kStorageRead), reads);
    EXPECT_TRUE(errors.empty());
    // Sorting is on, so the new id 1001 comes after 2, 9 and 10, and back() finds it.
    auto roster = Await(service->FetchMonstersAsync(std::nullopt, false, true));
    ASSERT_EQ(roster->size(), 4u);
    const MonsterDbo& made = roster->back();
    EXPECT_EQ(made.NftId, "1001");
    EXPECT_EQ(made.RaceId, "race-drake");
    EXPECT_EQ(made.Attributes.size(), 6u);
    EXPECT_FALSE(made.MonsterBodyPart.Current.IsNullOrEmpty());
    EXPECT_EQ(*Await(service->GetFreeToPlayIDs()), (std::vector<std::string>{"9", "10", "1001"}));

    Await(service->GenerateMonsterAsync());
    EXPECT_EQ(completeReloads, 1);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].ErrorMessage, "You need to buy more Monster Slots");
    EXPECT_EQ(server->ListStorage("Monsters", userId).size(), 4u);
    errors.clear();

    // A roster filled with monsters of any kind takes no generated one.
    server->SetWallet(userId, R"({"monsterSlot":1})");
    const std::size_t stored = server->ListStorage("Monsters", userId).size();
    // Four monsters are stored, so the loop adds ids 5004, 5005 and on until the roster counts
    // exactly MaxRosterSize. The wallet has a slot again and the free-to-play list holds three
    // ids, so neither of those limits explains the refusal.
    for (std::size_t i = stored; i < PlayerDataHandlers::MaxRosterSize; ++i) {
        const std::string id = std::to_string(5000 + i);
        Store(userId, "Monsters", "nftId-" + id, MonsterJson(id));
    }
    completeReloads = 0;
    Await(service->GenerateMonsterAsync());
    EXPECT_EQ(completeReloads, 0);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].ErrorMessage, "The roster is full");
}

// The cap counts the account's free-to-play ids, not the roster: "2" is no free-to-play monster.
TEST_F(UserDatabaseRosterTest, TheServerRefusesAFreeToPlayMonsterPastTenWithoutSpendingASlot) {
    StoreCatalogue("Races", "race-drake", R"({"id":"race-drake","name":"Drake"})");
    auto service = StartService("device-1");
    server->SetWallet(userId, R"({"monsterSlot":20})");

    // The account holds "9" and "10": eight more reach ten.
    for (int i = 0; i < 8; ++i)
        Await(service->GenerateMonsterAsync());
    EXPECT_EQ(completeReloads, 8);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(Await(service->GetFreeToPlayIDs())->size(), 10u);

    Await(service->GenerateMonsterAsync());
    EXPECT_EQ(completeReloads, 8);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].ErrorMessage, "Max free to play monsters reached");
    // Eight generations take 20 slots down to 12; the refused ninth takes none. The roster ends at
    // 11, the three first monsters plus eight, while the free-to-play list stops at 10.
    EXPECT_EQ(server->FindAccount(userId)->Wallet, R"({"monsterSlot":12})");
    EXPECT_EQ(server->ListStorage("Monsters", userId).size(), 11u);
    EXPECT_EQ(Await(service->GetFreeToPlayIDs())->size(), 10u);
}

TEST_F(UserDatabaseRosterTest, ARandomisationAnswersAtOnceAndTheRosterFollowsLater) {
    auto service = StartService("device-1");
    transport->intercept =
        [](const TransportRequest& request) -> std::optional<HookedTransport::Hook> {
        // The in-game record is what the follow-up reload reads, so delaying it by 15 frames holds
        // back the roster without slowing the randomisation call.
        if (HookedTransport::CollectionOf(request) != "UserInGameMonsters")
            return std::nullopt;
        HookedTransport::Hook hook;
        hook.delayFrames = 15;
        return hook;
    };
    auto genesis = service->RandomizerInitialGenesisAsync("9");
    // The limit of 10 lies below the delay of 15, so the call completes in time because it does
    // not wait for the reload. The answer is the text True, not a boolean.
    EXPECT_EQ(Await(genesis, 10), "True");
    EXPECT_TRUE(monsterEvents.empty());
    // The reload runs on after the call has completed; code that needs the new values must wait
    // for the roster event.
    ASSERT_TRUE(RunUntil([&] { return !monsterEvents.empty(); }));
    EXPECT_EQ(Ids(*monsterEvents[0]), (std::vector<std::string>{"2", "9", "10"}));

    EXPECT_EQ(Await(service->RandomizerInitialDNAPointsAsync("9")), "True");
    // A monster that has grown cannot be re-rolled: the server's message is reported.
    Store(userId, "Monsters", "nftId-2", R"({"nftId":"2","level":3})");
    EXPECT_EQ(Await(service->RandomizerInitialDNAPointsAsync("2")), "False");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].ErrorMessage, "Only a new monster can be re-rolled");
}

TEST_F(UserDatabaseRosterTest, AttributeLevelAndAbilityChangesHandBackTheServersAnswer) {
    Store(userId, "UnlockedAbilities", "nftId-9", R"({"abilities":["ab-ember","ab-tide"]})");
    nlohmann::json monster = nlohmann::json::parse(MonsterJson("9"));
    // With 150 experience against the 100 needed, one level-up goes through and what remains is
    // too little for the next.
    monster["level"] = 2;
    monster["xp"] = 150;
    monster["xpToNextLevel"] = 100;
    monster["attributes"] = {
        {{"initialValue", 10}, {"baseValue", 10}, {"currentValue", 10}, {"id", "speed"}}};
    // The first slot is immutable, two are open from level 1 and the last needs level 5. The
    // payload's three ids go to the slots that are not immutable, in order, so its first id lands
    // in slot 1.
    monster["abilities"] = {
        {{"levelRestriction", 1}, {"immutable", true}, {"abilityId", "ab-fixed"}},
        {{"levelRestriction", 1}, {"immutable", false}, {"abilityId", ""}},
        {{"levelRestriction", 1}, {"immutable", false}, {"abilityId", ""}},
        {{"levelRestriction", 5}, {"immutable", false}, {"abilityId", ""}}};
    Store(userId, "Monsters", "nftId-9", monster.dump());
    auto service = StartService("device-1");

    IncreaseAttributePayload spend;
    spend.MonsterId = "9";
    // The payload carries the wanted total, not the increase: speed goes from 10 to 14 here, while
    // the next request asks for 14 to 140 and lacks the points.
    spend.AttributeIncreaseValues = json::List<AttributeDbo>{AttributeDbo{0, 14, 10, "speed"}};
    EXPECT_TRUE(Await(service->IncreaseAttributeAsync(spend)).Success);
    spend.AttributeIncreaseValues = json::List<AttributeDbo>{AttributeDbo{0, 140, 14, "speed"}};
    IncreaseAttributeResponse tooMuch = Await(service->IncreaseAttributeAsync(spend));
    EXPECT_FALSE(tooMuch.Success);
    EXPECT_EQ(tooMuch.ErrorMessage, "Not enough attribute points");

    EXPECT_TRUE(Await(service->IncreaseLevelAsync({"9"})).Success);
    IncreaseLevelResponse noXp = Await(service->IncreaseLevelAsync({"9"}));
    EXPECT_FALSE(noXp.Success);
    EXPECT_EQ(noXp.ErrorMessage, "Not enough experience");

    ChangeAbilityPayload slots;
    slots.MonsterIds = json::List<json::Text>{"9"};
    // Empty and blank ids leave a slot unfilled; the blank one falls on the level 5 slot without
    // causing a refusal.
    slots.AbilitiesIds = json::List<json::Text>{"ab-tide", "", "  "};
    UpdateMonsterResponse changed = Await(service->ChangeAbilityAsync(slots));
    ASSERT_TRUE(changed.Success);
    EXPECT_EQ(changed.Monster.Abilities[0].AbilityId, "ab-fixed");
    EXPECT_EQ(changed.Monster.Abilities[1].AbilityId, "ab-tide");
    slots.AbilitiesIds = json::List<json::Text>{"ab-void", "", ""};
    EXPECT_FALSE(Await(service->ChangeAbilityAsync(slots)).Success);
    // Refusals are the caller's to show.
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(monsterEvents.empty());
}

// ---- unlocked abilities and level rewards ------------------------------------------------

TEST_F(UserDatabaseRosterTest, UnlockedAbilitiesAreReadFromStorageOrAskedOfTheServer) {
    Store(userId, "UnlockedAbilities", "nftId-9", R"({"abilities":["ab-ember","ab-tide"]})");
    auto service = StartService("device-1");
    auto stored = Await(service->GetAvailableAbilities("9"));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->abilities.size(), 2u);
    // Without a stored object the result is still an object, with a null list, so a caller checks
    // the list and not the pointer.
    EXPECT_TRUE(Await(service->GetAvailableAbilities("2"))->abilities.IsNull());
    EXPECT_EQ(Await(service->ReadMonstersUnlockedAbilitiesAsync({"9"}))->abilities[1], "ab-tide");

    Store(userId, "UnlockedAbilities", "nftId-2", R"({"abilities":"ab-ember"})");
    EXPECT_NE(FailureOf(service->GetAvailableAbilities("2")), "");
}

TEST_F(UserDatabaseRosterTest, LevelRewardsHoldTheTableOfTheFirstObjectOfTheCachedMonsters) {
    auto table = [](int level, const std::string& name) {
        return nlohmann::json{
            {"monsterLevelRewardSpecs",
             {{std::to_string(level), {{{"levelRequired", level}, {"name", name}, {"quant", 2}}}}}}}
            .dump();
    };
    Store(userId, "MonsterLevelReward", "nftId-2", table(2, "two"));
    Store(userId, "MonsterLevelReward", "nftId-9", table(9, "nine"));
    Store(userId, "MonsterLevelReward", "nftId-10", table(10, "ten"));
    auto service = StartService("device-1");
    auto rewards = service->FetchMonsterLevelRewards();

    // An empty monster cache asks for nothing and leaves the map empty.
    auto map = Await(rewards);
    EXPECT_TRUE(map->empty());

    Await(service->FirstLoadFetchMonstersAsync(false));
    Await(service->FetchMonsterLevelRewards());
    // The cache order is 2, 9, 10, so the object of monster 2 is the first. Its table fills the
    // map that the earlier call returned, and those of 9 and 10 are not merged in.
    ASSERT_EQ(map->size(), 1u);
    EXPECT_EQ(map->at(2)[0]->Name, "two");
    EXPECT_EQ(map->at(2)[0]->Quantity, 2);

    FailWhere([](const TransportRequest& r) {
        return HookedTransport::CollectionOf(r) == "MonsterLevelReward";
    });
    // A failed read is reported and the call still completes, with the earlier table kept in the
    // map.
    Await(service->FetchMonsterLevelRewards());
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(map->size(), 1u);

    // With the hook gone the reads succeed, so the next failures come from the content: a null
    // table first, then the key x, which is no level number. Both go to the caller and leave the
    // map as it was.
    transport->intercept = nullptr;
    Store(userId, "MonsterLevelReward", "nftId-2", R"({"monsterLevelRewardSpecs":null})");
    EXPECT_NE(FailureOf(service->FetchMonsterLevelRewards()), "");
    Store(userId, "MonsterLevelReward", "nftId-2", R"({"monsterLevelRewardSpecs":{"x":[]}})");
    EXPECT_NE(FailureOf(service->FetchMonsterLevelRewards()), "");
    EXPECT_EQ(map->at(2)[0]->Name, "two");
}

}  // namespace
}  // namespace gorvane::testing
