// The event store: cards in rarity order with their contents and undiscounted price, the tap,
// and the carousel's snap positions, snapping and scaling (a single card never divides by zero).
#include <gtest/gtest.h>

#include <cmath>

#include "Platform/Content/ContentSystem.h"
#include "UI/Store/EventStore.h"
#include "tests/UI/Store/StoreFixture.h"

namespace gorvane::testing {
namespace {

// Builds an EventStore under a bare object and fills the shop, the item data and a bundle list,
// which is what Setup receives. The tests then let frames pass and read the outcome from the
// cards, from the container's children and from the carousel. The carousel tests replace
// PointerHeld before Setup, so holding and letting go are under the test's control. Teardown is
// checked too: icons and content references must return to zero after the store is destroyed, and
// a disposed carousel must leave the scroll value alone.
class EventStoreTest : public StoreTest {
protected:
    EventStoreTest() {
        // Installed before the store is created, so that the pictures and flags are counted in the
        // same instance whose reference counts the test reads. Member initializers run before this
        // body, so contentSystem already exists.
        content::ContentSystem::Install(contentSystem);
        auto root = engine::GameObject::Create("Store");
        store = EventStore::Create(*root, "EventStore");
    }
    // Event entries and their bundles, in catalogue order.
    void Offer(const std::string& id, ItemRarity rarity, std::int32_t price,
               std::vector<ItemStackDbo> stacks = {}) {
        // Every offer carries a 0.5 discount. A card that applied it would show 150 for the chick
        // egg instead of the expected 300.
        catalogue->shop->insert_or_assign(id,
                                          Entry(id, ItemShopCategory::Events, price, 0.5f, rarity));
        // Item data is keyed by the id with its first letter raised, so "duckEgg" is reached later
        // as "DuckEgg".
        items->Add(FirstCharToUpper(id), id + " name", id + " text");
        bundles.push_back(Bundle(id, std::move(stacks)));
    }
    // Reads the sibling order under the container, which is the order on screen and not just that
    // of the Cards() list.
    std::vector<std::string> CardOrder() {
        std::vector<std::string> ids;
        for (const auto& child : store->_container->children())
            ids.push_back(child->name());
        return ids;
    }
    CarouselManager& carousel() { return *store->_carouselManager; }
    std::vector<float> Scales() {
        std::vector<float> scales;
        for (const auto& child : store->_container->children())
            scales.push_back(child->transform().localScale.x);
        return scales;
    }

