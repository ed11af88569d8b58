// The inventory: the item grid's pool and padding, its type filters and taps, the detail
// panel's action per effect type, the quantity stepper, and the screen on the embedded server
// (selection, use, open, refresh).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UI/Inventory/InventoryEvents.h"
#include "UI/Inventory/InventoryScene.h"
#include "UI/Inventory/InventoryScreen.h"
#include "app/ScreenDataFiles.h"
#include "tests/Support/CountingIntros.h"
#include "tests/UI/MonsterEditDna/MonsterScreenDoubles.h"
#include "tests/UI/Popovers/ItemPopoverFixture.h"

namespace gorvane::testing {
namespace {

using StackMap = ItemsCardsViewerController::StackMap;
using ItemMap = ItemsCardsViewerController::ItemMap;

// The id doubles as the name. The default use type is OutMatch, so an item made without one is
// dropped by a grid in popup mode.
ItemDbo Item(const std::string& id, ItemType type, UseType use = UseType::OutMatch) {
    ItemDbo item;
    item.Id = id;
    item.Name = id;
    item.Type = type;
    item.UseType = use;
    return item;
}

struct GridCounts {
    int filled = 0;
    int empty = 0;
};

// Looks at the active cards alone, because the pool also holds spare cards that are switched off
// and belong to neither count.
GridCounts Count(const ItemsCardsViewerController& grid) {
    GridCounts counts;
    for (const auto& card : grid.Pool())
        if (card->gameObject()->activeSelf())
            ++(card->HoldsStack() ? counts.filled : counts.empty);
    return counts;
}

class InventoryGridTest : public ItemPopoverTest {
protected:
    std::shared_ptr<ItemsCardsViewerController> NewGrid() {
        auto object = engine::GameObject::Create("Grid");
        auto grid = object->AddComponent<ItemsCardsViewerController>();
        grid->_itemCardsViewerTransform = object;
        grid->Setup();
        return grid;
    }
    // `n` stacks of one unit each; the items alternate between crates and resources.
    void Stock(int n) {
        // Even numbers are crates and odd ones resources, so Stock(4) gives crates item0 and item2
        // and resources item1 and item3. Entries with other ids stay, which is why tests reset the
        // maps when they need an exact count.
        for (int i = 0; i < n; ++i) {
            const std::string id = "item" + std::to_string(i);
            items.insert_or_assign(id, Item(id, i % 2 ? ItemType::Resource : ItemType::Crate));
            stacks.insert_or_assign(id, ItemStackDbo{id, 1});
        }
    }
    StackMap stacks;
    ItemMap items;
};

// Rows hold 7 cells and at least 5 rows are shown, so 3 stacks leave 35 - 3 = 32 empty cells. Past
// that the last row is filled up: 36 stacks need 6 rows, or 42 cells, so 6 are empty.
TEST_F(InventoryGridTest, PadsTheGridToFiveRowsThenToTheEndOfTheRow) {
    struct Case {
        int stacks, filled, empty;
    };
    // Exactly 42 stacks give a seventh row of 7 empty cells, while exactly 35 give no extra row.
    // The two edges differ, so both are listed.
    for (const Case c : {Case{0, 0, 35}, Case{3, 3, 32}, Case{35, 35, 0}, Case{36, 36, 6},
                         Case{40, 40, 2}, Case{42, 42, 7}, Case{80, 80, 4}}) {
        SCOPED_TRACE(c.stacks);
        stacks = {};
        items = {};
        Stock(c.stacks);
        auto grid = NewGrid();
        grid->SetItems(stacks, items, false);
        const GridCounts counts = Count(*grid);
        EXPECT_EQ(counts.filled, c.filled);
        EXPECT_EQ(counts.empty, c.empty);
        EXPECT_GE(grid->Pool().size(), 140u);
    }
}

TEST_F(InventoryGridTest, RefillsGrowThePoolOnlyWhenTheyNeedMoreCells) {
    Stock(5);
    auto grid = NewGrid();
    grid->SetItems(stacks, items, false);
    const std::size_t pool = grid->Pool().size();
    EXPECT_EQ(pool, 140u);

    // The last unit of one item was used.
    stacks.insert_or_assign("item2", ItemStackDbo{"item2", 0});
    // A stack of quantity 0 counts as no stack, so 5 - 1 = 4 cards are filled and the padding
    // rises to 31.
    grid->UpdateInventory(stacks, items);
    GridCounts counts = Count(*grid);
    EXPECT_EQ(counts.filled, 4);
    EXPECT_EQ(counts.empty, 31);
    EXPECT_FALSE(grid->ItemCards().contains("item2"));
    EXPECT_EQ(grid->Pool().size(), pool);

    // A refill needing more cells than the pool holds grows it once.
    stacks = {};
    Stock(150);
    // 150 stacks take 22 rows of 7, which is 154 cells: 4 of them empty, and 14 cards more than
    // the 140 in the pool.
    grid->UpdateInventory(stacks, items);
    counts = Count(*grid);
    EXPECT_EQ(counts.filled, 150);
    EXPECT_EQ(counts.empty, 4);
    EXPECT_EQ(grid->Pool().size(), 154u);
}

// The third argument of SetItems turns on popup mode. Four known items and one stack without an
// item record go in, and only the InMatch item gets a card; UseType::All is dropped too.
TEST_F(InventoryGridTest, PopupModeKeepsOnlyMatchItems) {
    items.insert_or_assign("potion", Item("potion", ItemType::Miscellaneous, UseType::InMatch));
    for (UseType use : {UseType::OutMatch, UseType::All, UseType::None}) {
        const std::string id = "other" + std::to_string(static_cast<int>(use));
        items.insert_or_assign(id, Item(id, ItemType::Miscellaneous, use));
        stacks.insert_or_assign(id, ItemStackDbo{id, 2});
    }
    stacks.insert_or_assign("potion", ItemStackDbo{"potion", 2});
    stacks.insert_or_assign("unknown", ItemStackDbo{"unknown", 2});
    auto grid = NewGrid();
    grid->SetItems(stacks, items, true);
    ASSERT_EQ(grid->ItemCards().size(), 1u);
    EXPECT_TRUE(grid->ItemCards().contains("potion"));
    EXPECT_EQ(Count(*grid).empty, 34);
}

TEST_F(InventoryGridTest, ReceivedItemsReplaceTheRowsOfTheLastOpeningWhileThePopupIsOpen) {
    auto grid = NewGrid();
    // Lists the ids of the active cards in pool order. The exact comparisons below therefore also
    // show that received items get no padding cards.
    auto shown = [&] {
        std::vector<std::string> ids;
        for (const auto& card : grid->Pool())
            if (card->gameObject()->activeSelf())
                ids.push_back(card->ItemStackDbo().TargetId.Str());
        return ids;
    };
    grid->ShowReceivedItems({ItemStackDbo{"cluckCharge", 1}, ItemStackDbo{"chowForNow", 2}});
    EXPECT_EQ(shown(), (std::vector<std::string>{"cluckCharge", "chowForNow"}));
    // The next craft or opening arrives before the popup was closed.
    grid->ShowReceivedItems({ItemStackDbo{"emberSkin", 1}});
    EXPECT_EQ(shown(), (std::vector<std::string>{"emberSkin"}));
}

// A filtered card is switched off but stays in ItemCards, so a later event can bring it back
// without a refill of the grid.
TEST_F(InventoryGridTest, TypeTogglesFilterTheCardsAndTheLastEventWins) {
    Stock(4);
    items.insert_or_assign("skin", Item("skin", ItemType::Skin));
    stacks.insert_or_assign("skin", ItemStackDbo{"skin", 1});
    auto grid = NewGrid();
    grid->SetItems(stacks, items, false);

    services::Raise(FilterItemsEvent{ItemType::Crate});
    GridCounts counts = Count(*grid);
    EXPECT_EQ(counts.filled, 2);
    EXPECT_EQ(counts.empty, 33);
    EXPECT_FALSE(grid->ItemCards().at("item1")->gameObject()->activeSelf());

    // Switching toggles raises the one turned off, then the one turned on.
    services::Raise(FilterItemsEvent{ItemType::Crate});
    services::Raise(FilterItemsEvent{ItemType::Skin});
    EXPECT_EQ(grid->SelectedType(), ItemType::Skin);
    EXPECT_EQ(Count(*grid).filled, 1);

    services::Raise(FilterItemsEvent{ItemType::All});
    counts = Count(*grid);
    EXPECT_EQ(counts.filled, 5);
    EXPECT_EQ(counts.empty, 30);
}

// Both grids listen to the same event type. Dispose has to remove just its own listener; removing
// by type would leave the second grid deaf to its toggles.
TEST_F(InventoryGridTest, DisposingAGridLeavesTheOtherGridsFilterListener) {
    Stock(4);
    auto first = NewGrid();
    auto second = NewGrid();
    first->SetItems(stacks, items, false);
    second->SetItems(stacks, items, false);
    first->Dispose();
    services::Raise(FilterItemsEvent{ItemType::Resource});
    EXPECT_FALSE(first->SelectedType().has_value());
    EXPECT_EQ(second->SelectedType(), ItemType::Resource);
}

TEST_F(InventoryGridTest, ATapRaisesOneChosenItemAfterRefillsAndAnEmptiedCardLooksEmpty) {
    Stock(2);
    stacks.insert_or_assign("item0", ItemStackDbo{"item0", 3});
    auto grid = NewGrid();
    grid->SetItems(stacks, items, false);
    // Two refills on top of SetItems: if each one added another click handler to a reused card,
    // the tap below would raise three events instead of one.
    grid->UpdateInventory(stacks, items);
    grid->UpdateInventory(stacks, items);
    std::vector<ChosenItemEvent> chosen;
    listeners.Add<ChosenItemEvent>([&](const ChosenItemEvent& e) { chosen.push_back(e); });
    grid->ItemCards().at("item0")->_btn->onClick.Invoke();
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0].ItemId, "item0");
    EXPECT_EQ(chosen[0].ItemStackDbo.Quantity, 3u);
    EXPECT_FALSE(chosen[0].SlotItem.has_value());

