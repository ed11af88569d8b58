// The sample world of the data folder carries what the player data service reads: the sample
// player's items, equipment, missions, mail and records, the store and the change log.
#include "Backend/Events/SessionEvents.h"
#include "Backend/Systems/GlobalDatabaseSystem.h"
#include "Backend/Systems/UserDatabaseSystem.h"
#include "Platform/Data/DataAssets.h"
#include "Platform/GameServer/Client.h"
#include "Platform/GameServer/Embedded/Features/Features.h"
#include "Server/AccountRpcs.h"
#include "Server/InventoryRpcs.h"
#include "app/LoginServices.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane {
namespace {

// The constructor stops at a client that is not signed in, because the tests sign in as different
// accounts. Each test then builds the service, or the catalogue, on its own session.
class SampleWorldPlayerDataTest : public testing::WorldTest {
protected:
    SampleWorldPlayerDataTest() {
        server = gameserver::embedded::CreateEmbeddedServer(
            data::DataAssets::DefaultRoot() / "ServerWorld" / "Default.json",
            gameserver::embedded::ServerOptions::ForTests());
        // The handlers are installed on the server before a client exists, so no request can
        // arrive ahead of them.
        InventoryRpcs::Install(*server);
        AccountRpcs::Install(*server);
        // The key is read from the server, so both ends agree on it whatever the options set.
        client = gameserver::CreateClient(
            gameserver::Endpoint{"http", "127.0.0.1", 7350, server->ServerKey()},
            server->Transport());
    }
    // The service is still null when a test fails before Provide, or never builds one, hence the
    // check. Disposing here, in the destructor's body, happens while the client and the server
    // members are still alive.
    ~SampleWorldPlayerDataTest() override {
        if (service)
            service->Dispose();
    }

    template <class T>
    T Run(const tasks::Task<T>& task) {
        // A fatal ASSERT only compiles in a function that returns void, so a task that does not
        // finish is recorded as a plain failure here and the code goes on to read its result.
        EXPECT_TRUE(RunUntil([&] { return task.IsCompleted(); }));
        return task.Result();
    }

