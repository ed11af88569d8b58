// The buy-item popover: quantity and total, reopening, the purchase sent once with its
// quantity, confirming with nothing shown, and the icons it loaded given back.
#include <gtest/gtest.h>

#include "UI/Store/BuyItemPopover.h"
#include "tests/UI/Store/StoreFixture.h"

namespace gorvane::testing {
namespace {

// Opens the buy-item popover with shop entries made in the tests and checks the texts, the
// purchases sent and the icons kept. One popover is built hidden and used again for several
// openings, so a new opening must clear what the last one left. Quantity and total follow a press
// at once, while the item's name and icon need a Step.
class BuyItemPopoverTest : public StoreTest {
protected:
    BuyItemPopoverTest() {
        items->Add("potion", "Potion", "Heals a little");
        items->Add("elixir", "Elixir", "Heals a lot");
        root = engine::GameObject::Create("Store");
        popover = BuyItemPopover::Create(*root, "BuyItemPopover");
        popover->Setup();
    }
    // Held so that a test can destroy the whole tree and see the icons given back.
    std::shared_ptr<engine::GameObject> root;
    std::shared_ptr<BuyItemPopover> popover;
};

TEST_F(BuyItemPopoverTest, StepsTheQuantityAndTotalAndResetsOnReopening) {
    EXPECT_FALSE(popover->gameObject()->activeSelf());
    popover->ShowPopUp(Entry("potion", ItemShopCategory::Consumables, 150, 0.5f));
    Step();
    EXPECT_TRUE(popover->gameObject()->activeSelf());
    EXPECT_EQ(popover->_itemNameText->text(), "Potion");
    EXPECT_EQ(popover->_descriptionText->text(), "Heals a little");
    EXPECT_EQ(popover->_totalValueText->text(), "TOTAL: 150");  // undiscounted

    struct Case {
        const char* press;
        const char* amount;
        const char* total;
    };
    // The cases run in order on the same popover, so each starts from the amount the one before it
    // left. The first "-" finds the amount at 1 and changes nothing; after that the total is the
    // amount times 150.
    for (const Case& c :
         {Case{"-", "1", "TOTAL: 150"}, Case{"+", "2", "TOTAL: 300"}, Case{"+", "3", "TOTAL: 450"},
          Case{"-", "2", "TOTAL: 300"}, Case{"+", "3", "TOTAL: 450"}}) {
        SCOPED_TRACE(c.press);
        (*c.press == '+' ? popover->_increase : popover->_decrease)->Press();
        EXPECT_EQ(popover->_itemAmountSelectedText->text(), c.amount);
        EXPECT_EQ(popover->_totalValueText->text(), c.total);
    }
    // Zero and negative amounts are ignored, not raised to 1, so the 3 chosen above remains.
    popover->SetQuantity(0);
    popover->SetQuantity(-4);
    EXPECT_EQ(popover->Quantity(), 3);

    // Opened over the potion without closing first. Keeping its quantity of 3 would show 210 and
    // not 70.
    popover->ShowPopUp(Entry("elixir", ItemShopCategory::Consumables, 70));
    Step();
    EXPECT_EQ(popover->Quantity(), 1);
    EXPECT_EQ(popover->_itemAmountSelectedText->text(), "1");
    EXPECT_EQ(popover->_totalValueText->text(), "TOTAL: 70");
    EXPECT_EQ(popover->_itemNameText->text(), "Elixir");

    popover->_closeButton->Press();
    EXPECT_FALSE(popover->gameObject()->activeSelf());
}

TEST_F(BuyItemPopoverTest, ConfirmSendsOneBuyWithTheQuantityAndHidesAtOnce) {
    popover->ShowPopUp(Entry("potion", ItemShopCategory::Consumables, 150));
    popover->_increase->Press();
    popover->_increase->Press();
    // Pressed without a Step after the opening, so the purchase must not wait for the item's texts
    // or icon.
    popover->_confirmButton->Press();
    EXPECT_FALSE(popover->gameObject()->activeSelf());
    // A second tap finds the popover gone: one purchase.
    EXPECT_FALSE(popover->_confirmButton->Press());
    ASSERT_EQ(purchases->items.size(), 1u);
    EXPECT_EQ(purchases->items[0].ItemId.Str(), "potion");
    EXPECT_EQ(purchases->items[0].Quantity, 3);
}

TEST_F(BuyItemPopoverTest, ConfirmingWithNothingShownSendsNothing) {
    // Shows the popover without ShowPopUp, so there is no entry to buy. The handler must then log
    // an error, send nothing and leave the popover open.
    popover->SetPopupState(true);
    popover->HandleConfirmButtonClick();
    EXPECT_TRUE(purchases->items.empty());
    EXPECT_TRUE(popover->gameObject()->activeSelf());
    EXPECT_TRUE(logs.Contains(log::Level::Error, "BuyItemPopover"));
}

TEST_F(BuyItemPopoverTest, GivesBackEveryIconItLoaded) {
    popover->ShowPopUp(Entry("potion", ItemShopCategory::Consumables, 1));
    Step();
    popover->ShowPopUp(Entry("elixir", ItemShopCategory::Consumables, 1));
    Step();
    EXPECT_EQ(icons->loads, 2);
    // Two icons were loaded and one is held, so the second opening has given back the first one's
    // icon.
    EXPECT_EQ(icons->held.size(), 1u);
    // An answer that arrives after a newer opening is given back at once.
    items->hold = true;
    popover->ShowPopUp(Entry("potion", ItemShopCategory::Consumables, 1));
    popover->ShowPopUp(Entry("elixir", ItemShopCategory::Consumables, 1));
    // The answers are let go in reverse: the elixir, opened last, comes first and the potion comes
    // late. The late answer must neither replace the name nor leave a second icon held.
    items->Release("elixir");
    items->Release("potion");
    Step();
    EXPECT_EQ(popover->_itemNameText->text(), "Elixir");
    EXPECT_EQ(icons->held.size(), 1u);

    // One icon is still held at this point, and destroying the popover has to give it back.
    engine::GameObject::Destroy(root);
    Step();
    EXPECT_TRUE(icons->held.empty());
    EXPECT_EQ(icons->strayReleases, 0);
}

}  // namespace
}  // namespace gorvane::testing
