// The store screen, its checkout popup and the wallet header on an embedded game server: how the
// catalogue is laid out, what a slot tap and the tabs do, what the popup shows and buys (once per
// tap until the answer), the purchase outcomes, and the balances the header follows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Backend/Events/PopoverEvents.h"
#include "Platform/Json/Json.h"
#include "UI/Core/ScreenSceneParts.h"
#include "UI/Marketplace/MarketplaceScene.h"
#include "UI/Marketplace/MarketplaceScreen.h"
#include "UI/Marketplace/StorePopUp.h"
#include "UI/Store/BundleOffers.h"
#include "UI/Store/MarketItemSlot.h"
#include "UI/Store/StoreEvents.h"
#include "UI/WalletCoins/WalletCoins.h"
#include "tests/Support/CountingIntros.h"
#include "tests/UI/Popovers/ItemPopoverFixture.h"

namespace gorvane::testing {
namespace {

// A type of its own, so that waiting for it cannot be satisfied by another test screen such as
// home.
class CreditsScreen : public TestScreen {};

// The discount is a fraction of the price, so 0.25 takes a quarter off, and leaving it out is
// different from passing 0. With gvt set the price is charged in GVT, otherwise in credits.
ItemShopDbo Entry(const std::string& id, ItemShopCategory category, int price,
                  std::optional<float> discount = std::nullopt, bool gvt = false) {
    ItemShopDbo entry;
    entry.ItemId = id;
    entry.Category = category;
    entry.PriceOptions = std::make_shared<PriceOptions>();
    entry.PriceOptions->Price = price;
    entry.PriceOptions->Discount = discount;
    entry.PriceOptions->CoinType = gvt;
    return entry;
}

// The name is the id again, so a readable name on screen must have come from the item service and
// not from the bundle.
BundleDbo Bundle(const std::string& id, std::vector<std::pair<std::string, int>> stacks) {
    BundleDbo bundle;
    bundle.Id = id;
    bundle.Name = id;
    for (const auto& [target, quantity] : stacks)
        bundle.Items.push_back(ItemStackDbo{target, static_cast<std::uint32_t>(quantity)});
    return bundle;
}

// Keeps two catalogues: store is what the client sees, while the embedded server's storage decides
// what can really be bought. Sell and SellBundle fill both, and a test that writes to store alone
// creates an offer the server does not know.
class MarketplaceTest : public ItemPopoverTest {
protected:
    MarketplaceTest() {
        engine().scenes().Register(kMarketplaceScene, [](engine::Scene& scene) {
            BuildMarketplaceScene(scene, {MakeScreenData("Home"), MakeScreenData(kStorePopUpScene),
                                          nullptr, nullptr});
        });
        engine().scenes().Register(kStorePopUpScene, BuildStorePopUpScene);
        // Member initialisers run before the constructor's body, so the catalogue exists here
        // although it is declared at the end of the class.
        locator().Register<IGlobalDatabaseService>(store);
        locator().Register<IIntroDialogueProgressService>(
            std::make_shared<testing::CountingIntros>());
        // These balances decide the purchase outcomes: 500 credits cover a price of 50, and with
        // no GVT at all any GVT price is refused.
        server->SetWallet(userId, R"({"gvt": 0, "nrg": 7, "credits": 500})");
        itemService->Add("item-potion", "Health Potion", "50");
        itemService->Add("starter", "Starter Bundle", "0");
        listeners.Add<CornerPopoverEvent>(
            [this](const CornerPopoverEvent& e) { notices.push_back(e.Message.Str()); });
        listeners.Add<ResponseErrorEvent>(
            [this](const ResponseErrorEvent& e) { errors.push_back(e.ErrorMessage.Str()); });
        // Records each checkout as one string of id, kind and amount, such as "crate bundle 1", so
        // order and kind are compared together.
        listeners.Add<OpenPopupEvent>([this](const OpenPopupEvent& e) {
            opened.push_back(e.Data.ItemId.Str() + (e.Bundle ? " bundle " : " item ") +
                             std::to_string(e.Amount));
        });
    }

