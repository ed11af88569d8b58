// The store's tabs, rarity and genesis toggles, level toggles and name search, driven through
// their widgets.
#include <gtest/gtest.h>

#include "UI/Store/StoreFilters.h"
#include "tests/UI/Store/StoreFixture.h"

namespace gorvane::testing {
namespace {

// Puts the store's filter widgets over a three-entry grid and works them as a user would, by
// switching toggles and setting the search text. A change runs from the widget through its
// listener to the grid, and the tests read the result as shown slots or sibling order. Main tab
// changes go out on the bus instead and are recorded in switches. The widgets wire themselves on
// the first frame, so nothing may be toggled before the constructor's Step.
class StoreFiltersTest : public StoreTest {
protected:
    StoreFiltersTest() {
        items->Add("fireCrate", "Fire Crate");
        items->Add("fireball", "Fireball");
        items->Add("iceBolt", "Ice Bolt");
        const std::vector<ItemShopDbo> entries{
            Entry("fireCrate", ItemShopCategory::Consumables, 1, {}, ItemRarity::Common,
                  Genesis::None, 2),
            Entry("fireball", ItemShopCategory::Skills, 1, {}, ItemRarity::Rare, Genesis::Fire, 9),
            Entry("iceBolt", ItemShopCategory::Skills, 1, {}, ItemRarity::Epic, Genesis::Ice, 4)};
        root = engine::GameObject::Create("Store");
        bundleArea = engine::GameObject::Create("BundleArea", root.get());
        panel = engine::GameObject::Create("ItemsPanel", root.get());
        // The search takes this 0.6 as its start anchor and returns the panel to it when the text
        // is cleared, so it is set before the widgets are added and started.
        panel->transform().SetAnchorMax({1, 0.6f});
        grid = MarketItemSlotManager::Create(*panel, "Grid");
        grid->InitializeSlots(static_cast<int>(entries.size()), nullptr);
        grid->RefreshSlots(entries);
        grid->SetSlotEnableByType(ItemShopCategory::Events, false);
        widgets = AddStoreFilters(*root, grid, bundleArea, panel);
        // Connected before the components start, so the exact list expected in the main tab test
        // also shows that starting raises no switch.
        bus().Keep(bus().Connect<SwitchStoreEvent>(
            [this](const SwitchStoreEvent& e) { switches.push_back(e.Store); }));
        Step();  // the components wire themselves when they start
    }
    std::vector<std::string> Shown() { return SlotOrder(*grid, true); }
    std::vector<std::string> OnScreen() { return SlotOrder(*grid, false); }
    // The toggles a search switches on and locks: four rarities and six elements. The category
    // tabs are not among them.
    std::vector<std::shared_ptr<ui::Toggle>> ElementToggles() {
        const auto& r = *widgets.rarity;
        const auto& g = *widgets.genesis;
        return {r._commonToggle,     r._rareToggle,  r._epicToggle, r._legendaryToggle,
                g._darkMatterToggle, g._earthToggle, g._fireToggle, g._iceToggle,
                g._toxicToggle,      g._waterToggle};
    }
    // Replaces the whole text, so typing one more character is written as the longer string.
    void Type(const std::string& text) { widgets.search->_searchInputField->SetText(text); }

