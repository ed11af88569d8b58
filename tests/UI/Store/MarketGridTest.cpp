// The store's item grid: what a slot shows and when, the category, rarity and genesis
// filters, the name search over the filter, the stable level sort, taps, and the icons given
// back.
#include <gtest/gtest.h>

#include "UI/Store/MarketItemSlot.h"
#include "tests/Support/TestSubscriptions.h"
#include "tests/UI/Store/StoreFixture.h"

namespace gorvane::testing {
namespace {

// Fills a MarketItemSlotManager with shop entries, applies filters, searches and sorts to it, and
// reads back which slots are active and in what order. Each slot takes its price from the entry at
// once and its name and icon from item data that may come later, so the tests can hold the answers
// back and release them in a chosen order. Filtering hides slots without removing them, so a sort
// still moves hidden ones. Fill has to run before a test looks up a slot or changes a filter.
class MarketGridTest : public StoreTest {
protected:
    // A grid filled with `entries` the way the store screen fills it.
    void Fill(const std::vector<ItemShopDbo>& entries) {
        auto root = engine::GameObject::Create("Store");
        grid = MarketItemSlotManager::Create(*root, "Grid");
        // Slots are created first and then filled by position, so the count must cover the
        // entries.
        grid->InitializeSlots(static_cast<int>(entries.size()), nullptr);
        grid->RefreshSlots(entries);
        // Events start hidden in each grid filled this way, which is why an Events entry is absent
        // from Shown() without any step in the test.
        grid->SetSlotEnableByType(ItemShopCategory::Events, false);
        Step();
    }
    MarketItemSlot& Slot(const std::string& id) {
        // A slot can exist without an entry, so Content is checked before it is read. An unknown
        // id throws, which fails the test at the lookup instead of handing back a bad reference.
        for (const auto& slot : grid->Slots())
            if (slot->Content && slot->Content->ItemId.Str() == id)
                return *slot;
        throw std::out_of_range(id);
    }
    // Passing true keeps only the active slots; OnScreen() passes false and lists the hidden ones
    // too, in sibling order.
    std::vector<std::string> Shown() { return SlotOrder(*grid, true); }
    std::vector<std::string> OnScreen() { return SlotOrder(*grid, false); }
    void Tap(MarketItemSlot& slot) {
        ui::PointerEventData data;
        slot.OnPointerDown(data);
        Step();
        slot.OnPointerUp(data);
    }
    std::shared_ptr<MarketItemSlotManager> grid;
};

TEST_F(MarketGridTest, APriceShowsAtOnceAndTheNameAndIconWhenTheDataArrives) {
    items->Add("fireCrate", "Fire Crate");
    // Set before Fill, so that the item requests made during the refresh stay pending and the
    // state before the data can be seen.
    items->hold = true;
    Fill({Entry("fireCrate", ItemShopCategory::Consumables, 1500),
          Entry("unknown", ItemShopCategory::Skills, 20)});

    MarketItemSlot& crate = Slot("fireCrate");
    EXPECT_EQ(crate._itemPriceText->text(), "1500");
    EXPECT_EQ(crate._itemNameText->text(), "");
    // The object's name comes from the entry's id, like the price, and does not wait for item
    // data.
    EXPECT_EQ(crate.gameObject()->name(), "fireCrate");

    items->Release("fireCrate");
    // No item data was added for this id, so the release answers with nothing.
    items->Release("unknown");
    Step();
    EXPECT_EQ(crate._itemNameText->text(), "Fire Crate");
    EXPECT_EQ(crate.ItemName(), "Fire Crate");
    ASSERT_TRUE(crate._iconImage->sprite());
    // No item data: the price and a blank name; the slot is still tappable and filtered.
    MarketItemSlot& unknown = Slot("unknown");
    EXPECT_EQ(unknown._itemPriceText->text(), "20");
    EXPECT_EQ(unknown._itemNameText->text(), "");
    EXPECT_FALSE(unknown.GetItemData());
    EXPECT_TRUE(unknown.IsClickable);
}

TEST_F(MarketGridTest, CategoryTogglesAddAndRemoveOnceAndEventsStartHidden) {
    // The two Skills entries stand on either side of the hidden event, so switching Skills back on
    // must return each to its own place and not append them at the end.
    Fill({Entry("potion", ItemShopCategory::Consumables, 1),
          Entry("fireball", ItemShopCategory::Skills, 1),
          Entry("eggHunt", ItemShopCategory::Events, 1),
          Entry("iceBolt", ItemShopCategory::Skills, 1),
          Entry("pack", ItemShopCategory::Bundles, 1)});
    EXPECT_EQ(Shown(), (std::vector<std::string>{"potion", "fireball", "iceBolt", "pack"}));

    grid->SetSlotEnableByType(ItemShopCategory::Skills, false);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"potion", "pack"}));
    grid->SetSlotEnableByType(ItemShopCategory::Skills, true);
    grid->SetSlotEnableByType(ItemShopCategory::Skills, true);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"potion", "fireball", "iceBolt", "pack"}));
    // On twice, off once: off (the list holds each value once).
    grid->SetSlotEnableByType(ItemShopCategory::Skills, false);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"potion", "pack"}));
    // Removing an absent value changes nothing.
    grid->SetSlotEnableByType(ItemShopCategory::Tokens, false);
    grid->SetSlotEnableByType(ItemShopCategory::Tokens, false);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"potion", "pack"}));
}