    // Sells `entry` in the client's catalogue and on the server.
    void Sell(const ItemShopDbo& entry) {
        // An entry with the same id is replaced in both places, so selling again changes the price
        // and does not add a second offer.
        store->shop->insert_or_assign(entry.ItemId.Str(), entry);
        WriteObject(gameserver::kSystemUserId, "ItemsShop", entry.ItemId.Str(),
                    json::ToJson(entry));
    }
    void SellBundle(const ItemShopDbo& entry, const BundleDbo& bundle) {
        Sell(entry);
        // The shop entry carries the price and the bundle record the contents. They are joined by
        // using the same id for both.
        store->bundles->insert_or_assign(bundle.Id.Str(), bundle);
        WriteObject(gameserver::kSystemUserId, "Bundle", bundle.Id.Str(), json::ToJson(bundle));
    }

    std::shared_ptr<MarketplaceScreen> OpenStore() {
        Await(ui->OpenScreenAsync(ScreenSpec{MakeScreenData(kMarketplaceScene), true, false}, false,
                                  LoadingType::Default, false));
        // The popup is a screen of its own that opens after the store, so it needs these extra
        // steps before it can be looked up.
        Settle(10);
        auto screen = Only<MarketplaceScreen>();
        // Sets the popup member as a side effect, or null when none is open. Tests have to call
        // OpenStore before they touch it.
        popup = Open<StorePopUp>().empty() ? nullptr : Open<StorePopUp>().front();
        return screen;
    }
    // Slots without content are passed over. With shownOnly false the result also holds entries
    // that have a slot but are hidden, and so reveals event entries in the grid.
    std::vector<std::string> GridIds(const MarketplaceScreen& screen, bool shownOnly) const {
        std::vector<std::string> ids;
        for (const auto& slot : screen._marketItemSlotManager->Slots())
            if (slot->Content && (!shownOnly || slot->gameObject()->activeSelf()))
                ids.push_back(slot->Content->ItemId.Str());
        return ids;
    }
    // Rows are reused between openings, so the active flag and not the number of rows tells what
    // is on show.
    std::vector<std::string> ShownRows() const {
        std::vector<std::string> rows;
        for (const auto& row : popup->items)
            if (row->gameObject()->activeSelf())
                rows.push_back(row->_amount->text());
        return rows;
    }
    std::shared_ptr<WalletDbo> Wallet() { return userDatabase->FetchWallet(); }