    std::shared_ptr<content::ContentSystem> contentSystem =
        content::ContentSystem::Create(content::ContentSettings::FromEnvironment());
    std::shared_ptr<EventStore> store;
    std::vector<BundleDbo> bundles;
};

// The offers arrive as Legendary, Common, Rare, Common, so the expected order cannot come from
// insertion. The two Common cards must keep their offer order, chick before hen.
TEST_F(EventStoreTest, CardsFollowRarityStablyWithTheirTilesAndFullPrice) {
    items->Add("fireCrate", "Fire Crate");
    Offer("dragonEgg", ItemRarity::Legendary, 900);
    Offer("chickEgg", ItemRarity::Common, 300,
          {{"fireCrate", 1}, {"fireCrate", 2}, {"fireCrate", 5}});
    Offer("duckEgg", ItemRarity::Rare, 400);
    Offer("henEgg", ItemRarity::Common, 350);
    // This bundle has neither a shop entry nor item data. It must be logged by id and produce no
    // card, leaving four.
    bundles.push_back(Bundle("unlisted"));
    // The flags must be set before Setup, since they pick the picture: duck becomes a fragment,
    // hen both a fragment and an ability, and chick stays neither.
    items->data.at("DuckEgg")->_isFragment = true;
    items->data.at("HenEgg")->_isFragment = true;
    items->data.at("HenEgg")->_isAbility = true;
    store->Setup(bundles);
    Step(3);

    EXPECT_EQ(CardOrder(),
              (std::vector<std::string>{"chickEgg", "henEgg", "duckEgg", "dragonEgg"}));
    EXPECT_TRUE(logs.Contains(log::Level::Error, "unlisted"));
    const EventCard& chick = *store->Cards()[0];
    EXPECT_EQ(chick._title->text(), "chickEgg name");
    EXPECT_EQ(chick._description->text(), "chickEgg text");
    EXPECT_EQ(chick._rarity->text(), "Common");
    EXPECT_EQ(chick._price->text(), "300");  // the discount does not apply here
    ASSERT_EQ(chick.Tiles().size(), 3u);
    std::vector<bool> glow;
    std::vector<std::string> quantities;
    for (const auto& tile : chick.Tiles()) {
        glow.push_back(tile->_specialFrame->activeSelf());
        quantities.push_back(tile->_quantity->text());
    }
    // The three tiles hold the same item and differ only in quantity and position, so one of those
    // decides that just the last tile has its frame on.
    EXPECT_EQ(glow, (std::vector<bool>{false, false, true}));
    // The picture follows the item's kind, the flag its rarity (sample content).
    ASSERT_TRUE(chick._image->sprite());
    EXPECT_EQ(chick._image->sprite()->name(), "Event_Chickn_03a_Icon");
    ASSERT_TRUE(chick._tag->sprite());
    EXPECT_EQ(chick._tag->sprite()->name(), "SideFlag_Common_Icon");
    EXPECT_EQ(store->Cards()[3]->_tag->sprite()->name(), "SideFlag_Legendary_Icon");
    EXPECT_EQ(store->Cards()[2]->_image->sprite()->name(), "Event_Chickn_01a_Icon");
    // Both a fragment and an ability: no picture, the rest of the card shows.
    const EventCard& hen = *store->Cards()[1];
    EXPECT_FALSE(hen._image->sprite());
    EXPECT_EQ(hen._price->text(), "350");
    EXPECT_EQ(hen._tag->sprite()->name(), "SideFlag_Common_Icon");
    EXPECT_EQ(quantities, (std::vector<std::string>{"1", "2", "5"}));

    std::vector<std::string> tapped;
    bus().Keep(bus().Connect<BuyEventBundleEvent>(
        [&](const BuyEventBundleEvent& e) { tapped.push_back(e.Item.ItemId.Str()); }));
    // Index 2 is the duck egg in rarity order, though it was offered third of the listed four only
    // after both the dragon and the chick.
    store->Cards()[2]->_button->Press();
    EXPECT_EQ(tapped, std::vector<std::string>{"duckEgg"});

    engine::GameObject::Destroy(store->gameObjectPtr());
    Step();
    EXPECT_TRUE(icons->held.empty());
    // The chick and hen cards both use the Common flag, so a count of zero needs each of them to
    // have released it.
    EXPECT_EQ(contentSystem->ReferenceCount("SideFlag_Common_Icon"), 0);
    EXPECT_EQ(contentSystem->ReferenceCount("Event_Chickn_03a_Icon"), 0);
}

// The first argument is the fragment flag, the second the ability flag. The sprites seen on the
// cards are these keys with "_Icon" added.
TEST(EventCardKeysTest, PictureAndFlagKeys) {
    EXPECT_EQ(EventCard::PictureKey(true, false), "Event_Chickn_01a");
    EXPECT_EQ(EventCard::PictureKey(false, true), "Event_Chickn_02a");
    EXPECT_EQ(EventCard::PictureKey(false, false), "Event_Chickn_03a");
    EXPECT_EQ(EventCard::PictureKey(true, true), "");
    EXPECT_EQ(EventCard::TagKey(ItemRarity::Legendary), "SideFlag_Legendary");
    EXPECT_EQ(EventCard::TagKey(ItemRarity::Common), "SideFlag_Common");
}

TEST_F(EventStoreTest, SnapPositionsAndTheSingleCardCase) {
    struct Case {
        int cards;
        std::vector<float> positions;
    };
    // Positions are i / (n - 1): five cards give steps of 1/4, and one card would divide by zero.
    // The single card comes last because the checks after the loop run on the card it leaves
    // behind.
    for (const Case& c :
         {Case{5, {0, 0.25f, 0.5f, 0.75f, 1}}, Case{2, {0, 1}}, Case{0, {}}, Case{1, {0}}}) {
        SCOPED_TRACE(c.cards);
        // Loops over a copy, because destroying a child can change the list being walked. No frame
        // passes before the positions are computed, so the old cards must already be out of the
        // count.
        for (const auto& child : std::vector(store->_container->children()))
            engine::GameObject::Destroy(child);
        for (int i = 0; i < c.cards; ++i)
            engine::GameObject::Create("Card" + std::to_string(i), store->_container.get());
        carousel().InitializePositions();
        EXPECT_EQ(carousel().Positions(), c.positions);
    }
    // One card: it rests at 0 and grows to full size; nothing divides by zero.
    carousel().PointerHeld = [] { return false; };
    carousel().Setup();
    StepSeconds(2);
    EXPECT_TRUE(carousel().IsRunning());
    ASSERT_EQ(Scales().size(), 1u);
    EXPECT_TRUE(std::isfinite(Scales()[0]));
    EXPECT_NEAR(Scales()[0], 1.0f, 1e-3f);
    EXPECT_TRUE(std::isfinite(carousel().ScrollValue()));
}

TEST_F(EventStoreTest, WithoutCardsTheCarouselStopsAtOnce) {
    store->Setup({});
    Step(3);
    // Started() separates a carousel that ran and ended from one that was never started, for which
    // IsRunning() would be false as well.
    EXPECT_TRUE(carousel().Started());
    EXPECT_FALSE(carousel().IsRunning());
}

TEST_F(EventStoreTest, ReleasingBetweenCardsSnapsToTheNearerAndEnlargesIt) {
    for (const char* id : {"a", "b", "c", "d", "e"})
        Offer(id, ItemRarity::Common, 1);
    bool held = false;
    // The lambda reads held by reference, so flipping the variable grabs or lets go of the
    // carousel without replacing the function.
    carousel().PointerHeld = [&] { return held; };
    store->Setup(bundles);
    Step(2);
    // Before the first touch it settles on the first card.
    StepSeconds(1.5);
    EXPECT_NEAR(carousel().ScrollValue(), 0.0f, 1e-3f);
    EXPECT_NEAR(Scales()[0], 1.0f, 1e-2f);
    EXPECT_NEAR(Scales()[1], 0.8f, 1e-2f);

    // enlarged is the index of the card expected at full size, or -1 for none. With cards at 0,
    // 0.25, 0.5, 0.75 and 1, a release at 0.37 is 0.12 from card 1 and 0.13 from card 2, so card 1
    // wins. At 0.375 both are 0.125 away, and the carousel rests at 0.25 with no card grown: the
    // size follows the point of release, not the resting place.
    struct Case {
        float released;
        float snap;
        int enlarged;
    };
    // Halfway between two cards the snap goes to the earlier one, and neither grows.
    for (const Case& c : {Case{0.6f, 0.5f, 2}, Case{0.9f, 1.0f, 4}, Case{0.37f, 0.25f, 1},
                          Case{0.375f, 0.25f, -1}}) {
        SCOPED_TRACE(c.released);
        // The pointer must be held while the value is set and for one frame after, so that the
        // carousel meets it as a drag position before the release.
        held = true;
        carousel().SetScrollValue(c.released);
        Step();
        held = false;
        StepSeconds(2);
        EXPECT_NEAR(carousel().ScrollValue(), c.snap, 2e-3f);
        const auto scales = Scales();
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(scales[i], i == c.enlarged ? 1.0f : 0.8f, 1e-2f) << i;
    }

    store->Dispose();
    EXPECT_FALSE(carousel().IsRunning());
    const float value = carousel().ScrollValue();
    // A running carousel would pull this offset value back to a snap position; half a second
    // without movement shows that disposing ended it.
    carousel().SetScrollValue(value + 0.1f);
    StepSeconds(0.5);
    EXPECT_FLOAT_EQ(carousel().ScrollValue(), value + 0.1f);
}

TEST_F(EventStoreTest, TwoCardsAtTheMiddleBothShrinkAndTheSnapGoesFirst) {
    Offer("a", ItemRarity::Common, 1);
    Offer("b", ItemRarity::Common, 1);
    bool held = true;
    carousel().PointerHeld = [&] { return held; };
    store->Setup(bundles);
    Step(2);
    // Two cards sit at 0 and 1, so 0.5 is exactly between them. While the pointer is held nothing
    // snaps, and both shrink to 0.8.
    carousel().SetScrollValue(0.5f);
    StepSeconds(2);
    for (float scale : Scales())
        EXPECT_NEAR(scale, 0.8f, 1e-2f);
    held = false;
    StepSeconds(2);
    EXPECT_NEAR(carousel().ScrollValue(), 0.0f, 2e-3f);
}

}  // namespace
}  // namespace gorvane::testing