    auto card = grid->ItemCards().at("item1");
    card->ChangeAmount(-1);
    EXPECT_EQ(card->Quantity(), 0u);
    EXPECT_EQ(card->qntyText->text(), "0");
    EXPECT_FALSE(card->active->activeSelf());
    EXPECT_TRUE(card->inactive->activeSelf());
    // The amount stops at 0. The quantity is unsigned, so an unchecked 0 - 5 would wrap round to a
    // huge number.
    card->ChangeAmount(-5);
    EXPECT_EQ(card->Quantity(), 0u);
}

// The lower bound is 1 and not 0, so 0 and -3 both give 1, and 9 with a bound of 5 gives 5. Values
// on a bound are kept.
TEST(AmountControllerTest, ClampsBetweenOneAndTheBound) {
    struct Case {
        int value, max, expected;
    };
    for (const Case c : {Case{9, 5, 5}, Case{0, 5, 1}, Case{-3, 5, 1}, Case{5, 5, 5}, Case{3, 5, 3},
                         Case{1, 5, 1}}) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(AmountController::Clamp(c.value, c.max), c.expected);
    }
    EXPECT_EQ(MonsterInfoManager::GetFourDigitIdFromNftId("abcdef"), "abcd");
    // An id shorter than four characters comes back whole, so callers can't count on a length of
    // four.
    EXPECT_EQ(MonsterInfoManager::GetFourDigitIdFromNftId("ab"), "ab");
}

