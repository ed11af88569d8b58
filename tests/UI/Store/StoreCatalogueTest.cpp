// The store's price rules (discounted price, sale tag, presentation key) and how the catalogue
// is laid out between the featured card, the grid and the event store.
#include <gtest/gtest.h>

#include "UI/Store/StoreCatalogue.h"
#include "tests/UI/Store/StoreFixture.h"

namespace gorvane::testing {
namespace {

// Checks the price arithmetic on single options and then the sorting of a whole catalogue into
// featured cards, grid entries and event bundles. A discount counts only above zero, and price,
// sale tag and discount flag must agree on that; the split rests on the same limit, since a bundle
// with a zero discount goes to the grid. The split looks up bundles by entry id and logs the
// entries that need one and have none.
TEST(StorePriceTest, DiscountsTruncateAndTagOnlyAboveZero) {
    struct Case {
        std::int32_t price;
        std::optional<float> discount;
        std::int32_t shown;
        const char* tag;
    };
    // Whole results are as delicate as fractions. 0.2f is slightly more than 0.2, so 1000 * (1 -
    // 0.2f) worked out in double lands just under 800 and would truncate to 799.
    for (const Case c : {
             Case{1000, 0.2f, 800, "20% OFF"},
             Case{999, 0.1f, 899, "10% OFF"},  // 899.1 truncated
             Case{100, 0.15f, 85, "15% OFF"},
             Case{1000, 0.25f, 750, "25% OFF"},
             Case{3, 0.5f, 1, "50% OFF"},  // 1.5 truncated toward zero
             Case{1500, std::nullopt, 1500, ""},
             Case{500, 0.0f, 500, ""},
             Case{500, -0.1f, 500, ""},
         }) {
        // No case uses -9, so a failure message tells an absent discount apart from a discount of
        // zero.
        SCOPED_TRACE(::testing::Message() << c.price << " " << c.discount.value_or(-9));
        PriceOptions options;
        options.Price = c.price;
        options.Discount = c.discount;
        EXPECT_EQ(StorePrice(&options), c.shown);
        EXPECT_EQ(StoreSaleTag(&options), c.tag);
        EXPECT_EQ(HasStoreDiscount(&options), *c.tag != '\0');
    }
    // Null options are accepted: the price is 0 and there is no tag.
    EXPECT_EQ(StorePrice(nullptr), 0);
    EXPECT_EQ(StoreSaleTag(nullptr), "");
}

TEST(StorePriceTest, PresentationKeyUpperCasesTheFirstLetterOnly) {
    EXPECT_EQ(FirstCharToUpper("fireCrate"), "FireCrate");
    EXPECT_EQ(FirstCharToUpper("FireCrate"), "FireCrate");
    EXPECT_EQ(FirstCharToUpper("x"), "X");
    // A digit has no upper-case form, so the id comes back unchanged and is not rejected.
    EXPECT_EQ(FirstCharToUpper("9lives"), "9lives");
    // Written as try and catch because the message is checked along with the type. FAIL() catches
    // the case where nothing is thrown.
    try {
        FirstCharToUpper("");
        FAIL() << "an empty id has no key";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "input cannot be empty");
    }
}

class StoreLayoutTest : public WorldTest {};

// A discounted bundle or event goes to Featured alone, so eventSale is in neither Grid nor Events.
// An event without a discount goes to both Grid and Events.
TEST_F(StoreLayoutTest, SplitsFeaturedGridAndEventsAndSkipsDataSlips) {
    json::OrderedMap<std::string, ItemShopDbo> entries;
    json::OrderedMap<std::string, BundleDbo> bundles;
    auto add = [&](ItemShopDbo entry) { entries.insert_or_assign(entry.ItemId.Str(), entry); };
    add(Entry("potion", ItemShopCategory::Consumables, 100));
    add(Entry("summerPack", ItemShopCategory::Bundles, 1000, 0.2f));  // featured
    add(Entry("lostPack", ItemShopCategory::Bundles, 1000, 0.3f));    // slip: no bundle
    add(Entry("eggHunt", ItemShopCategory::Events, 300));             // event
    add(Entry("ghostEvent", ItemShopCategory::Events, 300));          // slip: no bundle
    add(Entry("starterPack", ItemShopCategory::Bundles, 400, 0.0f));  // no discount: grid
    add(Entry("fireball", ItemShopCategory::Skills, 250, std::nullopt));
    add(Entry("eventSale", ItemShopCategory::Events, 900, 0.5f));  // discount first
    // lostPack and ghostEvent get no bundle here. Both must be logged and left out of all three
    // lists, the grid included.
    for (const char* id : {"summerPack", "eggHunt", "starterPack", "eventSale"})
        bundles.insert_or_assign(id, Bundle(id));

    const StoreLayout layout = SplitStoreCatalogue(entries, bundles);

    std::vector<std::string> featured, grid, events;
    for (const auto& f : layout.Featured) {
        // A featured card joins two records, so the bundle must be the one with the entry's own
        // id.
        EXPECT_EQ(f.Bundle.Id.Str(), f.Entry.ItemId.Str());
        featured.push_back(f.Entry.ItemId.Str());
    }
    for (const auto& e : layout.Grid)
        grid.push_back(e.ItemId.Str());
    for (const auto& b : layout.Events)
        events.push_back(b.Id.Str());
    EXPECT_EQ(featured, (std::vector<std::string>{"summerPack", "eventSale"}));
    // The lists keep the order in which the entries were added; eggHunt appears here as well as in
    // events.
    EXPECT_EQ(grid, (std::vector<std::string>{"potion", "eggHunt", "starterPack", "fireball"}));
    EXPECT_EQ(events, (std::vector<std::string>{"eggHunt"}));
    EXPECT_TRUE(logs.Contains(log::Level::Error, "lostPack"));
    EXPECT_TRUE(logs.Contains(log::Level::Error, "ghostEvent"));
}

TEST_F(StoreLayoutTest, AnEmptyCatalogueGivesAnEmptyStore) {
    const StoreLayout layout = SplitStoreCatalogue({}, {});
    EXPECT_TRUE(layout.Featured.empty());
    EXPECT_TRUE(layout.Grid.empty());
    EXPECT_TRUE(layout.Events.empty());
}

}  // namespace
}  // namespace gorvane::testing
