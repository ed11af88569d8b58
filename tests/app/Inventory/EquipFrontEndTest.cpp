// A new guest's battle items through the front end: after the main job the guest's starter
// items are in the inventory, one is used on the current monster, a battle item dragged onto
// the first equip slot is equipped on the server, and the battle lobby shows it on its first
// item slot; the lobby's equip popup then refuses it for the second slot, whose button opened
// it: an item goes into one slot only.
#include <gtest/gtest.h>

#include <string>

#include "app/FrontEnd.h"
#include "tests/Support/FrontEndScripts.h"
#include "tests/Support/WorldFixture.h"
#include "tests/app/Inventory/InventoryScripts.h"

namespace gorvane {
namespace {

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// What the last `state` of `output` printed.
std::string LastState(const std::string& output) {
    const auto at = output.rfind("> state");
    return at == std::string::npos ? std::string() : output.substr(at);
}

class EquipFrontEndTest : public testing::WorldTest {
protected:
    std::string Run(const std::string& script) {
        return testing::RunFrontEndScript(frontEnd, script);
    }
    void ExpectLines(const std::string& state, std::initializer_list<const char*> lines) {
        for (const char* line : lines)
            EXPECT_TRUE(Has(state, line)) << line << "\n" << state;
    }
    app::FrontEnd frontEnd{world()};
};

TEST_F(EquipFrontEndTest, ANewGuestEquipsByDragAndInTheLobbysPopup) {
    frontEnd.Boot();
    const std::string job =
        Run(testing::MainJobScriptForNewGuest("Equipper", "equip-front-end-device"));
    ASSERT_EQ(frontEnd.failures(), 0) << job;

    const std::string inventory = Run(std::string(testing::kOpenInventoryFromHomeScript) + R"(state
click InventoryScreen/Grid/xpSnack
wait 10
click InventoryScreen/DetailPanel/ConfirmButton
wait 30
state
)");
    ASSERT_EQ(frontEnd.failures(), 0) << inventory;
    const std::string starter = inventory.substr(0, inventory.rfind("> state"));
    ExpectLines(starter, {
                             "InventoryScreen/Grid/guardTonic: button text=\"3\"",
                             "InventoryScreen/Grid/xpSnack: button text=\"2\"",
                             "InventoryScreen/EquipSlots/Slot1: button text=\"\"",
                         });
    ExpectLines(LastState(inventory), {
                                          "XP Snack used.",
                                          "InventoryScreen/Grid/xpSnack: button text=\"1\"",
                                      });

    // A battle item (a resource used in a match) dropped on the open slot goes into it.
    const std::string dragged = Run(R"(click SimplePopover/Panel/OkButton
wait-screen MonsterCarousel
drag InventoryScreen/Grid/guardTonic InventoryScreen/EquipSlots/Slot1
wait 30
state
click InventoryScreen/HomeButton
wait-screen HomeScene
wait-overlay gone
click HomeScreen/Buttons/BattleArenaButton
wait-screen BattleLobby
wait-overlay gone
wait 30
state
)");
    ASSERT_EQ(frontEnd.failures(), 0) << dragged;
    ExpectLines(dragged.substr(0, dragged.rfind("> state")),
                {
                    "InventoryScreen/EquipSlots/Slot1: button text=\"Guard Tonic\"",
                    "InventoryScreen/Grid/guardTonic: button text=\"2\"",
                });
    const std::string lobby = LastState(dragged);
    ExpectLines(lobby, {
                           "BattleLobbyScreen/ItemSlots/ItemSlot0: button text=\"guardTonic\"",
                           "BattleLobbyScreen/ItemSlots/ItemSlot1: button text=\"\"",
                           "active: BattleLobby",
                       });
    EXPECT_FALSE(Has(lobby, "EquipPopup/")) << "hidden until a slot button opens it\n" << lobby;

    const std::string popup = Run(R"(click BattleLobbyScreen/ItemSlots/ItemSlot1
click BattleLobbyScreen/EquipPopup/Grid/guardTonic
wait 10
state
click BattleLobbyScreen/EquipPopup/DetailPanel/ConfirmButton
wait 60
state
)");
    ASSERT_EQ(frontEnd.failures(), 0) << popup;
    const std::string shown = popup.substr(0, popup.rfind("> state"));
    ExpectLines(shown, {
                           "BattleLobbyScreen/EquipPopup/Grid/guardTonic: button text=\"3\"",
                           "BattleLobbyScreen/EquipPopup/DetailPanel/Name: label text=\"Guard "
                           "Tonic\"",
                           "BattleLobbyScreen/EquipPopup/DetailPanel/ConfirmButton: button "
                           "text=\"Equip item\" interactable=true",
                       });
    EXPECT_FALSE(Has(shown, "EquipPopup/Grid/xpSnack")) << "only items used in a match";
    // The item is in the first slot already (and the second slot opens at level 5): refused
    // with the corner notice, the popup stays for another choice.
    const std::string refused = LastState(popup);
    ExpectLines(refused, {
                             "CornerPopover/Container: button text=\"Guard Tonic is already "
                             "equipped!\"",
                             "BattleLobbyScreen/ItemSlots/ItemSlot0: button text=\"guardTonic\"",
                             "BattleLobbyScreen/ItemSlots/ItemSlot1: button text=\"\"",
                             "BattleLobbyScreen/EquipPopup/DetailPanel/ConfirmButton: button",
                         });
}

}  // namespace
}  // namespace gorvane
