// The wallet, store purchases and the reserved loot pot of the player data service.
#include "Backend/Events/CatalogueEvents.h"
#include "tests/Backend/Systems/ServerPlayerDataFixture.h"

namespace gorvane {
namespace {

using testing::Json;

// Runs the player data service against a test server with a small shop, and follows each purchase
// or loot pot change through to the balances, item stacks, events and errors it causes. SetUp
// stores the items, prices and bundle first, so every test starts from the same offers. The wallet
// refresh belongs to the awaited call, whereas item stacks and the pot arrive later and need
// Settle before they are checked. The event logs are shared within a test, so they are cleared
// only after pending work has ended.
class UserDatabaseWalletTest : public testing::ServerPlayerDataTest {
protected:
    void SetUp() override {
        StoreCatalogue("Items", "chowForNow", R"({"id":"chowForNow","name":"Chow","type":6})");
        StoreCatalogue("Items", "nameTag", R"({"id":"nameTag","name":"Name Tag","type":6})");
        StoreCatalogue("ItemsShop", "chowForNow",
                       R"({"itemId":"chowForNow","priceOptions":{"coinType":false,"price":50}})");
        // coinType selects the currency: true charges GVT, false charges credits. The discount is
        // a fraction of the price, so one name tag costs 1000 * 0.75 = 750.
        StoreCatalogue("ItemsShop", "nameTag",
                       R"({"itemId":"nameTag","priceOptions":{"coinType":true,"price":1000,)"
                       R"("discount":0.25}})");
        // A single unit is left, so the first purchase of the bundle succeeds and the second is
        // refused.
        StoreCatalogue("ItemsShop", "pack",
                       R"({"itemId":"pack","priceOptions":{"coinType":false,"price":300,)"
                       R"("hasLimit":true,"quantityLeft":1,"discount":null}})");
        StoreCatalogue("Bundle", "pack",
                       R"({"id":"pack","items":[{"targetId":"chowForNow","quantity":3},)"
                       R"({"targetId":"nameTag","quantity":1}]})");
    }

    // Records the order of the wallet and stack announcements in `_order`.
    void Announcements() {
        // The callbacks hold the vector by shared pointer, so it lives as long as they do. Call
        // this after the service has settled, or the start-up announcements would be recorded too.
        auto order = std::make_shared<std::vector<std::string>>();
        listeners.Add<UpdateWalletEvent>(
            [order](const UpdateWalletEvent&) { order->push_back("wallet"); });
        listeners.Add<ItemStacksChangedEvent>(
            [order](const ItemStacksChangedEvent&) { order->push_back("stacks"); });
        _order = order;
    }
    std::shared_ptr<std::vector<std::string>> _order;
};

TEST_F(UserDatabaseWalletTest, TheWalletIsReadFromTheAccountAndEachRefreshMakesANewObject) {
    StartServiceSettled();
    auto first = service->FetchWallet();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GVT, 30000);
    EXPECT_EQ(first->Credits, 500);
    EXPECT_EQ(service->FetchWallet(), first) << "the same object until a refresh";

    server->SetWallet(userId, R"({"gvt": 12, "credits": 7})");
    auto second = Run(service->FetchWalletAsync());
    EXPECT_NE(second, first);
    EXPECT_EQ(service->FetchWallet(), second);
    EXPECT_EQ(second->Credits, 7);
    EXPECT_EQ(first->Credits, 500) << "an object handed out earlier keeps its balances";
    EXPECT_EQ(walletEvents, std::vector<std::int32_t>{12}) << "one event, with the GVT balance";

