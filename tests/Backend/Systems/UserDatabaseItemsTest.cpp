// Item stacks, battle item slots and the item requests of the player data service, against the
// embedded game server.
#include "tests/Backend/Systems/ServerPlayerDataFixture.h"

namespace gorvane {
namespace {

using testing::Json;

// The tests compare the service's caches with the stacks on the server. Item requests change the
// server alone, and a cache changes when it is fetched again, so the helpers below take snapshots
// of the caches.
class UserDatabaseItemsTest : public testing::ServerPlayerDataTest {
protected:
    // The stored data forms a small economy: a crate opens into two chowForNow, and two chowForNow
    // craft one bioCodeShift. The amounts expected in the tests follow from these entries.
    void SetUp() override {
        StoreCatalogue("Items", "chowForNow",
                       R"({"id":"chowForNow","name":"Chow For Now","type":6,"useType":2,)"
                       R"("effect":"RechargeEnergy","modifier":{"magnitude":50}})");
        StoreCatalogue("Items", "bioCodeShift",
                       R"({"id":"bioCodeShift","name":"Bio Code Shift","type":6,"useType":1,)"
                       R"("effect":"RedistributePoints"})");
        StoreCatalogue(
            "Items", "crate",
            R"({"id":"crate","name":"Crate","type":2,"useType":1,"bundle":"crateLoot"})");
        StoreCatalogue("Bundle", "crateLoot",
                       R"({"id":"crateLoot","items":[{"targetId":"chowForNow","quantity":2}]})");
        StoreCatalogue(
            "CraftingRecipes", "bioCodeShift",
            R"({"itemId":"bioCodeShift","ingredients":[{"targetId":"chowForNow","quantity":2}]})");
        // The three speed values differ so that a reset shows which one it goes back to. The
        // energy of 0.8 leaves less room than a recharge adds, which brings the cap into play.
        Store("Monsters", "nftId-7",
              R"({"nftId":"7","nickname":"Pip","level":3,)"
              R"("attributes":[{"id":"speed","initialValue":4,"baseValue":9,"currentValue":11}],)"
              R"("currentEnergyPoints":{"percentage":0.8,"startTime":0}})");
    }

    // The item-stack cache as (item id, quantity) in cache order.
    std::vector<std::pair<std::string, std::uint32_t>> Stacks() const {
        // The result is a copy, so a test can keep it and compare it with the live cache after
        // further calls.
        std::vector<std::pair<std::string, std::uint32_t>> stacks;
        for (const auto& [id, stack] : *service->ReturnItemStacks())
            stacks.emplace_back(id, stack.Quantity);
        return stacks;
    }