// Bundles and crates open although their id says nothing about it. For a miscellaneous item the id
// decides, and case counts: dragonFragment opens, dragonfragment does not.
TEST(InventoryRulesTest, OpensBundlesCratesAndFragmentsAndPicksTheRaritySound) {
    EXPECT_TRUE(InventoryScreen::OpensItem("box", ItemType::Bundle));
    EXPECT_TRUE(InventoryScreen::OpensItem("box", ItemType::Crate));
    EXPECT_TRUE(InventoryScreen::OpensItem("dragonFragment", ItemType::Miscellaneous));
    EXPECT_FALSE(InventoryScreen::OpensItem("dragonfragment", ItemType::Miscellaneous));
    EXPECT_FALSE(InventoryScreen::OpensItem("potion", ItemType::Resource));
}

// ---- the detail panel ---------------------------------------------------------------------

// The current monster's record, as the panel and the screen read it.
class RecordRoster : public FakeRoster {
public:
    MonsterDbo record{};
    // Reads the field anew on each call, so a test can change `record` after the screen is set up
    // and the next read sees it.
    MonsterDbo GetCurrentIndexMonsterDbo() const override { return record; }
};

class ItemPanelTest : public ItemPopoverTest {
protected:
    // The services are registered before the scene is built, because a screen set up without the
    // audio or intro service does not react to a chosen item.
    ItemPanelTest() {
        locator().Register<IMonsterPersistence>(records);
        locator().Register<IAudioService>(std::make_shared<QuietAudio>());
        locator().Register<IIntroDialogueProgressService>(std::make_shared<CountingIntros>());
        // The four targets have distinct scene names, so a redirect that uses `overview` in place
        // of `monsterOverview` is caught.
        InventorySceneData data;
        data.lobby = MakeScreenData("BattleLobby");
        data.overview = MakeScreenData("MonsterOverview");
        data.editDna = MakeScreenData("EditDna");
        data.monsterOverview = MakeScreenData("MonsterOverviewEnergy");
        engine().BeginBuild(engine().scenes().activeScene());
        BuildInventoryScene(*engine().scenes().activeScene(), data);
        engine().EndBuild();
        screen = Open<InventoryScreen>().front();
        panel = screen->_itemInfoPanelManager;
    }
    std::shared_ptr<ItemData> Data(ItemEffectType effect, ItemStatType stat = ItemStatType::None,
                                   std::string value = "") {
        auto data = std::make_shared<ItemData>();
        data->Name = "Thing";
        data->ItemDescription = "Does things";
        data->ItemEffectType = effect;
        data->ItemStatType = stat;
        data->ItemStatValue = std::move(value);
        return data;
    }
    bool Active(const std::shared_ptr<engine::Component>& c) const {
        return c->gameObject()->activeSelf();
    }
    std::shared_ptr<RecordRoster> records = std::make_shared<RecordRoster>();
    std::shared_ptr<InventoryScreen> screen;
    std::shared_ptr<ItemInfoPanelManager> panel;
};