TEST_F(MarketGridTest, RarityAndGenesisListsRestrictTheShownSlots) {
    Fill({Entry("plain", ItemShopCategory::Skills, 1, {}, ItemRarity::Common, Genesis::None),
          Entry("ember", ItemShopCategory::Skills, 1, {}, ItemRarity::Rare, Genesis::Fire),
          Entry("steam", ItemShopCategory::Skills, 1, {}, ItemRarity::Epic,
                Genesis::Fire | Genesis::Water),
          Entry("frost", ItemShopCategory::Skills, 1, {}, ItemRarity::Rare, Genesis::Ice)});
    struct Case {
        const char* name;
        std::function<void()> change;
        std::vector<std::string> shown;
    };
    // The cases share one grid and build on each other. Once Fire is off, ember goes but steam,
    // which is Fire and Water, stays until Water is off as well. An entry without an element is
    // matched by None as a value of its own, so plain disappears only in the last case.
    const Case cases[] = {
        {"rare off",
         [&] { grid->SetSlotEnableByRarity(ItemRarity::Rare, false); },
         {"plain", "steam"}},
        {"rare back",
         [&] { grid->SetSlotEnableByRarity(ItemRarity::Rare, true); },
         {"plain", "ember", "steam", "frost"}},
        // An entry of several elements shows while any of them is enabled.
        {"fire off",
         [&] { grid->SetSlotEnableByGenesis(Genesis::Fire, false); },
         {"plain", "steam", "frost"}},
        {"water off too",
         [&] { grid->SetSlotEnableByGenesis(Genesis::Water, false); },
         {"plain", "frost"}},
        {"none off", [&] { grid->SetSlotEnableByGenesis(Genesis::None, false); }, {"frost"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        EXPECT_EQ(Shown(), c.shown);
    }
}

TEST_F(MarketGridTest, SearchNarrowsTheFilterAndAFilterChangeDropsTheSearch) {
    items->Add("fireCrate", "Fire Crate");
    items->Add("fireball", "FIREBALL");
    items->Add("iceBolt", "Ice Bolt");
    items->Add("campfire", "Campfire Kit");
    Fill({Entry("fireCrate", ItemShopCategory::Consumables, 1),
          Entry("fireball", ItemShopCategory::Skills, 1),
          Entry("iceBolt", ItemShopCategory::Skills, 1),
          Entry("campfire", ItemShopCategory::Tokens, 1),
          Entry("noData", ItemShopCategory::Skills, 1)});
    // "Campfire Kit" contains "fire", so without this filter it would appear in the first search
    // below.
    grid->SetSlotEnableByType(ItemShopCategory::Tokens, false);

    struct Case {
        const char* text;
        std::vector<std::string> shown;
    };
    for (const Case& c : {
             // Any case; the filter's hidden Tokens slot stays hidden; a slot without a name
             // does not match.
             Case{"fIrE", {"fireCrate", "fireball"}},
             Case{"bolt", {"iceBolt"}},
             Case{"crate", {"fireCrate"}},
             // The display name is searched, not the id.
             Case{"noData", {}},
             Case{"", {"fireCrate", "fireball", "iceBolt", "noData"}},
         }) {
        SCOPED_TRACE(c.text);
        // Each search starts from the filtered slots and not from the previous result: "crate"
        // finds the Fire Crate although "bolt" had just hidden it.
        grid->SearchByName(c.text);
        EXPECT_EQ(Shown(), c.shown);
    }

    grid->SearchByName("fire");
    EXPECT_EQ(Shown(), (std::vector<std::string>{"fireCrate", "fireball"}));
    // No entry is Legendary, so this change by itself affects no slot. That iceBolt and noData
    // return comes from dropping the search, while campfire stays hidden by the Tokens filter.
    grid->SetSlotEnableByRarity(ItemRarity::Legendary, true);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"fireCrate", "fireball", "iceBolt", "noData"}));
}

