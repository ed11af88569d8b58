// The inventory through the front end, as the sample player: home's button opens it, the grid
// shows an item of every kind with the first one's details beside the side menu and the
// carousel (the intro dialogue skipped), a usable
// item is used on the current monster and its count drops, and a crate opens into the
// received-items popup, and two fragments craft an item.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "Platform/Device/Device.h"
#include "app/FrontEnd.h"
#include "tests/Support/FrontEndScripts.h"
#include "tests/Support/WorldFixture.h"
#include "tests/app/Inventory/InventoryScripts.h"

namespace gorvane {
namespace {

const std::string kSignIn = std::string(testing::kSamplePlayerSignInScript) +
                            testing::kOpenInventoryFromHomeScript + "state\n";

class InventoryFrontEndTest : public testing::WorldTest {
protected:
    std::string Script(const std::string& text) {
        std::istringstream in(text);
        std::ostringstream out;
        frontEnd.Run(in, out, true);
        return out.str();
    }
    static bool Has(const std::string& text, const std::string& part) {
        return text.find(part) != std::string::npos;
    }
    app::FrontEnd frontEnd{world()};
};

TEST_F(InventoryFrontEndTest, TheSamplePlayerUsesAndOpensItemsFromTheInventory) {
    device::OverrideDeviceUniqueIdentifier("inventory-front-end-device");
    frontEnd.Boot();
    const std::string opened = Script(kSignIn);
    EXPECT_EQ(frontEnd.failures(), 0) << opened;
    const std::string state = opened.substr(opened.rfind("> state"));
    for (const char* line : {
             "InventoryScreen/Grid/chowForNow: button text=\"3\" interactable=true",
             "InventoryScreen/Grid/woodenCrate: button text=\"1\"",
             "InventoryScreen/Grid/item-starter-bundle: button text=\"1\"",
             "InventoryScreen/Grid/emberSkin: button",
             "InventoryScreen/Grid/item-wood: button text=\"12\"",
             "InventoryScreen/Grid/glowMoss: button text=\"4\"",
             "InventoryScreen/Grid/dragonFragment: button text=\"2\"",
             "InventoryScreen/Grid/item-potion: button text=\"5\"",
             "InventoryScreen/Grid/EmptyCell: button text=\"\" interactable=false",
             "InventoryScreen/DetailPanel/Name: label text=\"Bio Code Shift\"",
             "InventoryScreen/DetailPanel/RedirectButton: button text=\"Use in Edit Dna\"",
             "SideMenuScreen/List/SideMenu_InventoryHolder: button text=\"Inventory\"",
             "active: MonsterCarousel",
             "history: MyInventory (additive), SideMenu (additive)",
             // The current monster stands at the inventory's own spawn point.
             ": position=(3, -1, 0)",
         })
        EXPECT_TRUE(Has(state, line)) << line << "\n" << state;

    const std::string used = Script(R"(click InventoryScreen/Grid/xpSnack
wait 10
state
click InventoryScreen/DetailPanel/ConfirmButton
wait 30
state
)");
    EXPECT_EQ(frontEnd.failures(), 0) << used;
    const std::string chosen = used.substr(used.find("> state"), used.rfind("> state"));
    EXPECT_TRUE(Has(chosen, "InventoryScreen/DetailPanel/Name: label text=\"XP Snack\"")) << chosen;
    EXPECT_TRUE(Has(chosen, "InventoryScreen/DetailPanel/Quantity: label text=\"2/1\"")) << chosen;
    EXPECT_TRUE(Has(chosen, "InventoryScreen/DetailPanel/ConfirmButton: button text=\"Use\""))
        << chosen;
    const std::string after = used.substr(used.rfind("> state"));
    EXPECT_TRUE(Has(after, "XP Snack used.")) << after;
    EXPECT_TRUE(Has(after, "InventoryScreen/Grid/xpSnack: button text=\"1\"")) << after;
    EXPECT_TRUE(Has(after, "InventoryScreen/DetailPanel/Quantity: label text=\"1/1\"")) << after;

    const std::string crate = Script(R"(click SimplePopover/Panel/OkButton
wait-screen MonsterCarousel
click InventoryScreen/Grid/woodenCrate
wait 10
click InventoryScreen/DetailPanel/ConfirmButton
wait 30
state
)");
    EXPECT_EQ(frontEnd.failures(), 0) << crate;
    const std::string received = crate.substr(crate.rfind("> state"));
    EXPECT_TRUE(
        Has(received, "InventoryScreen/ReceivedPopup/Text: label text=\"You just received:"))
        << received;
    EXPECT_FALSE(Has(received, "InventoryScreen/Grid/woodenCrate:")) << received;

    // A miscellaneous item dropped on a slot shows its details; any other kind goes into the
    // slot, replacing what it held, and its grid count drops by one.
    const std::string equip = Script(R"(click InventoryScreen/ReceivedPopup/ConfirmButton
drag InventoryScreen/Grid/item-potion InventoryScreen/EquipSlots/Slot1
wait 10
state
drag InventoryScreen/Grid/item-wood InventoryScreen/EquipSlots/Slot1
wait 30
state
)");
    EXPECT_EQ(frontEnd.failures(), 0) << equip;
    const std::string details = equip.substr(equip.find("> state"), equip.rfind("> state"));
    for (const char* line : {
             "InventoryScreen/EquipSlots/Slot1: button text=\"Chow For Now\"",
             "InventoryScreen/EquipSlots/Slot3/LevelToUnlock: label text=\"Level 10\"",
             "InventoryScreen/DetailPanel/Name: label text=\"Health Potion\"",
             "InventoryScreen/DetailPanel/RedirectButton: button text=\"Equip in lobby\"",
         })
        EXPECT_TRUE(Has(details, line)) << line << "\n" << details;
    const std::string equipped = equip.substr(equip.rfind("> state"));
    for (const char* line : {
             "InventoryScreen/EquipSlots/Slot1: button text=\"Wood\" interactable=true",
             "InventoryScreen/Grid/item-wood: button text=\"11\"",
             "InventoryScreen/Grid/chowForNow: button text=\"8\"",
         })
        EXPECT_TRUE(Has(equipped, line)) << line << "\n" << equipped;

    const std::string next = Script("click InventoryScreen/Header/NextMonster\nwait 10\nstate\n");
    EXPECT_EQ(frontEnd.failures(), 0) << next;
    EXPECT_TRUE(Has(next, "InventoryScreen/Header/MonsterName: label text=\"Brine\"")) << next;

    // Two fragments craft the item of their recipe, shown as a received item.
    const std::string crafted = Script(R"(click InventoryScreen/Grid/dragonFragment
wait 10
click InventoryScreen/DetailPanel/ConfirmButton
wait 30
state
)");
    EXPECT_EQ(frontEnd.failures(), 0) << crafted;
    const std::string craftedState = crafted.substr(crafted.rfind("> state"));
    EXPECT_TRUE(Has(craftedState,
                    "InventoryScreen/ReceivedPopup/Text: label text=\"You just received: Ember "
                    "Skin\""))
        << craftedState;
    EXPECT_FALSE(Has(craftedState, "InventoryScreen/Grid/dragonFragment:")) << craftedState;
    EXPECT_TRUE(Has(craftedState, "InventoryScreen/Grid/emberSkin: button text=\"2\""))
        << craftedState;
}

// An item does what it says on the monster it is used on, and the monster screens show it: the
// XP Snack adds its 50 experience to the current monster (Cinder).
TEST_F(InventoryFrontEndTest, AnXpItemAddsItsExperienceAndTheOverviewShowsIt) {
    device::OverrideDeviceUniqueIdentifier("inventory-effects-device");
    frontEnd.Boot();
    // The sample player of the process may have seen the intro dialogues already.
    const std::string opened = Script(kSignIn);
    ASSERT_TRUE(Has(opened.substr(opened.rfind("> state")), "active: MonsterCarousel")) << opened;
    const int failedBefore = frontEnd.failures();
    const std::string out = Script(R"(click SideMenuScreen/List/SideMenu_Overview
wait-screen MonsterOverview
wait 30
state
click SideMenuScreen/List/SideMenu_InventoryHolder
wait-screen MonsterCarousel
wait 10
click InventoryScreen/Grid/xpSnack
wait 10
click InventoryScreen/DetailPanel/ConfirmButton
wait 30
click SimplePopover/Panel/OkButton
click SideMenuScreen/List/SideMenu_Overview
wait-screen MonsterOverview
wait 30
state
)");
    EXPECT_EQ(frontEnd.failures(), failedBefore) << out;
    const std::string before = out.substr(0, out.find("> click SideMenuScreen/List/SideMenu_Inv"));
    const std::string after = out.substr(out.rfind("> state"));
    EXPECT_TRUE(Has(before, "MonsterOverviewScreen/Info/Name: label text=\"Cinder\"")) << before;
    // What is left to the next level (the process's earlier tests may have fed Cinder too).
    auto left = [](const std::string& state) {
        const std::string head = "MonsterOverviewScreen/Info/XpToNextLevel: label text=\"";
        const auto at = state.find(head);
        return at == std::string::npos ? -1 : std::stoi(state.substr(at + head.size()));
    };
    ASSERT_GT(left(before), 50) << before;
    EXPECT_EQ(left(after), left(before) - 50) << after;
}

}  // namespace
}  // namespace gorvane