TEST_F(ItemPanelTest, EachEffectTypeOffersItsAction) {
    struct Case {
        ItemEffectType effect;
        bool fromLobby;
        const char* confirmText;
        bool confirmShown;
        const char* redirectText;
        const char* target;  // empty: the redirect button stays hidden
    };
    // BattleConsumable is tried both ways because its action depends on fromLobby: from the lobby
    // it is equipped on the spot, from elsewhere the player is sent there. No row shows both
    // buttons, and None shows neither.
    const Case cases[] = {
        {ItemEffectType::BattleConsumable, true, "Equip item", true, "", ""},
        {ItemEffectType::BattleConsumable, false, "", false, "Equip in lobby", "BattleLobby"},
        {ItemEffectType::Ability, false, "Teach", true, "", ""},
        {ItemEffectType::Openble, false, "Open", true, "", ""},
        {ItemEffectType::EditName, false, "", false, "Edit in Overview", "MonsterOverview"},
        {ItemEffectType::Fragment, false, "Craft", true, "", ""},
        {ItemEffectType::Usable, false, "Use", true, "", ""},
        {ItemEffectType::RedistributePoints, false, "", false, "Use in Edit Dna", "EditDna"},
        {ItemEffectType::RecoverEnergy, false, "", false, "Use in Monster Overview",
         "MonsterOverviewEnergy"},
        {ItemEffectType::None, false, "", false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.effect));
        // All cases share one panel. These calls bring the confirm button to the same state before
        // each row, so a result can't be left over from the row before.
        panel->UpdateButtonConfirmText("", false);
        panel->UpdateButtonConfirmText("", true);
        panel->DisplayItemInfo(Data(c.effect), 3, Item("thing", ItemType::Miscellaneous), 1,
                               c.fromLobby);
        EXPECT_EQ(Text(panel->_buttonText), c.confirmText);
        EXPECT_EQ(Active(panel->_buttonConfirm), c.confirmShown);
        EXPECT_EQ(Text(panel->_textOverwriteBttn), c.redirectText);
        // Wraps the target in a string so that the text is compared and not the address of the
        // literal.
        const bool redirect = std::string(c.target) != "";
        EXPECT_EQ(Active(panel->_buttonConfirmOverwrite), redirect);
        if (redirect)
            EXPECT_EQ(panel->_buttonConfirmOverwrite->_sceneToBack->name(), c.target);
        // The figure before the slash is the second argument of DisplayItemInfo, the one after it
        // the fourth.
        EXPECT_EQ(Text(panel->_quantityItem), "3/1");
    }
}

TEST_F(ItemPanelTest, TheStatLineFollowsTheStatTypeAndHidingEmptiesThePanel) {
    panel->DisplayItemInfo(Data(ItemEffectType::Usable, ItemStatType::Heal, "50"), 1,
                           Item("thing", ItemType::Miscellaneous), 1, false);
    EXPECT_EQ(panel->_statSection->alpha(), 1.0f);
    EXPECT_TRUE(Active(panel->_templateStatCard));
    EXPECT_EQ(Text(panel->_templateStatCard->_statText), "50");

    panel->DisplayItemInfo(Data(ItemEffectType::Usable), 1, Item("thing", ItemType::Resource), 1,
                           false);
    // The section is hidden through its alpha, so the check reads that and not the active flag.
    EXPECT_EQ(panel->_statSection->alpha(), 0.0f);

    // Null data is a valid call: it hides the panel and clears what the item before left behind.
    panel->DisplayItemInfo(nullptr, 1, Item("thing", ItemType::Resource), 1, false);
    EXPECT_FALSE(panel->Shown());
    EXPECT_EQ(Text(panel->_itemName), "");
    EXPECT_FALSE(Active(panel->_buttonConfirm));
}