TEST_F(MarketGridTest, TheLevelSortIsStableFromCreationOrder) {
    Fill({Entry("A", ItemShopCategory::Skills, 1, {}, ItemRarity::Common, Genesis::None, 5),
          Entry("B", ItemShopCategory::Skills, 1, {}, ItemRarity::Common, Genesis::None, 1),
          Entry("C", ItemShopCategory::Skills, 1, {}, ItemRarity::Common, Genesis::None, 5),
          Entry("D", ItemShopCategory::Events, 1, {}, ItemRarity::Common, Genesis::None, 3)});
    struct Case {
        bool highToLow;
        std::vector<std::string> order;
    };
    // The levels are A 5, B 1, C 5 and D 3. A and C tie and keep creation order in both
    // directions, so low to high gives B, D, A, C and not the plain reverse B, D, C, A. The
    // repeated direction must change nothing.
    for (const Case& c : {Case{true, {"A", "C", "D", "B"}}, Case{false, {"B", "D", "A", "C"}},
                          Case{false, {"B", "D", "A", "C"}}, Case{true, {"A", "C", "D", "B"}}}) {
        SCOPED_TRACE(c.highToLow);
        grid->SortByLevel(c.highToLow);
        EXPECT_EQ(OnScreen(), c.order);
        // Which slots are shown does not change.
        EXPECT_FALSE(Slot("D").gameObject()->activeSelf());
    }
}

TEST_F(MarketGridTest, ATapReportsTheSlotWithItsBundleFlagAndSoundsOnce) {
    Fill({Entry("pack", ItemShopCategory::Bundles, 1),
          Entry("potion", ItemShopCategory::Consumables, 1)});
    std::vector<std::pair<std::string, bool>> taps;
    // The subscription is kept for the length of the test, since the handler has to be alive for
    // both taps.
    gorvane::testing::KeepForTest(grid->OnSlotClick.Add([&](MarketItemSlot* slot) {
        taps.emplace_back(slot->Content->ItemId.Str(), slot->isBundle);
    }));
    // The flag reported with the slot follows the entry's category: true for the Bundles entry,
    // false for the potion.
    Tap(Slot("pack"));
    Tap(Slot("potion"));
    EXPECT_EQ(taps, (std::vector<std::pair<std::string, bool>>{{"pack", true}, {"potion", false}}));
    // Each tap is a press and a release, yet it plays one click, so two taps leave exactly two
    // sounds.
    EXPECT_EQ(audio->played, (std::vector<UIAudioNames>{UIAudioNames::CommonButtonClick,
                                                        UIAudioNames::CommonButtonClick}));
}

TEST_F(MarketGridTest, ASlotMissingItsEntryIsSkippedAndTheOthersRefresh) {
    auto root = engine::GameObject::Create("Store");
    grid = MarketItemSlotManager::Create(*root, "Grid");
    // Three slots meet a list of two, whose second element is absent. Slot 1 is therefore handed
    // no entry and slot 2 lies past the end of the list; both must stay without Content while slot
    // 0 is filled.
    grid->InitializeSlots(3, nullptr);
    grid->RefreshSlots(std::vector<std::optional<ItemShopDbo>>{
        Entry("a", ItemShopCategory::Skills, 7), std::nullopt});
    EXPECT_EQ(grid->Slots()[0]->_itemPriceText->text(), "7");
    EXPECT_FALSE(grid->Slots()[1]->Content);
    EXPECT_FALSE(grid->Slots()[2]->Content);
    // Applies the current filter without changing it. A slot that has no entry must not be shown.
    grid->SetSlotsEnable();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"a"}));
}

TEST_F(MarketGridTest, ALaterRefreshWinsAndEveryIconGoesBack) {
    items->Add("fireCrate", "Fire Crate");
    items->Add("iceBolt", "Ice Bolt");
    items->hold = true;
    Fill({Entry("fireCrate", ItemShopCategory::Consumables, 1)});
    MarketItemSlot& slot = *grid->Slots()[0];
    // Refreshed again before the first load arrived: the first answer comes last.
    slot.Refresh(Entry("iceBolt", ItemShopCategory::Skills, 2), false);
    // Answers the newer request first and the older one afterwards. The late fireCrate answer must
    // neither replace the name nor leave its icon held, so the slot ends with "Ice Bolt" and a
    // single icon.
    items->Release("iceBolt");
    Step();
    items->Release("fireCrate");
    Step();
    EXPECT_EQ(slot._itemNameText->text(), "Ice Bolt");
    EXPECT_EQ(icons->held.size(), 1u);

    // A third refresh gives back the icon before loading the next.
    items->hold = false;
    slot.Refresh(Entry("fireCrate", ItemShopCategory::Consumables, 1), false);
    Step();
    EXPECT_EQ(slot._itemNameText->text(), "Fire Crate");
    // Still one icon after a third refresh: had the Ice Bolt icon not been given back, two would
    // be held here.
    EXPECT_EQ(icons->held.size(), 1u);

    engine::GameObject::Destroy(grid->gameObjectPtr());
    Step();
    EXPECT_TRUE(icons->held.empty());
    // An empty held set does not show by itself that no icon was given back once too often, so the
    // stray releases are checked as well.
    EXPECT_EQ(icons->strayReleases, 0);
}

}  // namespace
}  // namespace gorvane::testing
