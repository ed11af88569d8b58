// The lobby's equip popup on the embedded server's item handlers: it opens for the slot of the
// button pressed and equips the chosen (or the first) match item there, the slot pictures follow
// the server's answer and the filled slot glows, a refused equip is told in a corner notice
// with the popup left open, and the slot pictures at set-up come from the stored equipment.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Backend/Events/PopoverEvents.h"
#include "Platform/GameServer/Exceptions.h"
#include "UI/Inventory/InventoryEvents.h"
#include "UI/Inventory/ItemCards.h"
#include "UI/Inventory/ItemInfoPanel.h"
#include "UI/LobbyEquip/LobbyEquipScene.h"
#include "UI/LobbyEquip/PopupEquipItemSystem.h"
#include "tests/Support/IdleAuthenticationService.h"
#include "tests/UI/Popovers/ItemPopoverFixture.h"

namespace gorvane::testing {
namespace {

// Holds one popup at a time, built on demand by Build, so that a test can first arrange stacks,
// stored equipment and scripted server answers. Build replaces root, parts and popup, so a test
// that builds again switches the old root off first.
class PopupEquipTest : public ItemPopoverTest {
protected:
    PopupEquipTest() {
        locator().Register<IAuthenticationService>(authentication);
        // Every item is written in three places: the client's catalogue, the server's Items
        // storage and the item service's display data. The snack has the other use type and is
        // there to prove that the grid leaves it out.
        for (const auto& [id, name, use] : {std::tuple{"tonic", "Guard Tonic", UseType::InMatch},
                                            std::tuple{"potion", "Health Potion", UseType::InMatch},
                                            std::tuple{"elixir", "Elixir", UseType::InMatch},
                                            std::tuple{"charm", "Lucky Charm", UseType::InMatch},
                                            std::tuple{"snack", "XP Snack", UseType::OutMatch}}) {
            ItemDbo item;
            item.Id = id;
            item.Name = name;
            item.Type = ItemType::Resource;
            item.UseType = use;
            catalogue->items->insert_or_assign(id, item);
            WriteObject(gameserver::kSystemUserId, "Items", id,
                        Json{{"id", id},
                             {"name", name},
                             {"type", 4},
                             {"useType", use == UseType::InMatch ? 0 : 1}}
                            .dump());
            auto& data = itemService->Add(id, name, "30", "A battle item");
            // The stat type decides the effect icon: Protect is why a filled slot is expected to
            // show IC_Stat_Protect.
            data->ItemStatType = ItemStatType::Protect;
            data->ItemEffectType = ItemEffectType::BattleConsumable;
        }
        // Keeps the text of every corner notice in order, so a test can compare the whole list and
        // catch an unwanted extra one.
        listeners.Add<CornerPopoverEvent>(
            [this](const CornerPopoverEvent& e) { notices.push_back(e.Message.Str()); });
    }

    // The popup (set up) after the lobby's steps: activate, set up, show the first item.
    void Build() {
        root = engine::GameObject::Create("Lobby");
        parts = AddLobbyEquip(*root);
        popup = parts.popup;
        popup->blankImg = blank;
        // The popup is active during set-up, but that does not count as shown: Shown stays false
        // until SetPopupState opens it.
        popup->gameObject()->SetActive(true);
        tasks::Task<void> setup = popup->Setup();
        Settle();
        // Set-up is asynchronous and the first card cannot be shown before the cards exist. A
        // failed assertion here leaves Build, but not the test that called it.
        ASSERT_TRUE(setup.IsCompleted());
        popup->ShowFirstItem();
        Settle();
    }
    // Null when the grid has no card for the id, which lets a test assert that an item was left
    // out.
    std::shared_ptr<ItemCard> Card(const std::string& id) const {
        const auto& cards = popup->_itemsCardsViewerController->ItemCards();
        auto found = cards.find(id);
        return found == cards.end() ? nullptr : found->second;
    }
    void Tap(const std::string& id) {
        auto card = Card(id);
        ASSERT_TRUE(card) << id;
        // Raises the card's click event directly, with no pointer or hit test in between, so
        // covering objects do not matter here.
        card->_btn->onClick.Invoke();
        Settle();
    }
    void Confirm() {
        popup->_confirmBttn->onClick.Invoke();
        Settle();
    }
    // The popup keeps the parts of its three slots in separately named fields, and this lets a
    // test address them by index. Slot 0 gives the first, 1 the second, and any other value the
    // third.
    template <class T>
    static T Pick(int slot, T first, T second, T third) {
        return slot == 0 ? first : slot == 1 ? second : third;
    }
    std::shared_ptr<ui::Label> ItemText(int slot) const {
        return Pick(slot, popup->firstItemText, popup->secondItemText, popup->thirdItemText);
    }
    std::shared_ptr<ui::Image> AddIcon(int slot) const {
        return Pick(slot, popup->firstAddIcon, popup->secondAddIcon, popup->thirdAddIcon);
    }
    std::shared_ptr<ui::Image> Picture(int slot) const {
        return Pick(slot, popup->firstItemSlot, popup->secondItemSlot, popup->thirdItemSlot);
    }
    std::shared_ptr<ui::Image> Ring(int slot) const {
        return Pick(slot, popup->firstEffectGlowingRing, popup->secondEffectGlowingRing,
                    popup->thirdEffectGlowingRing);
    }
    std::shared_ptr<ui::Image> EffectIcon(int slot) const {
        return Pick(slot, popup->firstEffectIcon, popup->secondEffectIcon, popup->thirdEffectIcon);
    }
    // The server's stored item of each slot.
    std::vector<std::string> Stored() {
        // Read from the server's storage and not from the popup, so it shows what was really
        // saved. The result is empty without a record; otherwise it has three entries in slot
        // order, with an empty string for a slot that names no item.
        std::vector<std::string> ids;
        auto stored = server->ReadStorage("EquippedItems", "battleItems", userId);
        if (!stored)
            return ids;
        const Json value = Json::parse(stored->Value);
        for (const char* key : {"0", "1", "2"})
            ids.push_back(value["items"][key].value("itemId", std::string()));
        return ids;
    }

