// The game catalogue: paged loads, insert rules, the start-up event, version, tournament
// expiry, failures and disposal.
#include <string>
#include <vector>

#include "Backend/Systems/GlobalDatabaseSystem.h"
#include "Platform/GameServer/Wire.h"
#include "app/LoginServices.h"
#include "tests/Backend/Systems/PlayerDataTestSupport.h"

namespace gorvane::testing {
namespace {

using gameserver::TransportRequest;
namespace ops = gameserver::ops;

// Prepares one player who can sign in and counts the catalogue's events. Records have to be stored
// before StartCatalogue if the first load is to find them.
class GlobalDatabaseTest : public PlayerDataTest {
protected:
    GlobalDatabaseTest() {
        AddPlayer("device-1");
        // A readable version answer lets the start-up run through to its event; some unreadable
        // answers end it earlier, as the version test shows.
        SetVersionAnswer(R"({"success":true,"response":"1.4.2"})");
        listeners.Add<AfterStartGlobalIniatilizationEvent>(
            [this](const AfterStartGlobalIniatilizationEvent&) { ++startEvents; });
        listeners.Add<RacesChangedEvent>([this](const RacesChangedEvent&) { ++raceEvents; });
        // The maps themselves are kept, not just a count, so a test can check that the event
        // carries the same object as the view.
        listeners.Add<AbilitiesChangedEvent>(
            [this](const AbilitiesChangedEvent& e) { abilityEvents.push_back(e.Abilities); });
        listeners.Add<ItemsChangedEvent>([this](const ItemsChangedEvent&) { ++itemEvents; });
    }

    void SetVersionAnswer(std::string answer) {
        // A later registration replaces the earlier one. The answer is captured by value because
        // the handler outlives this call.
        server->RegisterRpc("getServerVersionRpc",
                            [answer](const gameserver::embedded::RpcContext&, const std::string&) {
                                return std::optional<std::string>(answer);
                            });
    }

    void StoreMany(const std::string& collection, int count, const std::string& prefix) {
        for (int i = 0; i < count; ++i) {
            char key[32];
            // Padding to three digits makes text order equal number order: 0 gives "ab-000" and
            // 249 gives "ab-249". The same text serves as storage key and id.
            std::snprintf(key, sizeof key, "%s-%03d", prefix.c_str(), i);
            StoreCatalogue(collection, key, nlohmann::json{{"id", key}, {"name", prefix}}.dump());
        }
    }

    // Signs in and lets the catalogue created by the login load.
    std::shared_ptr<GlobalDatabaseSystem> StartCatalogue(int frames = 30) {
        // The installation has to come before the sign-in, since it is the login that creates the
        // catalogue. The frames stepped afterwards let its loads finish.
        app::InstallLoginServices({"GlobalDatabaseSystem"});
        bus().Invoke(SignIn("device-1"));
        auto catalogue = std::dynamic_pointer_cast<GlobalDatabaseSystem>(
            locator().Get<IGlobalDatabaseService>());
        Step(frames);
        return catalogue;
    }

    // Fails at the transport every listing of `collection` whose cursor `pageCursor` selects
    // ("" the first page, "*" any page), at most `times` times.
    void FailListing(const std::string& collection, const std::string& pageCursor, int times) {
        // The counter is shared, so copies of the hook use up one common allowance. Setting this
        // hook replaces any earlier one.
        auto left = std::make_shared<int>(times);
        transport->intercept =
            [collection, pageCursor,
             left](const TransportRequest& request) -> std::optional<HookedTransport::Hook> {
            // Once the allowance is used up, or for another operation or collection, the request
            // passes through untouched.
            if (request.Operation != ops::kStorageList ||
                HookedTransport::CollectionOf(request) != collection || *left == 0)
                return std::nullopt;
            const std::string cursor = nlohmann::json::parse(request.Body).value("Cursor", "");
            // A value other than "" and "*" selects any page after the first. With "next", the
            // first request has an empty cursor and passes, while a request carrying a cursor
            // fails.
            if (pageCursor == "*" || (pageCursor.empty() ? cursor.empty() : !cursor.empty())) {
                --*left;
                HookedTransport::Hook hook;
                hook.fail = true;
                return hook;
            }
            return std::nullopt;
        };
    }