    // Members are destroyed in reverse order, so the service goes first, then the client, and the
    // server last.
    std::shared_ptr<gameserver::embedded::EmbeddedServer> server;
    std::shared_ptr<gameserver::IClient> client;
    std::shared_ptr<UserDatabaseSystem> service;
};

TEST_F(SampleWorldPlayerDataTest, TheSamplePlayerHasItemsMissionsMailAndRecords) {
    auto session =
        Run(client->AuthenticateEmailAsync("player@example.com", "sample-password", {}, false));
    auto account = std::make_shared<gameserver::Account>(Run(client->GetAccountAsync(session)));
    // Provide returns a more general type, and the cast reaches the concrete class that the
    // fixture keeps. It would give null for any other implementation.
    service = std::dynamic_pointer_cast<UserDatabaseSystem>(
        UserDatabaseSystem::Provide(client, session, account));

    auto stacks = Run(service->FetchItemStacks());
    // A missing stack makes at() throw, so this line checks both that the item is there and how
    // many there are.
    EXPECT_EQ(stacks->at("chowForNow").Quantity, 3u);
    EXPECT_TRUE(stacks->contains("woodenCrate"));
    auto slots = Run(service->FetchEquippedItemsAsync());
    ASSERT_EQ(slots->size(), 3u);
    EXPECT_EQ(slots->at(ItemSlotId::FirstItemSlot).ItemId, "chowForNow");
    EXPECT_EQ(Run(service->FetchMissions()).Missions.size(), 2u);
    ASSERT_TRUE(Run(service->FetchChangeLog("0.1.0")));

    // The balance is remembered so that the checks below test differences and not the sample's own
    // amount. Starting from X, the mail brings it to X + 200, and the crate and the purchase
    // together bring it to X + 100.
    const int credits = service->FetchWallet()->Credits;
    EXPECT_TRUE(Run(service->ReadEmail(MailPayload{.Id = "mail-welcome", .Accept = true})).success);
    EXPECT_EQ(service->FetchWallet()->Credits, credits + 200);
    // The crate is opened for no monster, so the monster id is left empty.
    OpenItemResponse opened =
        Run(service->OpenItemAsync(UseItemPayload{.MonsterId = "", .ItemId = "woodenCrate"}));
    EXPECT_TRUE(opened.Success);
    EXPECT_EQ(opened.NewItems.size(), 2u);
    EXPECT_TRUE(
        Run(service->BuyItemAsync(BuyItemPayload{.ItemId = "chowForNow", .Quantity = 2})).Success);
    EXPECT_EQ(service->FetchWallet()->Credits, credits + 200 - 100);
    EXPECT_FALSE(
        Run(service->BuyBundleAsync(BuyBundlePayload{.Id = "item-starter-bundle"})).Success)
        << "priced in GVT, which the sample player lacks";
    EXPECT_TRUE(
        Run(service->RedeemCodeCouponAsync(CouponPayload{.CouponID = "WELCOME-GORVANE"})).Success);

    EXPECT_EQ(Run(service->LeaderboardCall("LEADERBOARD_WIN_MATCH_1")).size(), 132u)
        << "every page of the sample rivals";
    // GetRecords returns at once with what the service holds, so this fetch has to finish first.
    Run(service->FetchUserRecords());
    // The 1 vs 1 wins and the overall place agree with the boards the player sees.
    EXPECT_EQ(*service->GetRecords(), (std::vector<std::string>{"3", "", "", "131"}));
}

// Generator slots are sold as "f2pSlot" and bought into the wallet, not into the item stacks.
TEST_F(SampleWorldPlayerDataTest, TheCollectorBuysGeneratorSlotsIntoTheWallet) {
    auto session =
        Run(client->AuthenticateEmailAsync("collector@example.com", "sample-password", {}, false));
    auto account = std::make_shared<gameserver::Account>(Run(client->GetAccountAsync(session)));
    service = std::dynamic_pointer_cast<UserDatabaseSystem>(
        UserDatabaseSystem::Provide(client, session, account));
    // FetchWallet reads the wallet the service holds, so the fetch is awaited before the starting
    // amounts are checked.
    Run(service->FetchWalletAsync());
    EXPECT_EQ(service->FetchWallet()->Credits, 500);
    EXPECT_EQ(service->FetchWallet()->MonsterSlot, 1);

    // Two slots cost 200 credits, 100 each: the balance goes from 500 to 300 and the slots from 1
    // to 3.
    EXPECT_TRUE(
        Run(service->BuyItemAsync(BuyItemPayload{.ItemId = "f2pSlot", .Quantity = 2})).Success);
    EXPECT_EQ(service->FetchWallet()->Credits, 300);
    EXPECT_EQ(service->FetchWallet()->MonsterSlot, 3);
    EXPECT_FALSE(Run(service->FetchItemStacks())->contains("f2pSlot"));

    // Four slots would cost 400 with only 300 credits left, so the whole purchase is refused and
    // not cut down to the three that could be paid for.
    const BuyItemResponse refused =
        Run(service->BuyItemAsync(BuyItemPayload{.ItemId = "f2pSlot", .Quantity = 4}));
    EXPECT_FALSE(refused.Success);
    EXPECT_EQ(refused.ErrorMessage, "Not enough credits.");
    // The wallet is fetched again here, unlike the reads above, to show that the refused purchase
    // left the slots at 3.
    EXPECT_EQ(Run(service->FetchWalletAsync())->MonsterSlot, 3);
}

// A generator slot won in a mail goes into the wallet as a bought one does, beside the mail's
// coins and ordinary items.
TEST_F(SampleWorldPlayerDataTest, AGeneratorSlotInAMailGoesIntoTheWalletToo) {
    auto session =
        Run(client->AuthenticateEmailAsync("collector@example.com", "sample-password", {}, false));
    // The mail is written straight into the server's storage. Its rewards come in two forms: those
    // of type 1 name an item, and the one of type 0 names a coin.
    gameserver::WriteStorageObject mail;
    mail.Collection = "PlayerMail";
    mail.Key = "mail-slots";
    mail.Value = R"({"key":"mail-slots","received":false,"rewards":[)"
                 R"({"type":1,"quantity":2,"item":"f2pSlot"},{"type":0,"quantity":50,"coin":6},)"
                 R"({"type":1,"quantity":1,"item":"chowForNow"}]})";
    // The player may read the mail but not write it, so the client cannot change its rewards or
    // its received flag by itself.
    mail.PermissionRead = gameserver::ReadPermission::OwnerRead;
    mail.PermissionWrite = gameserver::WritePermission::NoWrite;
    // Stored before the service is built, so the mail is there however early the service reads it.
    server->WriteStorage(session->UserId(), mail);
    auto account = std::make_shared<gameserver::Account>(Run(client->GetAccountAsync(session)));
    service = std::dynamic_pointer_cast<UserDatabaseSystem>(
        UserDatabaseSystem::Provide(client, session, account));

    EXPECT_TRUE(Run(service->ReadEmail(MailPayload{.Id = "mail-slots", .Accept = true})).success);
    // The collector starts with 1 slot and 500 credits: two slots from the mail make 3, and the 50
    // coins make 550.
    EXPECT_EQ(service->FetchWallet()->MonsterSlot, 3);
    EXPECT_EQ(service->FetchWallet()->Credits, 550);
    auto stacks = Run(service->FetchItemStacks());
    EXPECT_FALSE(stacks->contains("f2pSlot"));
    // A count of 1 is the mail's single item, so the collector had none before.
    EXPECT_EQ(stacks->at("chowForNow").Quantity, 1u);
}

TEST_F(SampleWorldPlayerDataTest, TheCatalogueReadsTheSampleItemsStoreAndBundles) {
    auto session =
        Run(client->AuthenticateEmailAsync("player@example.com", "sample-password", {}, false));
    auto account = std::make_shared<gameserver::Account>(Run(client->GetAccountAsync(session)));
    app::InstallLoginServices({"GlobalDatabaseSystem"});
    // The event is raised by hand and hands the catalogue its client, session and account. No
    // player data service is built in this test, so the fixture's service stays null.
    bus().Invoke(AfterLoginEvent{client, session, nullptr, account});
    auto catalogue = locator().Get<IGlobalDatabaseService>();
    ASSERT_TRUE(catalogue);
    // Nothing here can be awaited, so the frames give the catalogue's loads time to finish before
    // the lookups.
    Step(30);
    for (const char* id : {"bioCodeShift", "chowForNow", "cluckCharge", "nameTag", "woodenCrate"})
        EXPECT_TRUE(catalogue->FetchItems()->contains(id)) << id;
    EXPECT_TRUE(catalogue->FetchShopItems(false)->contains("chowForNow"));
    EXPECT_TRUE(catalogue->FetchBundles()->contains("woodenCrateContents"));
    EXPECT_FALSE(logs.Contains(log::Level::Error, "GlobalDatabaseSystem"));
    // The fixture's destructor disposes only its own service, so the catalogue has to be disposed
    // here.
    catalogue->Dispose();
}

}  // namespace
}  // namespace gorvane
