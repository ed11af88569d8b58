// The featured bundle card (price, sale tag, rows, buy), the bundle popover's quantity and
// purchase, the slot tile and banner, and the self-scrolling strip.
#include <gtest/gtest.h>

#include "UI/Store/BundleOffers.h"
#include "tests/Support/TestSubscriptions.h"
#include "tests/UI/Store/StoreFixture.h"

namespace gorvane::testing {
namespace {

// Exercises the store's bundle widgets with the fixture's own item, icon, purchase and audio
// services. The card tests build cards under one root and collect the popup events that a buy
// press raises. The popover tests fill the catalogue first and then follow the quantity, the total
// and the purchase. The remaining tests put the tile, the banner and the strip together by hand.
// Presses take effect at once, while loaded texts and icons are checked after Await or Step.
class BundleCardTest : public StoreTest {
protected:
    BundleCardTest() {
        // The items are stored as "SummerPack" and "FireCrate", while the bundle and its shop
        // entry say "summerPack" and "fireCrate". The expected titles hold only if an id finds its
        // item despite the first letter.
        items->Add("SummerPack", "Summer Pack", "Sun and sand");
        items->Add("FireCrate", "Fire Crate");
        items->Add("IceBolt", "Ice Bolt");
        root = engine::GameObject::Create("Store");
        card = BundleCard::Create(*root, "BundleCard");
        bus().Keep(bus().Connect<OpenPopupEvent>(
            [this](const OpenPopupEvent& e) { opened.push_back(e); }));
    }
    std::shared_ptr<engine::GameObject> root;
    std::shared_ptr<BundleCard> card;
    std::vector<OpenPopupEvent> opened;
};

TEST_F(BundleCardTest, ShowsTheDiscountedBundleWithItsRowsAndBuysItAsABundle) {
    const ItemShopDbo entry = Entry("summerPack", ItemShopCategory::Bundles, 1000, 0.2f);
    Await(card->Setup(Bundle("summerPack", {{"fireCrate", 3}, {"iceBolt", 1}}), entry));
    Step();
    EXPECT_EQ(card->_bundleTitle->text(), "Summer Pack");
    EXPECT_EQ(card->_bundleDescription->text(), "Sun and sand");
    // The price is the discounted one: 1000 × (1 − 0.2) = 800. The tag shows the same 0.2 as a
    // percentage.
    EXPECT_EQ(card->_bundlePrice->text(), "800");
    EXPECT_EQ(card->_saleTag->text(), "20% OFF");
    EXPECT_TRUE(card->_bundleImage->sprite());
    // Asserted because the rows are indexed next. They keep the order of the bundle's list, so row
    // 0 is the crate with amount 3.
    ASSERT_EQ(card->BundleItemCards().size(), 2u);
    const auto& row = *card->BundleItemCards()[0];
    EXPECT_EQ(row.gameObject()->name(), "fireCrate");
    EXPECT_EQ(row._title->text(), "Fire Crate");
    EXPECT_EQ(row._amount->text(), "3");
    EXPECT_EQ(card->BundleItemCards()[1]->_title->text(), "Ice Bolt");

    ASSERT_TRUE(card->_buyButton->Press());
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].Data.ItemId.Str(), "summerPack");
    EXPECT_TRUE(opened[0].Bundle);
    EXPECT_EQ(opened[0].Amount, 1);
    EXPECT_EQ(audio->played, std::vector<UIAudioNames>{UIAudioNames::CommonButtonClick});

    card->Dispose();
    // The button still exists after Dispose, but a press must no longer raise an event, so the
    // count stays at 1.
    card->_buyButton->Press();
    EXPECT_EQ(opened.size(), 1u);

    // The card's and its rows' icons go back with the card.
    EXPECT_EQ(icons->held.size(), 3u);
    // Dispose has left three icons held: one for the card and one for each of its two rows.
    // Destroying the root is what gives them back, and the Step lets the destruction run.
    engine::GameObject::Destroy(root);
    Step();
    EXPECT_TRUE(icons->held.empty());
    EXPECT_EQ(icons->strayReleases, 0);
}