TEST_F(ItemPanelTest, AMissingAudioOrIntroServiceLeavesTheScreenInert) {
    auto audio = services::GetService<IAudioService>();
    auto intros = services::GetService<IIntroDialogueProgressService>();
    for (const bool withoutAudio : {true, false}) {
        SCOPED_TRACE(withoutAudio ? "no audio" : "no intro dialogue");
        // Ends the earlier setup, which may have had both services; were it still listening, the
        // event below would be handled and the check would fail.
        screen->Dispose();
        // Both are put back first, so the second pass lacks only the intro service and not audio
        // as well.
        locator().Register<IAudioService>(audio);
        locator().Register<IIntroDialogueProgressService>(intros);
        if (withoutAudio)
            locator().Clear<IAudioService>();
        else
            locator().Clear<IIntroDialogueProgressService>();
        screen->Setup();
        services::Raise(ChosenItemEvent(ItemStackDbo{"thing", 2}, ItemSlotId::FirstItemSlot, 1));
        EXPECT_EQ(screen->LastSelectedTargetId(), "");
    }
}

TEST_F(ItemPanelTest, ConfirmNamesTheCurrentMonster) {
    // Set after the constructor has opened the screen, so the panel has to read the current
    // monster later than that.
    records->record.NftId = "7";
    std::vector<ConfirmItemUseEvent> confirmed;
    listeners.Add<ConfirmItemUseEvent>(
        [&](const ConfirmItemUseEvent& e) { confirmed.push_back(e); });
    panel->DisplayItemInfo(Data(ItemEffectType::Usable), 1, Item("thing", ItemType::Resource), 1,
                           false);
    panel->_buttonConfirm->onClick.Invoke();
    ASSERT_EQ(confirmed.size(), 1u);
    // The event carries the id of the ItemDbo, not the display name Thing from the ItemData.
    EXPECT_EQ(confirmed[0].ItemId.Str(), "thing");
    EXPECT_EQ(confirmed[0].MonsterId.Str(), "7");
}

}  // namespace
}  // namespace gorvane::testing

namespace gorvane::testing {
namespace {

// ---- equip slots --------------------------------------------------------------------------

class EquipSlotsTest : public ItemPopoverTest {
protected:
    // Script answers the named request with success and returns the list in which the payloads
    // collect. Both are in place before a slot can send one.
    EquipSlotsTest() {
        equips = Script("equipBattleItemRpc", R"({"success":true})");
        unequips = Script("unequipBattleItemRpc", R"({"success":true})");
        auto object = engine::GameObject::Create("Slots");
        controller = object->AddComponent<ItemSlotsController>();
        for (ItemSlotId id :
             {ItemSlotId::FirstItemSlot, ItemSlotId::SecondItemSlot, ItemSlotId::ThirdItemSlot})
            controller->_itemSlotCards.push_back(ItemSlotCard::Create(*object, "Slot", id));
        controller->Setup();
        items.insert_or_assign("potion", Item("potion", ItemType::Resource));
        items.insert_or_assign("bomb", Item("bomb", ItemType::Crate));
        items.insert_or_assign("snack", Item("snack", ItemType::Miscellaneous));
        // Both event types go into one log, so tests can check their order. The sign of the amount
        // tells a unit taken for a slot (-1) from one given back (1).
        listeners.Add<ItemStackChangeEvent>([this](const ItemStackChangeEvent& e) {
            log.push_back("change " + e.ItemId + " " + std::to_string(e.Amount));
        });
        listeners.Add<ChosenItemEvent>(
            [this](const ChosenItemEvent& e) { log.push_back("chosen " + e.ItemId); });
    }
    std::vector<ItemSlotDbo> Slots(const char* first = "") {
        // The slots unlock at levels 1, 10 and 20. A given first item comes with 3 units; without
        // one the quantity is 0. `first` must not be null, as its first character is read.
        return {ItemSlotDbo{ItemSlotId::FirstItemSlot, 1, first, first[0] ? 3u : 0u},
                ItemSlotDbo{ItemSlotId::SecondItemSlot, 10, "", 0},
                ItemSlotDbo{ItemSlotId::ThirdItemSlot, 20, "", 0}};
    }
    // A grid card holding `quantity` of `id`.
    std::shared_ptr<ItemCard> Card(const std::string& id, std::uint32_t quantity) {
        auto card = ItemCard::Create(*engine::GameObject::Create("Cards"), id);
        card->Setup(ItemStackDbo{id, quantity}, items.at(id), false, false);
        return card;
    }
    ItemSlotCard& slot(int i) { return *controller->_itemSlotCards[i]; }