    server->SetWallet(userId, R"({"gvt": "lots"})");
    // A text balance cannot be read as a number. The caller gets the failure, the cached object
    // stays and no further event is raised.
    EXPECT_NE(FailureOf(service->FetchWalletAsync()), "");
    EXPECT_EQ(service->FetchWallet(), second) << "an unreadable wallet keeps the cache";
    EXPECT_EQ(walletEvents.size(), 1u);
}

TEST_F(UserDatabaseWalletTest, APurchaseRefreshesTheWalletThenTheItems) {
    StartServiceSettled();
    Announcements();
    BuyItemResponse bought =
        Run(service->BuyItemAsync(BuyItemPayload{.ItemId = "chowForNow", .Quantity = 2}));
    ASSERT_TRUE(bought.Success);
    EXPECT_EQ(service->FetchWallet()->Credits, 400) << "the wallet refresh is awaited";
    // The stacks refresh is not part of the awaited purchase, so its event has to be waited for.
    Settle([&] { return !stackEvents.empty(); });
    EXPECT_EQ(*_order, (std::vector<std::string>{"wallet", "stacks"}));
    EXPECT_EQ(service->ReturnItemStacks()->at("chowForNow").Quantity, 2u);

    // Priced in GVT, a quarter off.
    ASSERT_TRUE(
        Run(service->BuyItemAsync(BuyItemPayload{.ItemId = "nameTag", .Quantity = 2})).Success);
    // Two name tags cost 2 * 1000 * 0.75 = 1500 GVT, and the credits stay untouched.
    EXPECT_EQ(service->FetchWallet()->GVT, 30000 - 1500);
    EXPECT_EQ(service->FetchWallet()->Credits, 400);
    Settle([&] { return stackEvents.size() == 2; });

    BuyBundleResponse bundle = Run(service->BuyBundleAsync(BuyBundlePayload{.Id = "pack"}));
    ASSERT_TRUE(bundle.Success);
    // The bundle takes 300 of the 400 credits left. Its contents add to the stacks already owned:
    // 2 + 3 chow and 2 + 1 name tags.
    EXPECT_EQ(service->FetchWallet()->Credits, 100);
    Settle([&] { return stackEvents.size() == 3; });
    EXPECT_EQ(service->ReturnItemStacks()->at("chowForNow").Quantity, 5u);
    EXPECT_EQ(service->ReturnItemStacks()->at("nameTag").Quantity, 3u);
    EXPECT_TRUE(errors.empty());
}

TEST_F(UserDatabaseWalletTest, ARefusedOrFailedPurchaseIsReportedAndRefreshesNothing) {
    StartServiceSettled();
    // Too poor: the server's message is reported once.
    BuyItemResponse poor =
        Run(service->BuyItemAsync(BuyItemPayload{.ItemId = "chowForNow", .Quantity = 11}));
    // Eleven at 50 each come to 550, above the 500 credits held.
    EXPECT_FALSE(poor.Success);
    EXPECT_EQ(poor.ErrorMessage, "Not enough credits.");
    EXPECT_EQ(errors, std::vector<std::string>{"Not enough credits."});

    // A limited offer that runs out.
    ASSERT_TRUE(Run(service->BuyBundleAsync(BuyBundlePayload{.Id = "pack"})).Success);
    // The successful purchase still has a stacks refresh under way. Clearing the logs before it
    // ends would let its event land later and spoil the final check that nothing was refreshed.
    Settle([&] { return !stackEvents.empty(); });
    walletEvents.clear();
    stackEvents.clear();
    errors.clear();
    BuyBundleResponse soldOut = Run(service->BuyBundleAsync(BuyBundlePayload{.Id = "pack"}));
    EXPECT_FALSE(soldOut.Success);
    EXPECT_EQ(errors, std::vector<std::string>{"Sold out."});

    // A failed call: the transport failure and then the absent message.
    errors.clear();
    SetUnreachable(true);
    BuyItemResponse failed =
        Run(service->BuyItemAsync(BuyItemPayload{.ItemId = "chowForNow", .Quantity = 1}));
    EXPECT_FALSE(failed.Success);
    // One failed call gives two entries: the transport failure, then the empty message of a
    // response that never came.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[1], "");

    // Gives a wrongly started refresh time to show up; without it the empty logs would prove
    // nothing.
    Settle();
    EXPECT_TRUE(walletEvents.empty());
    EXPECT_TRUE(stackEvents.empty());
}

TEST_F(UserDatabaseWalletTest, AValidatedPurchaseRefreshesTheWalletUntilTheServiceIsDisposed) {
    StartServiceSettled();
    server->SetWallet(userId, R"({"gvt": 5, "credits": 2700})");
    bus().Invoke(AfterValidatePurchaseEvent{});
    Settle([&] { return !walletEvents.empty(); });
    EXPECT_EQ(service->FetchWallet()->Credits, 2700);

    // Disposing ends the reaction to the validation event, so the count stays at the one wallet
    // event from before.
    service->Dispose();
    bus().Invoke(AfterValidatePurchaseEvent{});
    Settle();
    EXPECT_EQ(walletEvents.size(), 1u);
}

TEST_F(UserDatabaseWalletTest, TheReservedPotIsTheLastCompletedReadTruncatedToAType) {
    Store("reserveLootPot", "reserved", R"({"value": 25000.5})");
    StartService();
    // The call returns the cached value at once and starts a read whose result arrives through the
    // pot event.
    EXPECT_EQ(service->FetchUserReservedPot(), LootPotType::None) << "before the first read ends";
    Settle([&] { return !potEvents.empty(); });
    EXPECT_EQ(potEvents.front(), LootPotType::Whale);
    EXPECT_EQ(service->FetchUserReservedPot(), LootPotType::Whale);

    // The fraction is cut off towards zero: 999.9 gives 999 and -1000.7 gives -1000. Numbers
    // without a named type are kept as they are, but 1e20 does not fit and becomes None.
    struct Case {
        const char* stored;
        LootPotType expected;
    } cases[] = {
        {R"({"value": 999.9})", static_cast<LootPotType>(999)},
        {R"({"value": 50000})", LootPotType::HighHoller},
        {R"({"value": 1e20})", LootPotType::None},
        {R"({"value": -1000.7})", static_cast<LootPotType>(-1000)},
    };
    // Every call starts a read of its own: let the reads under way end before the next case.
    for (const auto& c : cases) {
        Store("reserveLootPot", "reserved", c.stored);
        Settle();
        potEvents.clear();
        service->FetchUserReservedPot();
        Settle([&] { return !potEvents.empty(); });
        // This check starts yet another read. The Settle at the top of the next round lets it
        // finish before the log is cleared, otherwise its event could be taken for the new case's.
        EXPECT_EQ(service->FetchUserReservedPot(), c.expected) << c.stored;
    }

    // Nothing stored: the event says None, the cache keeps what it had.
    server->DeleteStorage("reserveLootPot", "reserved", userId);
    Settle();
    potEvents.clear();
    service->FetchUserReservedPot();
    Settle([&] { return !potEvents.empty(); });
    EXPECT_EQ(potEvents.front(), LootPotType::None);
    // The cache still holds -1000 from the last case, although the event said None.
    EXPECT_EQ(service->FetchUserReservedPot(), static_cast<LootPotType>(-1000));
}

TEST_F(UserDatabaseWalletTest, SettingThePotSendsItsNumberAndRefreshesWalletAndPotEvenWhenRefused) {
    StartServiceSettled();
    Run(service->SetLootPotTypeRpc(LootPotType::Whale));
    auto sent = transport->Rpcs("setLootPotReserverRpc");
    ASSERT_EQ(sent.size(), 1u);
    // The payload travels as a string that itself contains JSON, so it is parsed a second time.
    // The pot is sent as its number, not its name.
    EXPECT_EQ(Json::parse(sent[0]["Payload"].get<std::string>()), Json({{"lootPot", 25000}}));
    Settle([&] { return !potEvents.empty(); });
    EXPECT_EQ(potEvents.back(), LootPotType::Whale);
    EXPECT_EQ(walletEvents.size(), 1u);
    EXPECT_TRUE(errors.empty());

    Run(service->SetLootPotTypeRpc(LootPotType::None));
    EXPECT_EQ(
        Json::parse(transport->Rpcs("setLootPotReserverRpc")[1]["Payload"].get<std::string>()),
        Json({{"lootPot", 0}}));

    // Refused (the player holds too little GVT): reported, and both refreshes still follow.
    server->SetWallet(userId, R"({"gvt": 10})");
    potEvents.clear();
    walletEvents.clear();
    Run(service->SetLootPotTypeRpc(LootPotType::HighHoller));
    EXPECT_EQ(errors, std::vector<std::string>{"Not enough GVT."});
    // No Settle is needed here because the wallet refresh is awaited even after a refusal; only
    // the pot event has to be waited for.
    EXPECT_EQ(walletEvents, std::vector<std::int32_t>{10});
    Settle([&] { return !potEvents.empty(); });
    // The refused type was not stored, so the read still gives the None set by the call before.
    EXPECT_EQ(potEvents.back(), LootPotType::None);
}

}  // namespace
}  // namespace gorvane