TEST_F(BundleCardTest, AMismatchedRecordOrAMissingDiscountStopsTheSetUp) {
    struct Case {
        const char* name;
        BundleDbo bundle;
        ItemShopDbo entry;
        const char* title;
        const char* price;
        std::size_t rows;
    };
    // The cases stop at different depths. Another bundle's record stops before the title, and a
    // missing discount stops after the title but before the price and the rows. An empty bundle
    // goes through with no rows: 999 × 0.9 = 899.1, shown as "899".
    const Case cases[] = {
        {"other record", Bundle("winterPack", {{"fireCrate", 1}}),
         Entry("summerPack", ItemShopCategory::Bundles, 1000, 0.2f), "", "", 0},
        {"no discount", Bundle("summerPack", {{"fireCrate", 1}}),
         Entry("summerPack", ItemShopCategory::Bundles, 1000), "Summer Pack", "", 0},
        {"no items", Bundle("summerPack"),
         Entry("summerPack", ItemShopCategory::Bundles, 999, 0.1f), "Summer Pack", "899", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto fresh = BundleCard::Create(*root, c.name);
        Await(fresh->Setup(c.bundle, c.entry));
        EXPECT_EQ(fresh->_bundleTitle->text(), c.title);
        EXPECT_EQ(fresh->_bundlePrice->text(), c.price);
        EXPECT_EQ(fresh->BundleItemCards().size(), c.rows);
        fresh->_buyButton->Press();
        // A case without a price must raise no event, so its count has to be 0. An empty price
        // begins with '\0', so the second half lets a press through for the priced case alone.
        EXPECT_TRUE(opened.size() == 0u || *c.price != '\0');
        // Events are collected across the loop, so one case's event would otherwise count against
        // the next.
        opened.clear();
    }
}

class BundlePopoverTest : public StoreTest {
protected:
    BundlePopoverTest() {
        items->Add("summerPack", "Summer Pack", "Sun and sand");
        // The shop entry and the bundle record share one id, and the popover needs both: an entry
        // without its record opens nothing. No discount is given, so one bundle costs the full
        // 150.
        catalogue->shop->insert_or_assign("summerPack",
                                          Entry("summerPack", ItemShopCategory::Bundles, 150));
        catalogue->bundles->insert_or_assign("summerPack",
                                             Bundle("summerPack", {{"fireCrate", 2}}));
        auto root = engine::GameObject::Create("Store");
        popover = BundlePopover::Create(*root, "BundlePopover");
        popover->Setup();
    }
    std::shared_ptr<BundlePopover> popover;
};

TEST_F(BundlePopoverTest, QuantityTotalAndPurchaseOfTheBundleAlone) {
    int bought = 0;
    gorvane::testing::KeepForTest(popover->OnBundleBuy.Add([&] { ++bought; }));
    popover->ShowPopUp(catalogue->shop->at("summerPack"));
    Step();
    EXPECT_TRUE(popover->gameObject()->activeSelf());
    EXPECT_EQ(popover->_nameText->text(), "Summer Pack");
    EXPECT_EQ(popover->_totalValueText->text(), "TOTAL: 150");

    // The quantity does not go below 1, so this press changes nothing. The two increases then give
    // 3, and 3 × 150 = 450.
    popover->_decrease->Press();
    EXPECT_EQ(popover->Quantity(), 1);
    popover->_increase->Press();
    popover->_increase->Press();
    EXPECT_EQ(popover->_quantityText->text(), "3");
    EXPECT_EQ(popover->_totalValueText->text(), "TOTAL: 450");

    // One press hides the popover, raises OnBundleBuy once and records a single bundle purchase,
    // all without a Step.
    popover->_buyButton->Press();
    EXPECT_FALSE(popover->gameObject()->activeSelf());
    EXPECT_EQ(bought, 1);
    ASSERT_EQ(purchases->bundles.size(), 1u);
    EXPECT_EQ(purchases->bundles[0].Id.Str(), "summerPack");
}

TEST_F(BundlePopoverTest, AnEntryWithoutABundleRecordOpensNothing) {
    popover->ShowPopUp(Entry("potion", ItemShopCategory::Consumables, 5));
    // Time for a late opening to show, so the check below does not pass merely because it came too
    // early.
    Step();
    EXPECT_FALSE(popover->gameObject()->activeSelf());
}

TEST_F(StoreTest, ASlotTileWithoutDataRaisesNothingAndTheBannerCounts) {
    auto object = engine::GameObject::Create("Tile");
    auto tile = object->AddComponent<BundleSlot>();
    // The button is assigned before Setup, so that Setup has a button to connect.
    tile->_button = object->AddComponent<ui::Button>();
    tile->Setup();
    std::vector<std::shared_ptr<ItemData>> taps;
    gorvane::testing::KeepForTest(
        tile->OnSlotClick.Add([&](const std::shared_ptr<ItemData>& d) { taps.push_back(d); }));
    tile->_button->Press();
    EXPECT_TRUE(taps.empty());
    // The tile was set up without data, and the press before this raised nothing. The item is
    // looked at when the button is pressed, so setting it now is enough and no second Setup is
    // needed.
    tile->_item = std::make_shared<ItemData>();
    tile->_button->Press();
    EXPECT_EQ(taps.size(), 1u);

    auto banner = object->AddComponent<BundleBanner>();
    banner->_availableText = engine::GameObject::Create("Text")->AddComponent<ui::Label>();
    banner->Refresh(3);
    EXPECT_EQ(banner->_availableText->text(), "Only 3 available");
}

TEST_F(StoreTest, TheStripLoopsStopsOnADragAndFinishesTheMoveAfterIt) {
    auto object = engine::GameObject::Create("Strip");
    auto scroll = object->AddComponent<ui::ScrollRect>();
    auto strip = object->AddComponent<BundleDisplay>();
    strip->_scrollRect = scroll;
    Step();  // starts the loop
    // A full pass takes 2 s, so 1 s brings the strip to about 0.5. The tolerance leaves room for
    // the length of a frame.
    StepSeconds(1.0);
    EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 0.5f, 0.03f);

    ui::PointerEventData data;
    strip->OnBeginDrag(data);
    const float held = scroll->horizontalNormalizedPosition();
    // Without the drag the strip would move on by about a quarter of its length in this time.
    StepSeconds(0.5);
    EXPECT_FLOAT_EQ(scroll->horizontalNormalizedPosition(), held);

    scroll->SetHorizontalNormalizedPosition(0.5f);
    strip->OnEndDrag(data);
    // The move resumes from 0.5, so half the length and 1 s are left. After 0.9 s the strip stands
    // near 0.95, just short of the end.
    StepSeconds(0.9);
    EXPECT_LT(scroll->horizontalNormalizedPosition(), 1.0f);
    EXPECT_GT(scroll->horizontalNormalizedPosition(), 0.9f);
    // Done after 1 s (2 s × 0.5): back to the start, and the loop runs again.
    StepSeconds(0.15);
    EXPECT_LT(scroll->horizontalNormalizedPosition(), 0.1f);
    // The new pass began a moment before, so one more second ends slightly past the middle, which
    // the wider tolerance allows.
    StepSeconds(1.0);
    EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 0.5f, 0.1f);
}

}  // namespace
}  // namespace gorvane::testing