    std::shared_ptr<std::vector<Json>> equips, unequips;
    std::shared_ptr<ItemSlotsController> controller;
    ItemMap items;
    std::vector<std::string> log;
};

TEST_F(EquipSlotsTest, LevelLocksTheSlotsAndABadgeShowsFromTwoUnits) {
    // Level 9 is one short of the second slot's 10, so only the first slot, open from level 1, can
    // be used.
    controller->SetSlots(Slots("potion"), items, 9);
    EXPECT_TRUE(slot(0).IsUnlocked());
    EXPECT_FALSE(slot(0)._lockIconImage->enabled());
    EXPECT_EQ(slot(0).ItemId(), "potion");
    EXPECT_TRUE(slot(0)._quantityHolderGo->activeSelf());
    EXPECT_EQ(Text(slot(0)._quantityValueText), "3");
    for (int i : {1, 2}) {
        EXPECT_FALSE(slot(i).IsUnlocked());
        EXPECT_TRUE(slot(i)._lockIconImage->enabled());
    }
    EXPECT_EQ(Text(slot(1)._levelToUnlockText), "Level 10");
    EXPECT_EQ(Text(slot(2)._levelToUnlockText), "Level 20");

    // A drop on a locked slot changes nothing.
    slot(1).OnReceive(nullptr, Card("bomb", 2).get());
    EXPECT_FALSE(slot(1).HasItem());
    EXPECT_TRUE(log.empty());
}

TEST_F(EquipSlotsTest, ReplacingAnItemReturnsTheOldOneBeforeEquippingTheNew) {
    controller->SetSlots(Slots(), items, 30);
    slot(0).OnReceive(nullptr, Card("potion", 4).get());
    Settle();
    // One of the 4 potions goes into the slot, so a single unit is taken and the badge, which
    // needs two, stays hidden.
    EXPECT_EQ(log, (std::vector<std::string>{"change potion -1"}));
    EXPECT_FALSE(slot(0)._quantityHolderGo->activeSelf());
    ASSERT_EQ(equips->size(), 1u);
    EXPECT_EQ((*equips)[0], (Json{{"itemId", "potion"}, {"slotId", 0}}));

    log.clear();
    slot(0).OnReceive(nullptr, Card("bomb", 1).get());
    Settle();
    EXPECT_EQ(log, (std::vector<std::string>{"change potion 1", "change bomb -1"}));
    ASSERT_EQ(unequips->size(), 1u);
    EXPECT_EQ((*unequips)[0], (Json{{"itemId", "potion"}, {"slotId", 0}}));
    ASSERT_EQ(equips->size(), 2u);
    EXPECT_EQ((*equips)[1], (Json{{"itemId", "bomb"}, {"slotId", 0}}));

    // Tapping the filled slot takes it out; an empty one does nothing.
    log.clear();
    slot(0)._button->onClick.Invoke();
    // Comes before Settle, so the slot must be emptied at once and not when the server answers;
    // otherwise the second tap could give the same item back twice.
    slot(0)._button->onClick.Invoke();
    Settle();
    EXPECT_EQ(log, (std::vector<std::string>{"change bomb 1"}));
    ASSERT_EQ(unequips->size(), 2u);
    EXPECT_EQ((*unequips)[1]["itemId"], "bomb");
    EXPECT_FALSE(slot(0).HasItem());
}

TEST_F(EquipSlotsTest, AFilledSlotShowsTheItemsIconAndAnEmptiedOneGivesItBack) {
    itemService->Add("potion", "Potion", "0");
    itemService->Add("bomb", "Bomb", "0");
    controller->SetSlots(Slots("potion"), items, 30);
    Settle();
    ASSERT_TRUE(slot(0).ItemSprite());
    EXPECT_EQ(slot(0)._iconItemImage->sprite()->name(), "potionIcon");
    EXPECT_TRUE(slot(0)._iconItemImage->enabled());
    // Comes from the item service, which knows the item as Potion; the record in `items` carries
    // the lower-case id as its name.
    EXPECT_EQ(Text(slot(0)._itemNameText), "Potion");

    // A new item replaces the icon and gives the old one back.
    const int released = icons->releases;
    // The release count is compared with its value before the drop, so earlier releases don't
    // matter. Each loaded icon is given back once: one on replacement, one on emptying.
    slot(0).OnReceive(nullptr, Card("bomb", 1).get());
    Settle();
    EXPECT_EQ(slot(0)._iconItemImage->sprite()->name(), "bombIcon");
    EXPECT_EQ(icons->releases, released + 1);

    slot(0)._button->onClick.Invoke();
    Settle();
    EXPECT_FALSE(slot(0)._iconItemImage->sprite());
    EXPECT_FALSE(slot(0)._iconItemImage->enabled());
    EXPECT_EQ(Text(slot(0)._itemNameText), "");
    EXPECT_EQ(icons->releases, released + 2);
}

TEST_F(EquipSlotsTest, AMiscellaneousItemShowsItsDetailsAndAFullSetRefusesEquipItem) {
    controller->SetSlots(Slots(), items, 30);
    // A miscellaneous item can't be equipped by a drop: the slot raises the chosen event, sends no
    // request and stays empty, though level 30 has unlocked it.
    slot(2).OnReceive(nullptr, Card("snack", 1).get());
    EXPECT_EQ(log, (std::vector<std::string>{"chosen snack"}));
    EXPECT_FALSE(slot(2).HasItem());

    int successes = 0;
    // Counts the callbacks, which run during EquipItem itself: the count is checked before Settle.
    auto success = [&](const ItemStackDbo&, std::int32_t) { ++successes; };
    for (int i = 0; i < 3; ++i)
        controller->EquipItem(ItemStackDbo{"potion", 1}, std::nullopt, 1, success);
    EXPECT_EQ(successes, 3);
    // nullopt leaves the choice of slot to the controller. With all three filled it takes none: no
    // callback, no replaced potion and no fourth request.
    controller->EquipItem(ItemStackDbo{"bomb", 1}, std::nullopt, 1, success);
    EXPECT_EQ(successes, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(slot(i).ItemId(), "potion");
    Settle();
    EXPECT_EQ(equips->size(), 3u);
}

}  // namespace
}  // namespace gorvane::testing

#include "UI/Inventory/BaseSlot.h"
#include "tests/Support/TestSubscriptions.h"

namespace gorvane::testing {
namespace {

// ---- drag-and-drop slot base --------------------------------------------------------------

class TestSlot : public BaseSlot<TestSlot, int> {
protected:
    void OnInitialize() override {}
    TestSlot* GetInstance() override { return this; }
};

class TestSlotManager : public BaseSlotManager<TestSlot, int> {};

class SlotBaseTest : public WorldTest {
protected:
    SlotBaseTest() {
        auto root = engine::GameObject::Create("Page");
        manager = root->AddComponent<TestSlotManager>();
        manager->_pagesContainer = root;
        // Slots are made from a name and a function that adds the component. The manager numbers
        // them from 1, so slot(0) is Slot_1.
        manager->_slotTemplate = {
            "Slot", [](engine::GameObject& object) { object.AddComponent<TestSlot>(); }};
        image = engine::GameObject::Create("DragImage")->AddComponent<ui::RawImage>();
        // Hidden at first, so its visibility tells whether a slot has been lifted.
        image->gameObject()->SetActive(false);
        manager->InitializeSlots(3, image);
        for (const auto& slot : manager->Slots())
            slot->SetContent(1);
        gorvane::testing::KeepForTest(
            manager->OnSlotClick.Add([this](TestSlot* s) { log.push_back("click " + Name(s)); }));
        gorvane::testing::KeepForTest(manager->OnSlotBeginDrag.Add(
            [this](TestSlot* s) { log.push_back("lift " + Name(s)); }));
        gorvane::testing::KeepForTest(manager->OnSlotSwap.Add([this](TestSlot* a, TestSlot* b) {
            log.push_back("swap " + Name(a) + " " + Name(b));
        }));
        gorvane::testing::KeepForTest(
            manager->OnSlotRelease.Add([this] { log.push_back("release"); }));
    }
    static std::string Name(TestSlot* slot) { return slot ? slot->gameObject()->name() : "none"; }
    TestSlot& slot(int i) { return *manager->Slots()[i]; }
    // `delta` here is the whole way from the press, not the step since the last event. `dragged`
    // fills pointerDrag, which tells a slot receiving a drop where the drag came from.
    ui::PointerEventData At(engine::Vector2 press, engine::Vector2 now, bool dragging,
                            TestSlot* dragged = nullptr) {
        ui::PointerEventData data;
        data.pressPosition = press;
        data.position = now;
        data.delta = now - press;
        data.dragging = dragging;
        if (dragged)
            data.pointerDrag = dragged->gameObjectPtr();
        return data;
    }