    std::shared_ptr<engine::GameObject> root, bundleArea, panel;
    std::shared_ptr<MarketItemSlotManager> grid;
    StoreFilterWidgets widgets;
    std::vector<bool> switches;
};

TEST_F(StoreFiltersTest, ToggleWidgetsDriveTheGridIndependently) {
    struct Case {
        const char* name;
        std::shared_ptr<ui::Toggle> toggle;
        bool on;
        std::vector<std::string> shown;
    };
    // Each case starts from the state the last one left. From the second on, Consumables is off,
    // so the Common, element-free crate stays away until the final case and the rarity and element
    // cases move only fireball and iceBolt.
    const Case cases[] = {
        {"skills off", widgets.tabs->_skills, false, {"fireCrate"}},
        {"consumables off", widgets.tabs->_consumables, false, {}},
        {"skills on", widgets.tabs->_skills, true, {"fireball", "iceBolt"}},
        {"rare off", widgets.rarity->_rareToggle, false, {"iceBolt"}},
        {"rare on", widgets.rarity->_rareToggle, true, {"fireball", "iceBolt"}},
        {"ice off", widgets.genesis->_iceToggle, false, {"fireball"}},
        {"ice on", widgets.genesis->_iceToggle, true, {"fireball", "iceBolt"}},
        {"consumables on", widgets.tabs->_consumables, true, {"fireCrate", "fireball", "iceBolt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.toggle->SetIsOn(c.on);
        EXPECT_EQ(Shown(), c.shown);
    }
}

TEST_F(StoreFiltersTest, EitherLevelToggleSortsOnEveryChange) {
    // The levels are fireball 9, iceBolt 4 and fireCrate 2.
    const std::vector<std::string> high{"fireball", "iceBolt", "fireCrate"};
    const std::vector<std::string> low{"fireCrate", "iceBolt", "fireball"};
    widgets.level->_highToLowToggle->SetIsOn(true);
    EXPECT_EQ(OnScreen(), high);
    widgets.level->_lowToHighToggle->SetIsOn(true);
    EXPECT_EQ(OnScreen(), low);
    // Switching a toggle off sorts its way again.
    widgets.level->_highToLowToggle->SetIsOn(false);
    EXPECT_EQ(OnScreen(), high);
}

TEST_F(StoreFiltersTest, MainTabsRaiseTheTabLeftThenTheTabChosen) {
    widgets.tabs->_events->SetIsOn(true);
    // true stands for the all-items tab and false for events. Choosing one makes the group switch
    // the other off, and that change is raised first, so a listener must go by the last event it
    // gets.
    EXPECT_EQ(switches, (std::vector<bool>{true, false}));
    switches.clear();
    widgets.tabs->_allItems->SetIsOn(true);
    EXPECT_EQ(switches, (std::vector<bool>{false, true}));
    switches.clear();
    // The group never leaves both off: the tab already chosen stays on.
    widgets.tabs->_allItems->SetIsOn(false);
    EXPECT_TRUE(widgets.tabs->_allItems->isOn() || widgets.tabs->_events->isOn());
    // Whether the refused change raises nothing or raises something, the last word must still be
    // all items.
    EXPECT_TRUE(switches.empty() || switches.back());
}

TEST_F(StoreFiltersTest, ASearchHidesTheBundlesLocksTheElementTogglesAndClearingRestores) {
    // These two are off so that the search has something to undo. Fireball is Rare, so it can
    // appear among the results for "f" only if the search has switched Rare back on.
    widgets.rarity->_rareToggle->SetIsOn(false);
    widgets.genesis->_waterToggle->SetIsOn(false);
    EXPECT_FLOAT_EQ(widgets.search->ItemContainerStartAnchor(), 0.6f);

    Type("f");
    EXPECT_EQ(Shown(), (std::vector<std::string>{"fireCrate", "fireball"}));
    EXPECT_FALSE(bundleArea->activeSelf());
    EXPECT_TRUE(widgets.search->_searchContainer->activeSelf());
    EXPECT_EQ(widgets.search->_searchText->text(), "f");
    EXPECT_FALSE(widgets.search->_featureItemsTextContainer->activeSelf());
    for (const auto& toggle : ElementToggles()) {
        EXPECT_TRUE(toggle->isOn()) << toggle->gameObject()->name();
        EXPECT_FALSE(toggle->interactable()) << toggle->gameObject()->name();
    }
    // Kept so that the next search can be compared with it: the same pointer means that no second
    // tween was started.
    auto first = widgets.search->AnchorTween();
    ASSERT_TRUE(first);
    StepSeconds(0.25);
    // With the bundle area hidden, the panel's top anchor has grown from 0.6 to the full height.
    EXPECT_FLOAT_EQ(panel->transform().anchorMax().y, 1.0f);

    // A further character starts no tween: the bundle area is already hidden.
    Type("fire");
    EXPECT_EQ(widgets.search->AnchorTween(), first);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"fireCrate", "fireball"}));

    Type("");
    EXPECT_TRUE(bundleArea->activeSelf());
    EXPECT_FALSE(widgets.search->_searchContainer->activeSelf());
    EXPECT_TRUE(widgets.search->_featureItemsTextContainer->activeSelf());
    EXPECT_EQ(Shown(), (std::vector<std::string>{"fireCrate", "fireball", "iceBolt"}));
    // Clearing unlocks the toggles but leaves them all on. Rare and Water do not go back to the
    // off state they had before the search.
    for (const auto& toggle : ElementToggles()) {
        EXPECT_TRUE(toggle->isOn()) << toggle->gameObject()->name();
        EXPECT_TRUE(toggle->interactable()) << toggle->gameObject()->name();
    }
    StepSeconds(0.25);
    EXPECT_FLOAT_EQ(panel->transform().anchorMax().y, 0.6f);
}

TEST_F(StoreFiltersTest, AClosedStoresFiltersLeaveNoListener) {
    // The count of two shows that the widgets did subscribe, so the zero after the store is
    // destroyed really means they were removed.
    EXPECT_EQ(bus().ListenerCount<CleanMarketFiltersEvent>(), 2u);
    engine::GameObject::Destroy(root);
    Step();
    EXPECT_EQ(bus().ListenerCount<CleanMarketFiltersEvent>(), 0u);
}

}  // namespace
}  // namespace gorvane::testing