    int startEvents = 0;
    int raceEvents = 0;
    int itemEvents = 0;
    std::vector<std::shared_ptr<const json::OrderedMap<std::string, AbilityDbo>>> abilityEvents;
};

TEST_F(GlobalDatabaseTest, TheLoginRegistersTheCatalogueWhichReadsEveryPageOfEveryCollection) {
    // 250 abilities need three listings, as checked below, so a load that stopped after its first
    // page would come up short.
    StoreMany("Abilities", 250, "ab");
    StoreMany("Races", 150, "race");
    StoreMany("Items", 101, "item");
    StoreMany("Avatars", 3, "avatar");

    app::InstallLoginServices({"GlobalDatabaseSystem"});
    bus().Invoke(SignIn("device-1"));
    auto catalogue = locator().Get<IGlobalDatabaseService>();
    ASSERT_NE(catalogue, nullptr);
    EXPECT_TRUE(logs.Contains("file: GlobalDatabaseSystem:108  Provide: "));
    EXPECT_TRUE(bus().IsLocked<RacesChangedEvent>());
    EXPECT_TRUE(catalogue->FetchAbilities()->empty());
    // The view is taken while still empty and never fetched again. It has to fill in place, and
    // the pointer comparison below shows that the event carries this same map.
    auto abilities = catalogue->FetchAbilities();
    Step(30);

    EXPECT_EQ(transport->Count(ops::kStorageList, "Abilities"), 3u);
    EXPECT_EQ(abilities->size(), 250u);
    EXPECT_EQ(abilities->begin()->first, "ab-000");
    EXPECT_EQ(abilities->at("ab-249").Name, "ab");
    ASSERT_EQ(abilityEvents.size(), 1u);
    EXPECT_EQ(abilityEvents[0], abilities);
    EXPECT_EQ(catalogue->FetchRaces()->size(), 150u);
    EXPECT_EQ(catalogue->FetchItems()->size(), 101u);
    EXPECT_EQ(catalogue->FetchAvatars()->size(), 3u);
    EXPECT_EQ(raceEvents, 1);
    EXPECT_EQ(itemEvents, 1);
    EXPECT_EQ(startEvents, 1);
    ASSERT_TRUE(catalogue->FetchServerVersion().has_value());
    // The version is split at its dots and the parts stay text.
    EXPECT_EQ(*catalogue->FetchServerVersion(), (std::vector<std::string>{"1", "4", "2"}));
}

TEST_F(GlobalDatabaseTest, KeysComeFromTheRecordOrTheObjectAndRepeatsFollowTheCollectionsRule) {
    StoreCatalogue("Races", "a", R"({"id":"race-1","name":"One"})");
    StoreCatalogue("Races", "b", R"({"id":"race-1","name":"Again"})");
    StoreCatalogue("Bundle", "a", R"({"id":"bundle-1","name":"First","items":[]})");
    StoreCatalogue("Bundle", "b", R"({"id":"bundle-1","name":"Second","items":[]})");
    StoreCatalogue("Items", "a", R"({"id":"","name":"Nameless"})");
    // The key is not always the id: this offer is found under its type, "pack". The records below
    // are keyed by key, itemId or name, and the two leaderboard collections by their storage key.
    StoreCatalogue("Offers", "a", R"({"id":1,"type":"pack","amount":5})");
    StoreCatalogue("WheelPrizes", "a", R"({"key":"prize-1","slice":3})");
    StoreCatalogue("ItemsShop", "a", R"({"itemId":"item-1","priceOptions":{"price":5}})");
    StoreCatalogue("DnaCollection", "a", R"({"name":"Speed","index":4})");
    StoreCatalogue("LeaderboardRewards", "board-1", R"({"gold":{"quantity":10}})");
    StoreCatalogue("LeaderboardTabs", "tab-1", R"({"active":true,"versions":{"1":{"id":3}}})");
    StoreCatalogue("Tips", "a", R"({"id":"tip-1","title":"Hint","enabled":true})");
    auto catalogue = StartCatalogue();

    // A repeated race id rejects the whole load: the map stays empty and no event comes, though
    // one of the two records could have been used. Bundles instead keep the first record and
    // ignore the repeat.
    EXPECT_TRUE(catalogue->FetchRaces()->empty());
    EXPECT_EQ(raceEvents, 0);
    EXPECT_TRUE(logs.Contains(log::Level::Error, "\"race-1\" is repeated"));
    EXPECT_EQ(catalogue->FetchBundles()->at("bundle-1").Name, "First");
    EXPECT_EQ(catalogue->FetchItems()->at("").Name, "Nameless");
    bool nameless = false;
    // An item whose id is empty is still kept; the only sign of it is a log entry whose whole text
    // is "aa".
    for (const auto& entry : logs.Entries())
        nameless = nameless || entry.message == "aa";
    EXPECT_TRUE(nameless);
    EXPECT_EQ(catalogue->FetchOffers()->at("pack").Amount, 5);
    EXPECT_EQ(catalogue->FetchPrizes()->at("prize-1").Slice, 3);
    EXPECT_EQ(catalogue->FetchSingleItemShop("item-1").PriceOptions->Price, 5);
    EXPECT_THROW(catalogue->FetchSingleItemShop("item-2"), std::out_of_range);
    EXPECT_EQ(catalogue->FetchDna()->at("Speed").Index, 4);
    EXPECT_EQ(*catalogue->FetchRewards()->at("board-1").Gold->quantity, 10);
    EXPECT_TRUE(catalogue->FetchTabs()->at("tab-1").Active);
    EXPECT_TRUE(catalogue->FetchTips()->at("tip-1").Enabled);
    // Repeated ids go to the log only and are not reported to the player.
    EXPECT_TRUE(errors.empty());
}

TEST_F(GlobalDatabaseTest, AnObjectThatDoesNotReadLeavesItsMapAsItWas) {
    StoreCatalogue("ItemsShop", "a", R"({"itemId":"item-1"})");
    StoreCatalogue("ItemsShop", "b", R"({"itemId":"item-2"})");
    // An item without an id member fails the whole load, unlike one whose id is present but empty.
    StoreCatalogue("Items", "a", R"({"name":"no id"})");
    auto catalogue = StartCatalogue();
    auto shop = catalogue->FetchShopItems(false);
    EXPECT_EQ(shop->size(), 2u);
    EXPECT_TRUE(catalogue->FetchItems()->empty());
    EXPECT_EQ(itemEvents, 0);

    // The text in "level" cannot be read, so the reload fails as a whole and the two earlier
    // entries remain.
    StoreCatalogue("ItemsShop", "c", R"({"itemId":"item-3","level":"high"})");
    // Passing true starts a reload and returns the same view at once, before any answer. Passing
    // false only returns the view, which is why two listings are counted below: the start-up's and
    // this one.
    EXPECT_EQ(catalogue->FetchShopItems(true), shop);
    Step(10);
    EXPECT_EQ(transport->Count(ops::kStorageList, "ItemsShop"), 2u);
    EXPECT_EQ(shop->size(), 2u);
    EXPECT_TRUE(logs.Contains(log::Level::Error, "\"ItemsShop\" collection could not be read"));

    // With the unreadable record gone, the next reload goes through and the view grows to three:
    // item-1, item-2 and item-4.
    server->DeleteStorage("ItemsShop", "c", gameserver::kSystemUserId);
    StoreCatalogue("ItemsShop", "d", R"({"itemId":"item-4"})");
    catalogue->FetchShopItems(true);
    Step(10);
    EXPECT_EQ(shop->size(), 3u);
}

TEST_F(GlobalDatabaseTest, AViewTakenBeforeTheLoadShowsTheEntriesOnceTheyArrive) {
    StoreCatalogue("ItemsShop", "a", R"({"itemId":"item-1"})");
    app::InstallLoginServices({"GlobalDatabaseSystem"});
    bus().Invoke(SignIn("device-1"));
    // The view is taken before a single frame has run, so no answer can have arrived yet.
    auto shop = locator().Get<IGlobalDatabaseService>()->FetchShopItems(false);
    EXPECT_TRUE(shop->empty());
    Step(30);
    EXPECT_EQ(shop->size(), 1u);
}

TEST_F(GlobalDatabaseTest, OfTwoOverlappingStoreReloadsTheOneThatCompletesLastWins) {
    StoreCatalogue("ItemsShop", "a", R"({"itemId":"item-1"})");
    auto catalogue = StartCatalogue();
    auto shop = catalogue->FetchShopItems(false);
    ASSERT_EQ(shop->size(), 1u);

    // The first reload is answered late; the second, made after a new entry, arrives first.
    auto delayed = std::make_shared<bool>(true);
    // Only the first shop listing finds the flag set; it clears it and is held back for 20 frames.
    // The second reload passes at normal speed.
    transport->intercept =
        [delayed](const TransportRequest& request) -> std::optional<HookedTransport::Hook> {
        if (HookedTransport::CollectionOf(request) != "ItemsShop" || !*delayed)
            return std::nullopt;
        *delayed = false;
        HookedTransport::Hook hook;
        hook.delayFrames = 20;
        return hook;
    };
    catalogue->FetchShopItems(true);
    StoreCatalogue("ItemsShop", "b", R"({"itemId":"item-2"})");
    catalogue->FetchShopItems(true);
    Step(5);
    EXPECT_EQ(shop->size(), 2u);
    Step(30);
    // The late answer was formed before item-2 was stored and replaces the map instead of merging
    // into it, so the size falls from 2 to 1.
    EXPECT_EQ(shop->size(), 1u);
}

TEST_F(GlobalDatabaseTest, TheServerVersionAnswerDecidesTheVersionAndWhetherTheStartEventComes) {
    struct Case {
        const char* answer;  // nullptr: the call fails at the transport
        std::optional<std::vector<std::string>> version;
        int startEvents;
        std::size_t reports;
    };
    // A refusal, a null or a transport failure leaves the version empty but still lets the start
    // event come, and only the transport failure is reported. An answer without its response
    // member, or one that is not valid JSON, ends the start-up without event or report.
    const Case cases[] = {
        {R"({"success":true,"response":"2.10.3"})", std::vector<std::string>{"2", "10", "3"}, 1, 0},
        {R"({"success":false,"response":"9.9.9"})", std::nullopt, 1, 0},
        {"null", std::nullopt, 1, 0},
        {nullptr, std::nullopt, 1, 1},
        {R"({"success":true})", std::nullopt, 0, 0},
        {R"({"success":tru)", std::nullopt, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer ? c.answer : "(transport failure)");
        if (c.answer) {
            SetVersionAnswer(c.answer);
            // Removes the failing hook, which would otherwise block the version call in a later
            // case.
            transport->intercept = nullptr;
        } else {
            transport->intercept =
                [](const TransportRequest& request) -> std::optional<HookedTransport::Hook> {
                if (HookedTransport::RpcIdOf(request) != "getServerVersionRpc")
                    return std::nullopt;
                HookedTransport::Hook hook;
                hook.fail = true;
                return hook;
            };
        }
        startEvents = 0;
        errors.clear();
        auto catalogue = StartCatalogue();
        EXPECT_EQ(catalogue->FetchServerVersion(), c.version);
        EXPECT_EQ(startEvents, c.startEvents);
        EXPECT_EQ(errors.size(), c.reports);
        // The logout disposes this case's catalogue. Each StartCatalogue installs the login
        // services again, so the old login listeners have to go or the next sign-in would reach
        // them as well.
        bus().Invoke(LogoutEvent{});
        bus().RemoveAll<AfterLoginEvent>();
    }
}

TEST_F(GlobalDatabaseTest, TheTournamentExpiryIsTheEndOfTheRunningTournament) {
    {
        auto catalogue = StartCatalogue();
        // With no tournament on the server the expiry reads 0.
        EXPECT_EQ(catalogue->FetchTournamentExpire(), 0);
        bus().Invoke(LogoutEvent{});
        bus().RemoveAll<AfterLoginEvent>();
    }
    gameserver::Tournament tournament;
    tournament.Id = "LEADERBOARD_TOURNAMENT";
    tournament.Category = 3;
    tournament.StartActive = 1'700'000'000;
    // The end lies 604,800 seconds, or seven days, after the start. The expiry is this absolute
    // time, not the time remaining.
    tournament.EndActive = 1'700'604'800;
    server->CreateTournament(tournament);
    auto catalogue = StartCatalogue();
    EXPECT_EQ(catalogue->FetchTournamentExpire(), 1'700'604'800);
}

TEST_F(GlobalDatabaseTest, AFailedListingIsReportedWithAReconnectRetryOnlyWhenOffline) {
    StoreCatalogue("DnaCollection", "a", R"({"name":"Speed"})");
    FailListing("DnaCollection", "*", 1);
    auto catalogue = StartCatalogue();
    ASSERT_EQ(errors.size(), 1u);
    // "hooked" is the error text of a request failed by the hook. The same text is uploaded as an
    // error log below.
    EXPECT_EQ(errors[0].ErrorMessage, "hooked");
    EXPECT_TRUE(errors[0].IsConnectedToInternet);
    // While online the report carries no callback, so no reconnect is offered.
    EXPECT_FALSE(errors[0].ErrorCallback);
    EXPECT_TRUE(logs.Contains("DNA Fetching Async: Object List Null"));
    EXPECT_TRUE(catalogue->FetchDna()->empty());
    EXPECT_EQ(auth->uploads, std::vector<std::string>{"hooked"});
    bus().Invoke(LogoutEvent{});
    bus().RemoveAll<AfterLoginEvent>();

    SetOffline();
    FailListing("DnaCollection", "*", 1);
    errors.clear();
    StartCatalogue();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_FALSE(errors[0].IsConnectedToInternet);
    ASSERT_TRUE(errors[0].ErrorCallback);
    // Offline, the report brings a callback, and calling it asks for exactly one reconnect.
    errors[0].ErrorCallback();
    EXPECT_EQ(reconnects, 1);
}

TEST_F(GlobalDatabaseTest, AFailedAbilitiesListingEndsTheStartUpWithoutTheEvent) {
    StoreMany("Abilities", 3, "ab");
    FailListing("Abilities", "*", 1);
    auto catalogue = StartCatalogue();
    EXPECT_EQ(startEvents, 0);
    // Unlike a failed DNA listing, this failure is only logged; the player gets no report.
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(logs.Contains(log::Level::Error, "start-up loading ended"));
    // The loads after the abilities never started.
    EXPECT_EQ(transport->Count(ops::kStorageList, "Items"), 0u);
}

TEST_F(GlobalDatabaseTest, AnEmptyAbilitiesCollectionIsAnnouncedAndLoadedAgainWithinItsBound) {
    auto catalogue = StartCatalogue();
    EXPECT_EQ(startEvents, 1);
    // An empty result is still announced, and the start-up goes on to its event.
    ASSERT_EQ(abilityEvents.size(), 1u);
    EXPECT_TRUE(abilityEvents[0]->empty());
    EXPECT_EQ(transport->Count(ops::kStorageList, "Abilities"), 1u);

    // One second more than the pause is enough for the first reload but not for a second.
    StepSeconds(GlobalDatabaseSystem::AbilityReloadPauseSeconds + 1);
    EXPECT_EQ(transport->Count(ops::kStorageList, "Abilities"), 2u);
    // Ten pauses leave room for further reloads, so the count shows that they stop at the limit:
    // the first load plus AbilityReloadLimit.
    StepSeconds(10 * GlobalDatabaseSystem::AbilityReloadPauseSeconds);
    EXPECT_EQ(transport->Count(ops::kStorageList, "Abilities"),
              1u + GlobalDatabaseSystem::AbilityReloadLimit);

    // A reload that finds abilities ends the reloads.
    bus().Invoke(LogoutEvent{});
    bus().RemoveAll<AfterLoginEvent>();
    // Requests and ability events start again from zero, while startEvents keeps its 1 from the
    // first start-up and therefore ends at 2.
    transport->requests.clear();
    abilityEvents.clear();
    catalogue = StartCatalogue();
    // Stored after the first, empty load, so only a reload can find them. That makes two listings
    // and two ability events, and a reload does not raise the start event again.
    StoreMany("Abilities", 2, "ab");
    StepSeconds(10 * GlobalDatabaseSystem::AbilityReloadPauseSeconds);
    EXPECT_EQ(transport->Count(ops::kStorageList, "Abilities"), 2u);
    EXPECT_EQ(catalogue->FetchAbilities()->size(), 2u);
    EXPECT_EQ(abilityEvents.size(), 2u);
    EXPECT_EQ(startEvents, 2);
}

TEST_F(GlobalDatabaseTest, AFailedItemsPageAfterTheFirstIsAskedAgainWithinItsBound) {
    StoreMany("Items", 150, "item");
    // Exactly as many failures as there are retries: the last retry is the one that succeeds.
    FailListing("Items", "next", GlobalDatabaseSystem::ItemPageRetryLimit);
    auto catalogue = StartCatalogue();
    // The first page has arrived by now, but its items stay out of the view until the whole
    // collection has been read.
    EXPECT_TRUE(catalogue->FetchItems()->empty());
    StepSeconds(GlobalDatabaseSystem::ItemPageRetryLimit *
                    GlobalDatabaseSystem::ItemPageRetryPauseSeconds +
                1);
    EXPECT_EQ(catalogue->FetchItems()->size(), 150u);
    EXPECT_EQ(itemEvents, 1);
    // Each failed attempt is reported separately, although the load succeeds in the end.
    EXPECT_EQ(errors.size(), static_cast<std::size_t>(GlobalDatabaseSystem::ItemPageRetryLimit));
}

TEST_F(GlobalDatabaseTest, ItemsGiveUpWhenTheFirstPageFailsOrTheRetriesRunOut) {
    StoreMany("Items", 150, "item");
    FailListing("Items", "", 1);
    auto catalogue = StartCatalogue();
    StepSeconds(30);
    // A failed first page is not asked for again, even after 30 seconds; only later pages are
    // retried.
    EXPECT_EQ(transport->Count(ops::kStorageList, "Items"), 1u);
    EXPECT_TRUE(catalogue->FetchItems()->empty());
    bus().Invoke(LogoutEvent{});
    bus().RemoveAll<AfterLoginEvent>();

    // One failure more than the retries allow: the original request and each retry fail, which
    // gives ItemPageRetryLimit + 1 reports, and the items of the first page are dropped.
    FailListing("Items", "next", GlobalDatabaseSystem::ItemPageRetryLimit + 1);
    errors.clear();
    catalogue = StartCatalogue();
    StepSeconds(30);
    EXPECT_TRUE(catalogue->FetchItems()->empty());
    EXPECT_EQ(itemEvents, 0);
    EXPECT_EQ(errors.size(), GlobalDatabaseSystem::ItemPageRetryLimit + 1u);
}

TEST_F(GlobalDatabaseTest, DisposalEmptiesTheViewsLeavesTheLocatorAndLateAnswersChangeNothing) {
    StoreMany("Abilities", 2, "ab");
    StoreMany("Races", 2, "race");
    StoreCatalogue("Bundle", "a", R"({"id":"bundle-1"})");
    StoreCatalogue("LeaderboardTabs", "tab-1", R"({"active":true})");
    auto catalogue = StartCatalogue();
    auto abilities = catalogue->FetchAbilities();
    auto races = catalogue->FetchRaces();
    ASSERT_EQ(abilities->size(), 2u);

    bus().Invoke(LogoutEvent{});
    // Views already handed out are emptied in place, so their holders see the disposal. Bundles
    // and tabs keep their entries.
    EXPECT_TRUE(abilities->empty());
    EXPECT_TRUE(races->empty());
    EXPECT_EQ(catalogue->FetchBundles()->size(), 1u);
    EXPECT_EQ(catalogue->FetchTabs()->size(), 1u);
    EXPECT_EQ(locator().Get<IGlobalDatabaseService>(), nullptr);
    EXPECT_FALSE(bus().IsLocked<AbilitiesChangedEvent>());
    bus().RemoveAll<AfterLoginEvent>();

    // Disposed while its loads are on their way: they finish without filling anything.
    SetAnswerDelay(10);
    startEvents = 0;
    raceEvents = 0;
    app::InstallLoginServices({"GlobalDatabaseSystem"});
    bus().Invoke(SignIn("device-1"));
    auto late = locator().Get<IGlobalDatabaseService>();
    // Two frames are fewer than the delay of 10, so the loads are still waiting for answers when
    // the service is disposed.
    Step(2);
    bus().Invoke(AfterLogoutEvent{});
    // Long enough for the delayed answers to arrive. The pointer in late keeps the object alive,
    // so anything they wrote into it would show.
    Step(80);
    EXPECT_TRUE(late->FetchAbilities()->empty());
    EXPECT_TRUE(late->FetchRaces()->empty());
    EXPECT_FALSE(late->FetchServerVersion().has_value());
    EXPECT_EQ(startEvents, 0);
    EXPECT_EQ(raceEvents, 0);
}

}  // namespace
}  // namespace gorvane::testing