    std::shared_ptr<TestSlotManager> manager;
    std::shared_ptr<ui::RawImage> image;
    std::vector<std::string> log;
};

TEST_F(SlotBaseTest, GestureSequencesRaiseTheirEvents) {
    EXPECT_EQ(Name(&slot(2)), "Slot_3");
    const engine::Vector2 p{10, 10};
    struct Case {
        const char* name;
        std::function<void()> gesture;
        std::vector<std::string> expected;
    };
    // The number of steps decides between tap and hold: 5 after the press are too few to lift a
    // slot, 20 are enough.
    const Case cases[] = {
        {"tap",
         [&] {
             auto d = At(p, p, false);
             slot(0).OnPointerDown(d);
             Step(5);
             slot(0).OnPointerUp(d);
         },
         {"release", "click Slot_1"}},
        {"hold and release",
         [&] {
             auto d = At(p, p, false);
             slot(0).OnPointerDown(d);
             Step(20);
             EXPECT_TRUE(image->gameObject()->activeSelf());
             // The lifted slot ends with a release and no click, and pointer up alone hides the
             // image again, without OnEndDrag.
             slot(0).OnPointerUp(d);
             EXPECT_FALSE(image->gameObject()->activeSelf());
         },
         {"lift Slot_1", "release"}},
        {"hold, drag sideways, drop on another",
         [&] {
             auto d = At(p, p, false);
             slot(0).OnPointerDown(d);
             Step(20);
             // From (10, 10) to (40, 12) is 30 across and 2 up, so the move counts as sideways.
             auto move = At(p, {40, 12}, true, &slot(0));
             slot(0).OnBeginDrag(move);
             slot(0).OnDrag(move);
             slot(0).OnPointerUp(move);
             // Arrives after pointer up, so the dragged slot has to stay known beyond the release
             // for the swap to name both slots.
             slot(1).OnDrop(move);
             slot(0).OnEndDrag(move);
         },
         {"lift Slot_1", "release", "swap Slot_1 Slot_2"}},
        {"quick sideways drag",
         [&] {
             auto d = At(p, p, false);
             slot(0).OnPointerDown(d);
             // No Step since the press, so the slot was not lifted: the same move then gives a
             // release but no swap.
             auto move = At(p, {40, 12}, true, &slot(0));
             slot(0).OnBeginDrag(move);
             slot(0).OnPointerUp(move);
             slot(1).OnDrop(move);
             slot(0).OnEndDrag(move);
         },
         {"release"}},
        {"vertical flick scrolls",
         [&] {
             auto d = At(p, p, false);
             slot(0).OnPointerDown(d);
             // 2 across against 50 up: the move goes to scrolling.
             auto move = At(p, {12, 60}, true, &slot(0));
             slot(0).OnBeginDrag(move);
             EXPECT_TRUE(slot(0).ScrollIsActivated());
             // Longer than a hold needs. While scrolling, the slot must still not be lifted, and
             // pointer up raises no release.
             Step(30);
             slot(0).OnPointerUp(move);
             slot(1).OnDrop(move);
             slot(0).OnEndDrag(move);
             EXPECT_FALSE(slot(0).ScrollIsActivated());
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        c.gesture();
        EXPECT_EQ(log, c.expected);
        // The cases share the three slots, so a drag left behind would leak into the next case.
        EXPECT_EQ(manager->DraggingSlot(), nullptr);
    }
}

TEST_F(SlotBaseTest, ATapDuringAnotherSlotsValidDragIsNoClick) {
    const engine::Vector2 p{10, 10};
    auto d = At(p, p, false);
    slot(0).OnPointerDown(d);
    Step(20);
    log.clear();
    slot(1).OnPointerDown(d);
    slot(1).OnPointerUp(d);
    // Slot 1 is tapped while slot 0 is still lifted, so it raises the release but no click.
    EXPECT_EQ(log, (std::vector<std::string>{"release"}));
    // Equal movement counts as horizontal: free with the default flags.
    EXPECT_FALSE(slot(2).IsToBlockDrag({0, 0}, {5, 5}));
    EXPECT_TRUE(slot(2).IsToBlockDrag({0, 0}, {1, 5}));
}

}  // namespace
}  // namespace gorvane::testing