    std::shared_ptr<FakeCatalogue> store = std::make_shared<FakeCatalogue>();
    std::shared_ptr<StorePopUp> popup;
    std::vector<std::string> notices, errors, opened;
};

TEST_F(MarketplaceTest, TheCatalogueSplitsIntoFeaturedCardGridAndEventBundles) {
    struct Case {
        const char* name;
        std::vector<ItemShopDbo> entries;
        std::vector<BundleDbo> bundles;
        // The grid list holds every filled slot, shown those that are visible, and events the
        // bundles handed to the event area. An event entry is expected in the first and the last
        // but not in the middle one.
        std::vector<std::string> grid, shown, events;
        std::string featured;
    };
    // A discount above 0 makes an entry the featured card: 0.2 does, while none, 0.0 and -0.5
    // leave it in the grid. The Featured category alone does not, so chowForNow stays in the grid.
    // A discounted entry or an event also needs its bundle record; without one it appears nowhere.
    const std::vector<Case> cases{
        {"empty catalogue", {}, {}, {}, {}, {}, ""},
        {"discounts of none, 0 and below go to the grid",
         {Entry("chowForNow", ItemShopCategory::Featured, 50),
          Entry("item-potion", ItemShopCategory::Consumables, 30, 0.0f),
          Entry("nameTag", ItemShopCategory::Tokens, 300, -0.5f)},
         {},
         {"chowForNow", "item-potion", "nameTag"},
         {"chowForNow", "item-potion", "nameTag"},
         {},
         ""},
        {"a discounted entry is the featured card whatever its category; events hide in the grid",
         {Entry("cluckCharge", ItemShopCategory::Consumables, 120),
          Entry("starter", ItemShopCategory::Featured, 1000, 0.2f),
          Entry("fragments", ItemShopCategory::Events, 250),
          Entry("crate", ItemShopCategory::Bundles, 150)},
         {Bundle("starter", {{"item-potion", 3}}), Bundle("fragments", {{"nameTag", 1}}),
          Bundle("crate", {{"chowForNow", 2}})},
         {"cluckCharge", "fragments", "crate"},
         {"cluckCharge", "crate"},
         {"fragments"},
         "starter"},
        {"a featured or event entry without its bundle record is skipped, the rest shows",
         {Entry("slip", ItemShopCategory::Bundles, 99, 0.5f),
          Entry("lostEvent", ItemShopCategory::Events, 10),
          Entry("chowForNow", ItemShopCategory::Featured, 50)},
         {},
         {"chowForNow"},
         {"chowForNow"},
         {},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both tables are emptied so that a case sees just its own entries. The server's storage
        // is left alone because nothing is bought here.
        store->shop->clear();
        store->bundles->clear();
        for (const auto& entry : c.entries)
            store->shop->insert_or_assign(entry.ItemId.Str(), entry);
        for (const auto& bundle : c.bundles)
            store->bundles->insert_or_assign(bundle.Id.Str(), bundle);
        auto screen = OpenStore();
        ASSERT_TRUE(screen);
        EXPECT_EQ(GridIds(*screen, false), c.grid);
        EXPECT_EQ(GridIds(*screen, true), c.shown);
        std::vector<std::string> events;
        for (const auto& bundle : screen->EventBundles())
            events.push_back(bundle.Id.Str());
        EXPECT_EQ(events, c.events);
        // The card has no entry when nothing qualified as featured, which the table writes as an
        // empty string.
        const auto& shop = screen->_bundleCard->Shop();
        EXPECT_EQ(shop ? shop->ItemId.Str() : "", c.featured);
        ASSERT_TRUE(popup) << "the checkout popup opens with the store";
        EXPECT_FALSE(popup->Shown());
        // The next round opens the store again and so lays it out from the new catalogue. Without
        // closing, two stores would be open at once.
        screen->CloseSelf();
        Settle(10);
        EXPECT_TRUE(Open<StorePopUp>().empty()) << "closing the store closes its popup";
    }
}

TEST_F(MarketplaceTest, SlotTapsCheckOutTheirEntryAndTheTabsSwitchTheAreas) {
    Sell(Entry("chowForNow", ItemShopCategory::Featured, 50));
    SellBundle(Entry("crate", ItemShopCategory::Bundles, 150), Bundle("crate", {{"nameTag", 1}}));
    auto screen = OpenStore();
    ASSERT_TRUE(screen && popup);
    // The second tap comes while the popup is already showing, and it must still be delivered as a
    // checkout of its own.
    for (int tap = 0; tap < 2; ++tap)
        ASSERT_TRUE(Click("MarketplaceScreen/Items/Grid/Content/chowForNow"));
    // Sits in the same grid as the item above but has the Bundles category, so its tap has to ask
    // for a bundle checkout.
    ASSERT_TRUE(Click("MarketplaceScreen/Items/Grid/Content/crate"));
    // An event card's tap checks its bundle out.
    services::Raise(BuyEventBundleEvent(store->shop->at("crate")));
    EXPECT_EQ(opened, (std::vector<std::string>{"chowForNow item 1", "chowForNow item 1",
                                                "crate bundle 1", "crate bundle 1"}));
    EXPECT_TRUE(popup->Shown());
    // The latest checkout wins: the popup showed chowForNow first and now holds crate.
    EXPECT_EQ(popup->Item().ItemId, "crate");

    auto grid = screen->_scrollRect->gameObject();
    auto events = screen->EventRect()->gameObject();
    // The loop variable hides the fixture's catalogue of the same name. Sending false twice shows
    // that repeating a tab changes nothing, and true then brings the grid back.
    for (bool store : {false, false, true}) {
        services::Raise(SwitchStoreEvent(store));
        EXPECT_EQ(grid->activeSelf(), store);
        EXPECT_EQ(events->activeSelf(), !store);
    }

    // Leaving the store closes the checkout even while it shows.
    ASSERT_TRUE(popup->Shown());
    screen->CloseSelf();
    Settle(10);
    EXPECT_TRUE(Open<StorePopUp>().empty());
    EXPECT_TRUE(Open<MarketplaceScreen>().empty());
}

TEST_F(MarketplaceTest, ThePopupShowsItemRowsOrBundleRowsWithTheirPrice) {
    Sell(Entry("chowForNow", ItemShopCategory::Featured, 50, 0.5f));
    std::vector<std::pair<std::string, int>> twelve;
    // The quantities 1 to 12 number the stacks, so the rows' texts tell exactly which of them were
    // shown.
    for (int i = 1; i <= 12; ++i)
        twelve.emplace_back("chowForNow", i);
    SellBundle(Entry("big", ItemShopCategory::Bundles, 99, 0.5f), Bundle("big", twelve));
    SellBundle(Entry("three", ItemShopCategory::Bundles, 100, 0.25f),
               Bundle("three", {{"chowForNow", 2}, {"cluckCharge", 1}, {"nameTag", 4}}));
    SellBundle(Entry("plain", ItemShopCategory::Bundles, 70), Bundle("plain", {{"nameTag", 1}}));
    OpenStore();
    ASSERT_TRUE(popup);
    // The number of rows is fixed, so the bundle of twelve is cut off after its tenth stack.
    ASSERT_EQ(popup->items.size(), 10u);

    struct Case {
        std::string id;
        bool bundle;
        std::vector<std::string> rows;
        std::string price;
    };
    // The order of the cases matters: three rows, then ten, then one, so rows must be switched on
    // and off again. Prices drop their fraction: 100 x (1 - 0.25) is 75, while 99 x (1 - 0.5) is
    // 49.5 and shows as 49.
    for (const Case& c : {
             Case{"three", true, {"2", "1", "4"}, "75"},
             Case{"big", true, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}, "49"},
             // A single item shows its unit price, discount or not.
             Case{"chowForNow", false, {"1"}, "50"},
             Case{"plain", true, {"1"}, "70"},
         }) {
        SCOPED_TRACE(c.id);
        // Scrolls to the bottom first. Otherwise the check for 1, the top, would pass even if
        // opening the popup left the scroll position alone.
        popup->_scrollRect->SetNormalizedPosition({0, 0});
        services::Raise(OpenPopupEvent(store->shop->at(c.id), c.bundle, 1));
        EXPECT_TRUE(popup->Shown());
        EXPECT_EQ(ShownRows(), c.rows);
        EXPECT_EQ(popup->_price->text(), c.price);
        EXPECT_EQ(popup->_scrollRect->normalizedPosition().y, 1.0f);
    }
    // The rows and the price are right as soon as the event returns, but the names come from item
    // data that loads asynchronously.
    Settle();
    EXPECT_EQ(popup->items[0]->_name->text(), "Chow For Now") << "names arrive with the data";

    // A bundle whose record is missing keeps what the popup showed.
    store->shop->insert_or_assign("ghost", Entry("ghost", ItemShopCategory::Bundles, 5));
    services::Raise(OpenPopupEvent(store->shop->at("ghost"), true, 1));
    // What remains is the last case, plain: a single row with amount 1 and a price of 70.
    EXPECT_EQ(ShownRows(), (std::vector<std::string>{"1"}));
    EXPECT_EQ(popup->_price->text(), "70");

    ASSERT_TRUE(Click("StorePopUpScreen/Panel/CloseButton"));
    EXPECT_FALSE(popup->Shown());
}

TEST_F(MarketplaceTest, PurchaseOutcomes) {
    // The three single items are chosen against the wallet: 50 credits can be paid, 300 GVT
    // cannot, and 600 is more credits than the player has.
    Sell(Entry("chowForNow", ItemShopCategory::Featured, 50));
    Sell(Entry("nameTag", ItemShopCategory::Tokens, 300, std::nullopt, true));
    Sell(Entry("cluckCharge", ItemShopCategory::Consumables, 600));
    SellBundle(Entry("starter", ItemShopCategory::Bundles, 1000, 0.8f),
               Bundle("starter", {{"chowForNow", 2}, {"cluckCharge", 1}}));
    // Offered by the client's cache but no longer by the server.
    store->shop->insert_or_assign("bioCodeShift",
                                  Entry("bioCodeShift", ItemShopCategory::Featured, 5));
    OpenStore();
    ASSERT_TRUE(popup);
    Settle();

    struct Case {
        const char* id;
        bool bundle;
        std::string notice, error;
        // The balance after this case, counting what the earlier cases have spent.
        int credits;
        // Stacks after this case, again including earlier purchases. An empty list means that none
        // are checked.
        std::vector<std::pair<std::string, std::uint32_t>> owned;
    };
    // The cases share one wallet and run in order: 500 - 50 leaves 450, and the three refusals
    // change nothing. The bundle's price just below 200 is cut to 199, so 450 - 199 leaves 251.
    // Its two chowForNow join the one already bought and make 3.
    for (const Case& c : {
             Case{"chowForNow",
                  false,
                  "You have successfully purchased the Chow For Now",
                  "",
                  450,
                  {{"chowForNow", 1}}},
             Case{"nameTag", false, "", "Not enough GVT.", 450, {}},
             Case{"cluckCharge", false, "", "Not enough credits.", 450, {}},
             Case{"bioCodeShift", false, "", "This item is not sold.", 450, {}},
             // 1000 x (1 - 0.8) in single precision is just below 200: the server charges what
             // the popup shows.
             Case{"starter",
                  true,
                  "You have successfully purchased the Starter Bundle",
                  "",
                  251,
                  {{"chowForNow", 3}, {"cluckCharge", 1}}},
         }) {
        SCOPED_TRACE(c.id);
        notices.clear();
        errors.clear();
        // The last case's refusal is closed first: its popover takes the pointer.
        driver.Click("ErrorPopover/Panel/CloseButton");
        Settle(5);
        services::Raise(OpenPopupEvent(store->shop->at(c.id), c.bundle, 1));
        // Read before the tap, because the popup closes with the purchase and the comparison needs
        // the price the player saw.
        const int shown = std::stoi(popup->_price->text());
        const int before = Wallet()->Credits;
        ASSERT_TRUE(Click("StorePopUpScreen/Panel/BuyButton"));
        Settle(30);
        // Compared after successes only, as a refusal must leave the balance untouched, which the
        // credits check below covers.
        if (!c.notice.empty())
            EXPECT_EQ(before - Wallet()->Credits, shown) << "the price shown is the price paid";
        EXPECT_FALSE(popup->Shown()) << "the popup closes whatever the answer";
        EXPECT_TRUE(popup->_buyButton->interactable());
        EXPECT_EQ(notices, c.notice.empty() ? std::vector<std::string>{}
                                            : std::vector<std::string>{c.notice});
        EXPECT_EQ(errors,
                  c.error.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.error});
        EXPECT_EQ(Wallet()->Credits, c.credits);
        // Read from the client's own stacks, so a purchase must also have refreshed what the
        // client knows and not just the server's record.
        for (const auto& [item, quantity] : c.owned)
            EXPECT_EQ(userDatabase->ReturnItemStacks()->at(item).Quantity, quantity) << item;
    }
}

TEST_F(MarketplaceTest, TheBuyButtonIsOffUntilTheAnswerSoADoubleTapBuysOnce) {
    Sell(Entry("chowForNow", ItemShopCategory::Featured, 50));
    OpenStore();
    ASSERT_TRUE(popup);
    // The scripted answer stands in for the real purchase, so what counts here is how many
    // requests were sent and what they held.
    auto payloads = Script("buyItemRpc", R"({"success": true, "errorMessage": ""})");
    services::Raise(OpenPopupEvent(store->shop->at("chowForNow"), false, 1));
    ASSERT_TRUE(Click("StorePopUpScreen/Panel/BuyButton"));
    // No step has run since the tap, so the button must have been switched off in the click
    // handler itself, before the answer is awaited.
    EXPECT_FALSE(popup->_buyButton->interactable());
    EXPECT_FALSE(Click("StorePopUpScreen/Panel/BuyButton"));
    // Goes around the disabled button and calls the handler directly. The popup therefore needs
    // its own check for a purchase in progress; the button's state alone would let this one
    // through.
    popup->HandleBuyButtonClick().Forget();
    Settle(30);
    ASSERT_EQ(payloads->size(), 1u);
    // The quantity is the amount given in the opening event, here 1.
    EXPECT_EQ((*payloads)[0], (Json{{"itemId", "chowForNow"}, {"quantity", 1}}));
    EXPECT_TRUE(popup->_buyButton->interactable());
    // The mark for a running purchase must be cleared along with the button, or the next opening
    // could not buy.
    EXPECT_FALSE(popup->Buying());

    // The next opening buys again.
    services::Raise(OpenPopupEvent(store->shop->at("chowForNow"), false, 1));
    ASSERT_TRUE(Click("StorePopUpScreen/Panel/BuyButton"));
    Settle(30);
    // The list keeps growing over the whole test, so 2 means exactly one further request.
    EXPECT_EQ(payloads->size(), 2u);
}

TEST_F(MarketplaceTest, TheWalletHeaderFollowsEveryWalletChangeFromTheCache) {
    auto object = engine::GameObject::Create("Wallet");
    engine().BeginBuild(engine().scenes().activeScene());
    auto header = object->AddComponent<WalletCoins>();
    // A dash can never be a balance, so it shows plainly whether a label has been painted yet. The
    // labels are assigned before the build ends and the first steps run.
    header->_gvtText = scene_parts::AddLabel(*object, "GVT", "-");
    header->_nrgText = scene_parts::AddLabel(*object, "NRG", "-");
    header->_crText = scene_parts::AddLabel(*object, "Credits", "-");
    engine().EndBuild();
    EXPECT_EQ(header->_crText->text(), "-") << "as laid out until the first fetch completes";
    // The header has to ask for the wallet by itself; the test does nothing but let the steps pass
    // until the answer is in.
    Settle();
    EXPECT_EQ(Text(header->_gvtText), "0");
    EXPECT_EQ(Text(header->_nrgText), "7");
    EXPECT_EQ(Text(header->_crText), "500");

    // Whoever refreshes the wallet, all three repaint from the cache.
    server->SetWallet(userId, R"({"gvt": 12000, "nrg": 3, "credits": 1234567})");
    // Changing the wallet on the server does not tell the client. This fetch updates the cache,
    // and the header has to react to that although it did not make the request.
    Await(userDatabase->FetchWalletAsync());
    EXPECT_EQ(Text(header->_gvtText), "12000");
    EXPECT_EQ(Text(header->_nrgText), "3");
    EXPECT_EQ(Text(header->_crText), "1234567");

    // A destroyed header is never repainted.
    engine::GameObject::Destroy(object);
    // A value different from the one on display, so a repaint of the destroyed header would turn
    // 12000 into 1. The local pointers keep the header's text readable.
    server->SetWallet(userId, R"({"gvt": 1})");
    Await(userDatabase->FetchWalletAsync());
    EXPECT_EQ(Text(header->_gvtText), "12000");
}

TEST_F(MarketplaceTest, TheHeadersCreditsButtonOpensItsScreenOverTheCurrentOne) {
    // Registered first, since the button opens a screen by its scene name and the lookup would
    // otherwise find nothing.
    RegisterScreenScene<CreditsScreen>("Credits");
    auto object = engine::GameObject::Create("Wallet");
    engine().BeginBuild(engine().scenes().activeScene());
    // The test clicks by path with a simulated pointer, so the button needs a canvas and a
    // raycaster above it to be hit.
    object->AddComponent<ui::Canvas>();
    object->AddComponent<ui::GraphicRaycaster>();
    auto header = object->AddComponent<WalletCoins>();
    header->_crText = scene_parts::AddLabel(*object, "Credits");
    header->_iapCreditsButton = scene_parts::AddButton(*object, "CreditsButton", "+");
    // The header takes its target from this data, so the screen behind the button is chosen by
    // whoever builds the scene.
    header->_iapCreditsScreenData = MakeScreenData("Credits");
    engine().EndBuild();
    ASSERT_TRUE(Click("Wallet/CreditsButton"));
    ASSERT_TRUE(WaitFor<CreditsScreen>());
    EXPECT_NE(ShownVisibility(*home), VisibilityState::Hidden) << "additive: home stays shown";
}

}  // namespace
}  // namespace gorvane::testing