    std::shared_ptr<IdleAuthenticationService> authentication =
        std::make_shared<IdleAuthenticationService>();
    // Given to the popup as its empty-slot picture. Tests compare the pointer to tell a cleared
    // slot from one that was never painted.
    std::shared_ptr<engine::Sprite> blank = std::make_shared<engine::Sprite>(
        "Blank", std::make_shared<engine::Texture2D>(2, 2), engine::Rect{0, 0, 2, 2});
    std::shared_ptr<engine::GameObject> root;
    LobbyEquipParts parts;
    std::shared_ptr<PopupEquipItemSystem> popup;
    std::vector<std::string> notices;
};

TEST_F(PopupEquipTest, EquipsTheChosenItemIntoTheSlotOfTheButtonPressed) {
    Own("tonic", 3);
    Own("potion", 2);
    Own("elixir", 1);
    Own("charm", 1);
    Own("snack", 4);
    // A monster of level 10 opens all three slots.
    WriteObject(userId, "Monsters", "nftId-1", R"({"nftId": "1", "level": 10})");
    // Has to follow the writes above, because set-up reads the owned stacks and turns them into
    // cards.
    Build();
    // Only match items get a card; the popup is hidden until a slot button opens it.
    EXPECT_TRUE(Card("tonic") && Card("potion"));
    EXPECT_FALSE(Card("snack"));
    EXPECT_FALSE(popup->Shown());
    EXPECT_FALSE(popup->_openInfoPanel->activeSelf());

    // The slots are filled in the order 2, 0, 1, so a popup that simply took the next free slot
    // would fail.
    for (const auto& [slot, id, name] :
         {std::tuple{2, "potion", "Health Potion"}, std::tuple{0, "tonic", "Guard Tonic"},
          std::tuple{1, "elixir", "Elixir"}}) {
        SCOPED_TRACE(slot);
        // The target slot is set by the call that opens the popup. It must be set again for each
        // round, since a successful equip puts it back to the first slot.
        popup->SetPopupState(true, static_cast<ItemSlotId>(slot));
        EXPECT_TRUE(popup->Shown());
        Tap(id);
        EXPECT_TRUE(popup->_openInfoPanel->activeSelf());
        EXPECT_EQ(Text(popup->_itemInfoPanelManager->_itemName), name);
        EXPECT_EQ(Text(popup->_itemInfoPanelManager->_buttonText), "Equip item");
        EXPECT_TRUE(popup->_confirmBttn->interactable());
        Confirm();
        // Hidden at once with the target back on the first slot; the slot glows.
        EXPECT_FALSE(popup->Shown());
        EXPECT_EQ(popup->SlotIndex(), ItemSlotId::FirstItemSlot);
        // The slot's text holds the item's id, while the panel above shows its display name:
        // potion here, Health Potion there.
        EXPECT_EQ(Text(ItemText(slot)), id);
        EXPECT_FALSE(AddIcon(slot)->enabled());
        ASSERT_TRUE(Picture(slot)->sprite());
        EXPECT_EQ(Picture(slot)->sprite()->name(), std::string(id) + "Icon");
        ASSERT_TRUE(EffectIcon(slot)->sprite());
        EXPECT_EQ(EffectIcon(slot)->sprite()->name(), "IC_Stat_Protect");
        EXPECT_TRUE(EffectIcon(slot)->gameObject()->parent()->activeSelf());
        // Sixty frames are enough for the ring to fill and then fade. The fill amount stays at 1
        // and just the alpha drops to 0.
        Step(60);
        EXPECT_EQ(Ring(slot)->fillAmount(), 1.0f);
        EXPECT_EQ(Ring(slot)->color().a, 0.0f) << "faded out after the fill";
    }
    // Listed by slot and not by time: potion was equipped first, but into slot 2, so it comes
    // last.
    EXPECT_EQ(Stored(), (std::vector<std::string>{"tonic", "elixir", "potion"}));
    EXPECT_TRUE(notices.empty());
    // The grid keeps its counts; the stacks were read again for the rest of the client.
    EXPECT_EQ(Card("potion")->Quantity(), 2u);

    // Putting another item into a filled slot replaces its picture; the others stay.
    popup->SetPopupState(true, ItemSlotId::SecondItemSlot);
    Tap("charm");
    // The second slot held elixir. Nothing has to be taken out first, as the new item overwrites
    // the old one on the server and in the picture.
    Confirm();
    EXPECT_EQ(Stored(), (std::vector<std::string>{"tonic", "charm", "potion"}));
    EXPECT_EQ(Text(ItemText(1)), "charm");
    EXPECT_EQ(Picture(1)->sprite()->name(), "charmIcon");
    EXPECT_EQ(Text(ItemText(0)), "tonic");

    // An item goes into one slot only.
    popup->SetPopupState(true, ItemSlotId::ThirdItemSlot);
    Tap("tonic");
    // Tonic already sits in slot 0, so the server refuses it for slot 2. The stored list stays as
    // it was and the popup remains open for another choice.
    Confirm();
    EXPECT_EQ(notices, (std::vector<std::string>{"Guard Tonic is already equipped!"}));
    EXPECT_EQ(Stored(), (std::vector<std::string>{"tonic", "charm", "potion"}));
    EXPECT_TRUE(popup->Shown());
}

TEST_F(PopupEquipTest, WithoutATapTheFirstItemIsEquippedAndAnEmptyGridSendsNothing) {
    // Replaces the server's handler with a fixed answer and collects the payloads, so an empty
    // list proves that no request left the client.
    auto equips = Script("equipBattleItemRpc", R"({"success":true,"itemsEquipped":null})");
    Build();
    EXPECT_EQ(popup->LastSelectedItem(), "");
    popup->SetPopupState(true, ItemSlotId::ThirdItemSlot);
    // Calls the method itself and not the button, so the guard against an empty selection is
    // tested whatever state the button is in.
    popup->ConfirmEquipItem();
    Settle();
    EXPECT_TRUE(equips->empty());
    EXPECT_TRUE(popup->Shown());

    Own("tonic", 1);
    Own("potion", 5);
    // Puts the first lobby out of action before the second is built, so that one active popup
    // remains.
    root->SetActive(false);
    Build();
    // The first card of the grid in its order (the stacks' order).
    const std::string first = popup->_itemsCardsViewerController->Pool().front()->Id();
    // Which of the two stacks comes first is not fixed, so the test takes the id from the grid and
    // accepts either name below.
    EXPECT_EQ(popup->LastSelectedItem(), first);
    EXPECT_EQ(Text(popup->_itemInfoPanelManager->_itemName),
              first == "tonic" ? "Guard Tonic" : "Health Potion");
    popup->SetPopupState(true, ItemSlotId::ThirdItemSlot);
    popup->ConfirmEquipItem();
    Settle();
    ASSERT_EQ(equips->size(), 1u);
    // The third slot travels as 2, because slot ids count from 0.
    EXPECT_EQ((*equips)[0], (Json{{"itemId", first}, {"slotId", 2}}));
}

TEST_F(PopupEquipTest, ARefusedEquipIsToldAndTheSlotAndTargetStay) {
    Own("tonic", 1);
    struct Case {
        const char* name;
        // Installs this case's server answer; it runs before the popup is built.
        std::function<void()> server;
        // When false, the item's display data is removed, and the notice has to fall back on the
        // id: tonic in place of Guard Tonic.
        bool itemData;
        const char* notice;
    };
    const Case cases[] = {
        {"refused",
         [&] { Script("equipBattleItemRpc", R"({"success":false,"itemsEquipped":null})"); }, true,
         "Guard Tonic is already equipped!"},
        {"the call fails",
         [&] {
             // The handler throws, so the client receives an error in place of an answer. The
             // player is told the same as after a plain refusal.
             server->RegisterRpc("equipBattleItemRpc",
                                 [](const gameserver::embedded::RpcContext&,
                                    const std::string&) -> std::optional<std::string> {
                                     throw gameserver::ApiResponseException(
                                         gameserver::ErrorKind::Internal, "down");
                                 });
         },
         true, "Guard Tonic is already equipped!"},
        {"no item data", [&] { Script("equipBattleItemRpc", R"({"success":false})"); }, false,
         "tonic is already equipped!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.server();
        // The data is not put back afterwards, so the case without it has to stay last.
        if (!c.itemData)
            itemService->data.erase("tonic");
        notices.clear();
        // Null in the first round, when no lobby has been built yet.
        if (root)
            root->SetActive(false);
        Build();
        popup->SetPopupState(true, ItemSlotId::ThirdItemSlot);
        Tap("tonic");
        Confirm();
        EXPECT_EQ(notices, (std::vector<std::string>{c.notice}));
        EXPECT_TRUE(popup->Shown());
        // A success would have moved the target back to the first slot. After a refusal it stays,
        // so the player can pick another item for the same slot.
        EXPECT_EQ(popup->SlotIndex(), ItemSlotId::ThirdItemSlot);
        EXPECT_EQ(Text(ItemText(2)), "");
        // The glow belongs to a successful equip, so the ring must not even start to fill.
        EXPECT_EQ(Ring(2)->fillAmount(), 0.0f);
    }
}

TEST_F(PopupEquipTest, SlotPicturesComeFromTheStoredEquipmentAndCountsFollowTheSlots) {
    // The stored record below has an item in slot 0, an empty id in slot 1 and no slot 2 at all.
    // The last two must look the same: no text, the add icon on and the effect icon's parent off.
    Own("tonic", 2);
    WriteObject(
        userId, "EquippedItems", "battleItems",
        R"({"items":{"0":{"slotId":0,"levelRestriction":0,"itemId":"tonic","remainingUses":2},)"
        R"("1":{"slotId":1,"levelRestriction":5,"itemId":"","remainingUses":0}}})");
    Build();
    EXPECT_EQ(Text(ItemText(0)), "tonic");
    EXPECT_FALSE(AddIcon(0)->enabled());
    EXPECT_EQ(Picture(0)->sprite()->name(), "tonicIcon");
    for (int slot : {1, 2}) {
        EXPECT_EQ(Text(ItemText(slot)), "");
        EXPECT_TRUE(AddIcon(slot)->enabled());
        EXPECT_FALSE(EffectIcon(slot)->gameObject()->parent()->activeSelf());
    }

    // An equip answer without a slot updates the slots before it, then stops.
    Script("equipBattleItemRpc",
           R"({"success":true,"itemsEquipped":{"items":{"0":{"slotId":0,"levelRestriction":0,)"
           R"("itemId":"","remainingUses":0}}}})");
    // The scripted answer reports slot 0 as empty. The popup paints what the server says and not
    // what was tapped, so tonic disappears from the slot even though the equip succeeded.
    popup->SetPopupState(true, ItemSlotId::FirstItemSlot);
    Tap("tonic");
    Confirm();
    EXPECT_EQ(Text(ItemText(0)), "");
    EXPECT_EQ(Picture(0)->sprite(), blank);
    EXPECT_TRUE(AddIcon(0)->enabled());
    // Slot 0 has been repainted by the time the gap at slot 1 is found, which is logged as an
    // error.
    EXPECT_TRUE(logs.Contains(log::Level::Error, "have no slot 1"));

    // Units moving in and out of equip slots move the card's count; an unknown item changes
    // nothing.
    services::Raise(ItemStackChangeEvent{"tonic", -1});
    // The event carries a difference and not a new total: 2 owned, minus 1 gives 1, then plus 2
    // gives 3.
    EXPECT_EQ(Card("tonic")->Quantity(), 1u);
    services::Raise(ItemStackChangeEvent{"tonic", 2});
    EXPECT_EQ(Card("tonic")->Quantity(), 3u);
    services::Raise(ItemStackChangeEvent{"ghost", 2});
    EXPECT_TRUE(logs.Contains(log::Level::Error, "no card holds ghost"));
}

TEST_F(PopupEquipTest, WithoutAServiceThePopupStaysInert) {
    auto equips = Script("equipBattleItemRpc", R"({"success":true})");
    Own("tonic", 1);
    // Takes away the service that the fixture registered, before set-up looks for it. Build still
    // asserts that set-up completes, so a missing service must end it early and not leave it
    // waiting.
    locator().Clear<IAuthenticationService>();
    Build();
    EXPECT_TRUE(popup->_itemsCardsViewerController->ItemCards().empty());
    popup->_closePopupButton->onClick.Invoke();
    popup->SetPopupState(true, ItemSlotId::SecondItemSlot);
    // The item is owned and the scripted server would accept it, so an empty request list can come
    // only from the popup holding back.
    popup->_confirmBttn->onClick.Invoke();
    Settle();
    EXPECT_TRUE(equips->empty());
}

}  // namespace
}  // namespace gorvane::testing