    // The equipment cache as (slot, item id, uses) in cache order.
    std::vector<std::tuple<int, std::string, std::uint32_t>> Slots() const {
        std::vector<std::tuple<int, std::string, std::uint32_t>> slots;
        for (const auto& [id, slot] : *service->FetchEquippedItems()) {
            // The map key must agree with the slot id inside the entry, because both are used to
            // find a slot.
            EXPECT_EQ(id, slot.SlotId);
            slots.emplace_back(static_cast<int>(id), slot.ItemId.Str(), slot.Quantity);
        }
        return slots;
    }
};

// Of the five stored stacks two are kept. The stack with quantity 0 and the one without an item id
// are dropped, and the second chowForNow is ignored, so its 9 neither replaces the 3 nor adds to
// it.
TEST_F(UserDatabaseItemsTest, TheFirstLoadKeepsOwnedStacksOnceEachAndAnnouncesTheLiveCache) {
    Store("ItemStacks", "a", R"({"targetId":"chowForNow","quantity":3})");
    Store("ItemStacks", "b", R"({"targetId":"empty","quantity":0})");
    Store("ItemStacks", "c", R"({"quantity":4})");
    Store("ItemStacks", "d", R"({"targetId":"chowForNow","quantity":9})");
    Store("ItemStacks", "e", R"({"targetId":"nameTag","quantity":1})");
    // Started without settling, so that the cache can be seen before the first answer is in.
    StartService();
    EXPECT_TRUE(service->ReturnItemStacks()->empty()) << "nothing before the answer arrives";
    Settle();

    auto stacks = service->ReturnItemStacks();
    ASSERT_EQ(stacks->size(), 2u);
    EXPECT_EQ(stacks->at("chowForNow").Quantity, 3u) << "the stack listed first wins";
    EXPECT_EQ(stacks->at("nameTag").TargetId, "nameTag");
    EXPECT_FALSE(stacks->contains("empty"));
    ASSERT_EQ(stackEvents.size(), 1u);
    EXPECT_EQ(stackEvents[0], stacks) << "the event carries the live cache";

    // A refresh replaces the contents of the same map.
    server->DeleteStorage("ItemStacks", "a", userId);
    // Both chowForNow stacks have to go. With a alone deleted, the one under d would take its
    // place with 9 and the size would still be 2.
    server->DeleteStorage("ItemStacks", "d", userId);
    auto refreshed = Run(service->FetchItemStacks());
    // Holders of the map see a refresh without asking again, because the fetch returns the pointer
    // they already have.
    EXPECT_EQ(refreshed, stacks);
    EXPECT_EQ(stacks->size(), 1u);
    EXPECT_EQ(stackEvents.size(), 2u);
}

// An announcement follows a successful refresh, even one that finds nothing. A failed refresh
// changes neither the cache nor the event count.
TEST_F(UserDatabaseItemsTest, AnEmptyCollectionStillAnnouncesAndAFailedRefreshLeavesTheCache) {
    StartServiceSettled();
    StoreStack("chowForNow", 2);
    Run(service->FetchItemStacks());
    ASSERT_EQ(stackEvents.size(), 1u);

    // A negative quantity does not fit the unsigned field. The stack of chowForNow stored beside
    // it is fine, but one unreadable entry fails the whole refresh.
    Store("ItemStacks", "zz", R"({"targetId":"broken","quantity":-1})");
    EXPECT_NE(FailureOf(service->FetchItemStacks()), "");
    EXPECT_EQ(service->ReturnItemStacks()->size(), 1u) << "an unreadable stack keeps the cache";
    EXPECT_EQ(stackEvents.size(), 1u);
    EXPECT_TRUE(errors.empty()) << "a failed item refresh is not reported";

    server->DeleteStorage("ItemStacks", "zz", userId);
    server->DeleteStorage("ItemStacks", "chowForNow", userId);
    EXPECT_TRUE(Run(service->FetchItemStacks())->empty());
    // The second event is the empty result. Without it a listener would go on showing the stack
    // that is gone.
    EXPECT_EQ(stackEvents.size(), 2u);
}

// The equipment cache keeps the order in which the slots stand in the stored document, and comes
// from the first object alone. Sorting the slots while loading would break the order expected
// here.
TEST_F(UserDatabaseItemsTest, EquipmentIsReadInTheStoredKeyOrderFromTheFirstObject) {
    StartServiceSettled();
    EXPECT_TRUE(service->FetchEquippedItems()->empty()) << "filled only on request";

    // No object: three empty slots.
    Run(service->FetchEquippedItemsAsync());
    using Slot = std::tuple<int, std::string, std::uint32_t>;
    // A player who never equipped anything still gets three slots, so the cache is empty before
    // the first fetch but not after it.
    EXPECT_EQ(Slots(), (std::vector<Slot>{{0, "", 0}, {1, "", 0}, {2, "", 0}}));

    // The document's key order; the slot ids inside the entries count, not the keys. A slot
    // without an item id is left out, an empty id stays, the first of a slot id wins.
    Store("EquippedItems", "a",
          R"({"items":{"2":{"slotId":2,"levelRestriction":10,"itemId":"","remainingUses":0},)"
          R"("0":{"slotId":0,"levelRestriction":0,"itemId":"chowForNow","remainingUses":3},)"
          R"("9":{"slotId":0,"levelRestriction":0,"itemId":"other","remainingUses":1},)"
          R"("1":{"slotId":1,"levelRestriction":5,"itemId":null,"remainingUses":0}}})");
    Store("EquippedItems", "b", R"({"items":{"1":{"slotId":1,"itemId":"ignored"}}})");
    auto live = service->FetchEquippedItems();
    EXPECT_EQ(Run(service->FetchEquippedItemsAsync()), live) << "the same live map";
    // The entry under key 9 names slot 0 again and loses to the one before it, and the entry under
    // key 1 has a null item id. Two remain, with slot 2 first as in the document.
    EXPECT_EQ(Slots(), (std::vector<Slot>{{2, "", 0}, {0, "chowForNow", 3}}));
    EXPECT_EQ(live->at(ItemSlotId::ThirdItemSlot).LevelRestriction, 10u);

    // A stored object that does not read fails the call and keeps the cache.
    Store("EquippedItems", "a", R"({"items":{"0":{"slotId":"zero"}}})");
    EXPECT_NE(FailureOf(service->FetchEquippedItemsAsync()), "");
    // This is the cache of the previous fetch, so the stored object has to be read completely
    // before the old slots are replaced.
    EXPECT_EQ(Slots().size(), 2u);

    // A failed listing is reported once and leaves the cache empty.
    SetUnreachable(true);
    // Run finishes normally here: a listing that cannot be reached is reported and not passed to
    // the caller, the reverse of the unreadable object above.
    Run(service->FetchEquippedItemsAsync());
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_TRUE(live->empty());
}

// The equip answer carries the new slots, but the service leaves its caches as they were. A caller
// that wants them current has to fetch again, as the end of this test does.
TEST_F(UserDatabaseItemsTest, EquipAndUnequipChangeTheServerSlotsButNotTheCaches) {
    StoreStack("chowForNow", 3);
    StoreStack("bioCodeShift", 1);
    StoreCatalogue("Items", "guardTonic",
                   R"({"id":"guardTonic","name":"Guard Tonic","type":4,"useType":0})");
    StoreStack("guardTonic", 2);
    // The second slot opens at level 5, the third at level 10.
    Store("Monsters", "nftId-7", R"({"nftId": "7", "level": 6})");
    StartServiceSettled();
    Run(service->FetchEquippedItemsAsync());
    // A copy of the three empty slots, compared below once the server has accepted the first item.
    const auto before = Slots();

    EquipItemResponse equipped = Run(service->EquipItemAsync(
        EquipItemPayload{.ItemId = "chowForNow", .SlotId = ItemSlotId::SecondItemSlot}));
    ASSERT_TRUE(equipped.Success);
    ASSERT_TRUE(equipped.ItemsEquipped);
    // The answer's slots are keyed by the slot number as text, so SecondItemSlot is found under
    // "1".
    EXPECT_EQ(equipped.ItemsEquipped->items.at("1")->ItemId, "chowForNow");
    // The remaining uses equal the size of the owned stack, which is 3.
    EXPECT_EQ(equipped.ItemsEquipped->items.at("1")->RemainingUses, 3u);
    EXPECT_EQ(Slots(), before) << "the answer is not copied into the cache";
    EXPECT_EQ(service->ReturnItemStacks()->size(), 3u);
    EXPECT_TRUE(stackEvents.empty());

    // Refused: an item kept out of battle, an item not owned, a slot that does not hold it.
    EXPECT_FALSE(Run(service->EquipItemAsync(EquipItemPayload{.ItemId = "bioCodeShift",
                                                              .SlotId = ItemSlotId::FirstItemSlot}))
                     .Success);
    EXPECT_FALSE(Run(service->EquipItemAsync(
                         EquipItemPayload{.ItemId = "crate", .SlotId = ItemSlotId::FirstItemSlot}))
                     .Success);
    // The chow sits in the second slot, so asking to take it out of the third is refused instead
    // of being searched for elsewhere.
    EXPECT_FALSE(Run(service->UnequipItemAsync(EquipItemPayload{
                         .ItemId = "chowForNow", .SlotId = ItemSlotId::ThirdItemSlot}))
                     .Success);
    // An item already in another slot, and a slot above the strongest monster's level.
    EXPECT_FALSE(Run(service->EquipItemAsync(EquipItemPayload{.ItemId = "chowForNow",
                                                              .SlotId = ItemSlotId::FirstItemSlot}))
                     .Success);
    // The monster is at level 6 and the third slot opens at 10. The same tonic is accepted in the
    // first slot right after, so the refusal is about the slot and not the item.
    EXPECT_FALSE(Run(service->EquipItemAsync(EquipItemPayload{.ItemId = "guardTonic",
                                                              .SlotId = ItemSlotId::ThirdItemSlot}))
                     .Success);
    EXPECT_TRUE(Run(service->EquipItemAsync(EquipItemPayload{.ItemId = "guardTonic",
                                                             .SlotId = ItemSlotId::FirstItemSlot}))
                    .Success);
    EXPECT_TRUE(errors.empty()) << "refusals are returned unreported";

    EXPECT_TRUE(Run(service->UnequipItemAsync(EquipItemPayload{
                        .ItemId = "chowForNow", .SlotId = ItemSlotId::SecondItemSlot}))
                    .Success);
    Run(service->FetchEquippedItemsAsync());
    // The second slot is empty on the server, and the cache knows this just because of the fetch
    // on the line before.
    EXPECT_EQ(std::get<1>(Slots()[1]), "");
}

// The chowForNow stack on the server runs 2, 1, 3, 1: one is used, the crate adds two, and
// crafting takes two. The cached stacks stay as they were at the start.
TEST_F(UserDatabaseItemsTest, UseOpenAndCraftSpendItemsOnTheServerOnly) {
    StoreStack("chowForNow", 2);
    StoreStack("crate", 1);
    StartServiceSettled();
    const auto cached = Stacks();

    UseItemResponse used =
        Run(service->UseItemAsync(UseItemPayload{.MonsterId = "7", .ItemId = "chowForNow"}));
    EXPECT_TRUE(used.Success);
    EXPECT_EQ(used.Message, "Chow For Now used.");
    EXPECT_TRUE(logs.Contains("try to use item named: chowForNow / 7"));
    EXPECT_EQ(ServerStack("chowForNow"), 1u);

    OpenItemResponse opened =
        Run(service->OpenItemAsync(UseItemPayload{.MonsterId = "", .ItemId = "crate"}));
    ASSERT_TRUE(opened.Success);
    ASSERT_EQ(opened.NewItems.size(), 1u);
    EXPECT_EQ(opened.NewItems[0].TargetId, "chowForNow");
    EXPECT_EQ(opened.NewItems[0].Quantity, 2u);
    EXPECT_EQ(ServerStack("crate"), 0u);
    // The one left after the use plus the two from the crate.
    EXPECT_EQ(ServerStack("chowForNow"), 3u);

    OpenItemResponse crafted =
        Run(service->CraftItemAsync(UseItemPayload{.MonsterId = "", .ItemId = "bioCodeShift"}));
    EXPECT_TRUE(crafted.Success);
    EXPECT_EQ(ServerStack("chowForNow"), 1u);
    EXPECT_EQ(ServerStack("bioCodeShift"), 1u);

    // Refusals come back as they are.
    UseItemResponse missing =
        Run(service->UseItemAsync(UseItemPayload{.MonsterId = "404", .ItemId = "chowForNow"}));
    EXPECT_FALSE(missing.Success);
    EXPECT_EQ(missing.Message, "Monster not found.");
    EXPECT_FALSE(Run(service->OpenItemAsync(UseItemPayload{.ItemId = "chowForNow"})).Success);
    // One chowForNow is left and the recipe takes two, so this second craft is refused.
    EXPECT_FALSE(Run(service->CraftItemAsync(UseItemPayload{.ItemId = "bioCodeShift"})).Success);

    // The server's stacks have changed three times by now. Screens that show stacks need a
    // FetchItemStacks after such a request.
    EXPECT_EQ(Stacks(), cached) << "no request touches the stacks";
    EXPECT_TRUE(stackEvents.empty());
    EXPECT_TRUE(errors.empty());
}

// Opening a fragment works through the recipes: the server looks for one that has the fragment
// among its ingredients and crafts that recipe's item, taking the other ingredients too.
TEST_F(UserDatabaseItemsTest, OpeningAFragmentCraftsTheItemOfTheRecipeThatTakesIt) {
    StoreCatalogue("Items", "eggFragment",
                   R"({"id":"eggFragment","name":"Egg Fragment","type":6,"useType":1,)"
                   R"("effect":"Fragment"})");
    StoreCatalogue(
        "Items", "looseFragment",
        R"({"id":"looseFragment","name":"Loose Fragment","type":6,"effect":"Fragment"})");
    StoreCatalogue("Items", "egg", R"({"id":"egg","name":"Egg","type":3,"useType":3})");
    // The rarity in the answer comes from this shop entry, since the item entry for the egg has
    // none. The stored 2 reads as Epic.
    StoreCatalogue("ItemsShop", "egg",
                   R"({"itemId":"egg","category":0,"priceOptions":{"coinType":false,"price":9},)"
                   R"("rarity":2})");
    StoreCatalogue("CraftingRecipes", "egg",
                   R"({"itemId":"egg","ingredients":[{"targetId":"eggFragment","quantity":3},)"
                   R"({"targetId":"chowForNow","quantity":1}]})");
    // Four fragments against a recipe of three leave one, which is too few for a second craft. The
    // refusal below depends on that.
    StoreStack("eggFragment", 4);
    StoreStack("looseFragment", 1);
    StoreStack("chowForNow", 1);
    StartServiceSettled();
    auto open = [&](const char* id) {
        return Run(service->OpenItemAsync(UseItemPayload{.MonsterId = "7", .ItemId = id}));
    };

    OpenItemResponse crafted = open("eggFragment");
    ASSERT_TRUE(crafted.Success) << crafted.ErrorMessage.Str();
    ASSERT_EQ(crafted.NewItems.size(), 1u);
    EXPECT_EQ(crafted.NewItems[0].TargetId, "egg");
    EXPECT_EQ(crafted.NewItems[0].Quantity, 1u);
    // ItemId names what was opened, while the crafted egg stands in NewItems.
    EXPECT_EQ(crafted.ItemId, "eggFragment");
    EXPECT_EQ(crafted.ItemRarity, RarityType::Epic);
    EXPECT_EQ(ServerStack("eggFragment"), 1u);
    EXPECT_EQ(ServerStack("chowForNow"), 0u);
    EXPECT_EQ(ServerStack("egg"), 1u);

    // Refused, spending nothing: too few fragments, no recipe takes it, none owned.
    struct Case {
        const char* id;
        const char* message;
    };
    // The order counts: these run after the craft, so the player owns one fragment and one egg.
    // The egg is therefore refused for what it is and not because it is missing.
    for (const Case c : {Case{"eggFragment", "Not enough fragments."},
                         Case{"looseFragment", "Nothing is crafted from this fragment."},
                         Case{"egg", "This item cannot be opened."}}) {
        SCOPED_TRACE(c.id);
        OpenItemResponse refused = open(c.id);
        EXPECT_FALSE(refused.Success);
        EXPECT_EQ(refused.ErrorMessage, c.message);
        // A refusal leaves the list null, which a caller can tell from an opening that gave an
        // empty list.
        EXPECT_TRUE(refused.NewItems.IsNull());
    }
    server->DeleteStorage("ItemStacks", "looseFragment", userId);
    // No recipe takes this fragment either, yet the answer is now about ownership, so the stack is
    // checked before the recipes.
    EXPECT_EQ(open("looseFragment").ErrorMessage, "You don't have this item.");
    EXPECT_EQ(ServerStack("eggFragment"), 1u);
    EXPECT_EQ(ServerStack("egg"), 1u);
    EXPECT_TRUE(errors.empty());
}

// The grant is called directly on the server without a service. Having monsters marks a player as
// not new, and a repeated grant must add nothing.
TEST_F(UserDatabaseItemsTest, ANewPlayerGetsTheStarterItemsOnce) {
    StoreStack("chowForNow", 1);
    // A player with monsters is not new; a new player without a starter list gets nothing.
    InventoryRpcs::GrantStarterItems(*server, userId);
    // Removes the monster stored in SetUp, so from here on the player counts as new and the
    // missing starter list is the reason nothing is given.
    server->DeleteStorage("Monsters", "nftId-7", userId);
    InventoryRpcs::GrantStarterItems(*server, userId);
    EXPECT_EQ(ServerStack("chowForNow"), 1u);
    EXPECT_EQ(ServerStack("bioCodeShift"), 0u);

    StoreCatalogue("StarterItems", "starter",
                   R"({"items":[{"targetId":"bioCodeShift","quantity":2},)"
                   R"({"targetId":"chowForNow","quantity":3}]})");
    InventoryRpcs::GrantStarterItems(*server, userId);
    InventoryRpcs::GrantStarterItems(*server, userId);
    EXPECT_EQ(ServerStack("bioCodeShift"), 2u);
    // The one owned before plus three from a single grant. A second grant would make it 7, and the
    // other stack 4 instead of 2.
    EXPECT_EQ(ServerStack("chowForNow"), 4u);
}

TEST_F(UserDatabaseItemsTest, DnaResetAndRechargeAnswerWithTheChangedMonster) {
    StoreStack("chowForNow", 3);
    StoreStack("bioCodeShift", 1);
    StartServiceSettled();

    UpdateMonsterResponse reset =
        Run(service->ResetDnaAsync(UseItemPayload{.MonsterId = "7", .ItemId = "bioCodeShift"}));
    ASSERT_TRUE(reset.Success);
    EXPECT_EQ(reset.Monster.NftId, "7");
    ASSERT_EQ(reset.Monster.Attributes.size(), 1u);
    // The current value was 11 and the base value 9. The reset goes back to the initial value of
    // 4.
    EXPECT_FLOAT_EQ(reset.Monster.Attributes[0].CurrentValue, 4.0f);
    EXPECT_EQ(ServerStack("bioCodeShift"), 0u);

    UpdateMonsterResponse recharged =
        Run(service->RechargeEnergyAsync(UseItemPayload{.MonsterId = "7", .ItemId = "chowForNow"}));
    ASSERT_TRUE(recharged.Success);
    // The percentage is a fraction in which 1.0 is full. The monster had 0.8, so the recharge
    // fills what is missing and the rest of its effect is lost.
    EXPECT_FLOAT_EQ(recharged.Monster.CurrentEnergyPoints.Percentage, 1.0f) << "capped when full";
    UpdateMonsterResponse full =
        Run(service->RechargeEnergyAsync(UseItemPayload{.MonsterId = "7", .ItemId = "chowForNow"}));
    EXPECT_FALSE(full.Success);
    EXPECT_EQ(full.ErrorMessage, "The monster's energy is already full.");
    // Three were stored and one recharge succeeded, so the refused second attempt took nothing.
    EXPECT_EQ(ServerStack("chowForNow"), 2u) << "a refusal spends nothing";

    // The wrong kind of item for the request.
    EXPECT_FALSE(
        Run(service->ResetDnaAsync(UseItemPayload{.MonsterId = "7", .ItemId = "chowForNow"}))
            .Success);
    EXPECT_TRUE(errors.empty());
}

// Two kinds of failure are kept apart. A request that gets no answer is reported and gives a
// default response, while an answer that cannot be read fails the task and is not reported.
TEST_F(UserDatabaseItemsTest, AFailedRequestAnswersTheDefaultAndAnUnreadableAnswerFails) {
    StartServiceSettled();
    SetUnreachable(true);
    UseItemResponse failed = Run(service->UseItemAsync(UseItemPayload{.ItemId = "chowForNow"}));
    EXPECT_FALSE(failed.Success);
    // A null message marks the default response. The refusals in the tests above carry a text from
    // the server.
    EXPECT_TRUE(failed.Message.IsNull());
    UpdateMonsterResponse none =
        Run(service->RechargeEnergyAsync(UseItemPayload{.ItemId = "chowForNow"}));
    EXPECT_FALSE(none.Success);
    EXPECT_EQ(errors.size(), 2u) << "one report per failed request";
    EXPECT_TRUE(logs.Contains("RpcCallAsync rpcId: rechargeEnergyRpc"));
    SetUnreachable(false);

    // Registered after the service has started, this handler answers with text where the response
    // has a true or false value, so the JSON parses but does not fit the type.
    server->RegisterRpc("equipBattleItemRpc",
                        [](const auto&, const std::string&) -> std::optional<std::string> {
                            return R"({"success":"yes"})";
                        });
    EXPECT_NE(FailureOf(service->EquipItemAsync(EquipItemPayload{.ItemId = "chowForNow"})), "");
    EXPECT_EQ(errors.size(), 2u) << "an unreadable answer is not reported";
}

}  // namespace
}  // namespace gorvane
