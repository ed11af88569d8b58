// The store widgets as the headless front end reaches them: by path, with what a player reads
// in the state.
#include <gtest/gtest.h>

#include "Platform/UI/Canvas.h"
#include "Platform/UI/HeadlessDriver.h"
#include "UI/Store/BuyItemPopover.h"
#include "UI/Store/StoreFilters.h"
#include "tests/Support/TestSubscriptions.h"
#include "tests/UI/Store/StoreFixture.h"

namespace gorvane::testing {
namespace {

// Builds grid, filters and popover under one root named Store, which fixes the paths the test
// uses. The items go into the item service before the grid is filled, because the slots show the
// names that service answers with.
class StoreWidgetsFrontEndTest : public StoreTest {
protected:
    StoreWidgetsFrontEndTest() {
        items->Add("fireCrate", "Fire Crate");
        items->Add("fireball", "Fireball");
        items->Add("potion", "Potion");
        auto root = engine::GameObject::Create("Store");
        root->AddComponent<ui::Canvas>();
        root->AddComponent<ui::CanvasGroup>();
        root->AddComponent<ui::GraphicRaycaster>();
        auto panel = engine::GameObject::Create("Items", root.get());
        grid = MarketItemSlotManager::Create(*panel, "Grid");
        const std::vector<ItemShopDbo> entries{
            Entry("fireCrate", ItemShopCategory::Consumables, 1500),
            Entry("fireball", ItemShopCategory::Skills, 250),
            Entry("potion", ItemShopCategory::Consumables, 40)};
        grid->InitializeSlots(3, nullptr);
        grid->RefreshSlots(entries);
        // None of the three entries has this category, so the slots under test stay visible.
        grid->SetSlotEnableByType(ItemShopCategory::Events, false);
        auto filters = engine::GameObject::Create("Filters", root.get());
        // The filters act on an existing grid, so the grid has to be created before them.
        AddStoreFilters(*filters, grid, nullptr, panel);
        popover = BuyItemPopover::Create(*root, "BuyItemPopover");
        popover->Setup();
        // Connects the two widgets: a click on a slot opens the popover with that slot's content.
        // The content is dereferenced, so a clicked slot must have been filled by RefreshSlots.
        gorvane::testing::KeepForTest(grid->OnSlotClick.Add(
            [this](MarketItemSlot* slot) { popover->ShowPopUp(*slot->Content); }));
        Step();
    }
    std::string State() { return driver.State().output; }

    ui::HeadlessDriver driver;
    std::shared_ptr<MarketItemSlotManager> grid;
    std::shared_ptr<BuyItemPopover> popover;
};

TEST_F(StoreWidgetsFrontEndTest, FilterSearchAndBuyByPath) {
    std::string state = State();
    EXPECT_NE(state.find("Store/Items/Grid/Content/fireCrate/Price: label text=\"1500\""),
              std::string::npos)
        << state;
    EXPECT_NE(state.find("Store/Items/Grid/Content/fireCrate/Name: label text=\"Fire Crate\""),
              std::string::npos)
        << state;

    // Fireball is the one Skills entry, so with this tab off its lines must vanish from the state.
    ASSERT_TRUE(driver.SetToggle("Store/Filters/Tabs/Skills", false).ok);
    state = State();
    EXPECT_EQ(state.find("Content/fireball/"), std::string::npos) << state;
    // Switched on again because fireball has to be visible for the search and the click further
    // down.
    ASSERT_TRUE(driver.SetToggle("Store/Filters/Tabs/Skills", true).ok);

    // "fire" occurs in Fire Crate and Fireball but not in Potion, so the search drops potion
    // alone.
    auto typed = driver.Type("Store/Filters/Search/Input", "fire");
    ASSERT_TRUE(typed.ok) << typed.output;
    driver.WaitFrames(2);
    state = State();
    EXPECT_EQ(state.find("Content/potion/"), std::string::npos) << state;
    EXPECT_NE(state.find("Store/Filters/Search/SearchContainer/SearchText: label text=\"fire\""),
              std::string::npos)
        << state;

    auto clicked = driver.Click("Store/Items/Grid/Content/fireball");
    ASSERT_TRUE(clicked.ok) << clicked.output;
    driver.WaitFrames(2);
    // One increase takes the quantity from 1 to 2, and the total becomes 2 x 250 = 500.
    ASSERT_TRUE(driver.Click("Store/BuyItemPopover/Increase").ok);
    state = State();
    EXPECT_NE(state.find("Store/BuyItemPopover/Total: label text=\"TOTAL: 500\""),
              std::string::npos)
        << state;
    EXPECT_NE(state.find("Store/BuyItemPopover/Name: label text=\"Fireball\""), std::string::npos)
        << state;
    ASSERT_TRUE(driver.Click("Store/BuyItemPopover/ConfirmButton").ok);
    // After the first confirm the button takes no more clicks. Together with the single recorded
    // payload this shows that a double tap buys once.
    EXPECT_FALSE(driver.Click("Store/BuyItemPopover/ConfirmButton").ok);
    ASSERT_EQ(purchases->items.size(), 1u);
    EXPECT_EQ(purchases->items[0].ItemId.Str(), "fireball");
    EXPECT_EQ(purchases->items[0].Quantity, 2);
}

}  // namespace
}  // namespace gorvane::testing
