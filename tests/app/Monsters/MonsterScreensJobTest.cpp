// The monster screens through the front end: from home to the DNA editor, attribute points added
// and confirmed (the server's copy changes), a change the server refuses (the screen stays
// usable), the side menu to the overview, a rename kept by the server, the skills screen with an
// ability card dragged onto a slot and saved, and home again.
#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

#include "Backend/Dbos/MonsterDbo.h"
#include "Backend/Services/IAuthenticationService.h"
#include "Gameplay/MonsterPersistence/IMonsterPersistence.h"
#include "Platform/Device/Device.h"
#include "Platform/GameServer/Embedded/EmbeddedServer.h"
#include "Platform/GameServer/Session.h"
#include "Platform/Json/Json.h"
#include "Platform/Services/ServiceLocator.h"
#include "Server/DefaultEmbeddedServer.h"
#include "app/FrontEnd.h"
#include "tests/Support/FrontEndScripts.h"
#include "tests/Support/WorldFixture.h"
#include "tests/app/Monsters/MonsterJobSupport.h"

namespace gorvane {
namespace {

class MonsterScreensJobTest : public testing::MonsterJobTest {
protected:
    // The embedded server lives as long as the test process: a device of its own.
    MonsterScreensJobTest() { device::OverrideDeviceUniqueIdentifier("monster-screens-device"); }

    std::string MonsterId() const {
        return services::GetService<IMonsterPersistence>()->GetCurrentIndexMonsterDbo().NftId.Str();
    }
    // The server's copy of the shown monster.
    MonsterDbo Stored() const {
        auto object =
            DefaultEmbeddedServer()->ReadStorage("Monsters", "nftId-" + MonsterId(), UserId());
        return object ? json::FromJson<MonsterDbo>(object->Value) : MonsterDbo{};
    }
    static float Base(const MonsterDbo& monster, const char* id) {
        for (const auto& a : monster.Attributes)
            if (a.Id == id)
                return a.BaseValue;
        return -1;
    }
};

TEST_F(MonsterScreensJobTest,
       PointsARenameAndADroppedAbilityReachTheServerAndARefusalLeavesTheScreenUsable) {
    frontEnd.Boot();
    std::string out = Run(testing::MainJobScript());
    ASSERT_EQ(frontEnd.failures(), 0) << out;

    out =
        Run("click HomeScreen/Buttons/MonstersButton\nwait-screen EditDna\nwait-overlay gone\n"
            "wait-shown IntroDialogueScreen/Panel/SkipButton\nstate\n"
            "click IntroDialogueScreen/Panel/SkipButton\nwait 5\n");
    ASSERT_EQ(frontEnd.failures(), 0) << out;
    // The lab's intro dialogue of the first visit.
    EXPECT_TRUE(
        Has(out, "IntroDialogueScreen/Panel/DialogueText: label text=\"This is the DNA lab."))
        << out;
    EXPECT_TRUE(Has(out, "== scene SideMenu ==")) << out;
    EXPECT_TRUE(Has(out, "== scene MonsterCarousel ==")) << out;
    EXPECT_TRUE(Has(out,
                    "SideMenuScreen/List/SideMenu_Wardrobe: button text=\"Wardrobe\" "
                    "interactable=false"))
        << out;
    const MonsterDbo before = Stored();
    ASSERT_FALSE(before.NftId.IsNullOrEmpty());
    const float power = Base(before, "power");

    // A new monster always has at least six points to spend.
    out =
        Run("click EditDnaScreen/Attributes/PowerCard\nwait 5\n"
            "set EditDnaScreen/DnaDetail/Slider 2\nclick EditDnaScreen/DnaDetail/PlusButton\n"
            "click EditDnaScreen/DnaDetail/ConfirmButton\nwait-screen ConfirmationPopover\n"
            "click ConfirmationPopover/Panel/YesButton\nwait 30\nstate\n");
    ASSERT_EQ(frontEnd.failures(), 0) << out;
    EXPECT_EQ(Base(Stored(), "power"), power + 3);
    EXPECT_TRUE(Has(out, "EditDnaScreen/Attributes/PowerCard/Value: label text=\"" +
                             std::to_string(static_cast<int>(power) + 3) + "\""))
        << out;
    EXPECT_FALSE(Has(out, "EditDnaScreen/BusyOverlay")) << out;

    // Meanwhile the server's copy has used up every point: the next change is refused.
    MonsterDbo full = Stored();
    for (auto& a : full.Attributes)
        if (a.Id == "health")
            a.BaseValue += 60;
    Store(full);
    const float speed = Base(full, "speed");
    out =
        Run("click EditDnaScreen/Attributes/SpeedCard\nwait 5\n"
            "set EditDnaScreen/DnaDetail/Slider 1\nclick EditDnaScreen/DnaDetail/ConfirmButton\n"
            "wait-screen ConfirmationPopover\nclick ConfirmationPopover/Panel/YesButton\nwait 30\n"
            "state\n");
    ASSERT_EQ(frontEnd.failures(), 0) << out;
    EXPECT_EQ(Base(Stored(), "speed"), speed);
    EXPECT_FALSE(Has(out, "EditDnaScreen/BusyOverlay")) << out;
    EXPECT_TRUE(Has(out, "EditDnaScreen/LeftButton: button text=\"<\" interactable=true")) << out;
    EXPECT_TRUE(Has(out, "EditDnaScreen/Attributes/SpeedCard/Added: label text=\"+0\"")) << out;
    // The player is told why.
    EXPECT_TRUE(
        Has(out, "ErrorPopover/Panel/Message: label text=\"An attribute cannot be lowered\""))
        << out;
    // Still usable: another card can be selected and its points set.
    out =
        Run("click ErrorPopover/Panel/CloseButton\nwait 10\n"
            "click EditDnaScreen/Attributes/FocusCard\nwait 5\n"
            "set EditDnaScreen/DnaDetail/Slider 1\nstate\n");
    ASSERT_EQ(frontEnd.failures(), 0) << out;
    EXPECT_TRUE(Has(out, "EditDnaScreen/Attributes/FocusCard/Added: label text=\"+1\"")) << out;

    out =
        Run("click SideMenuScreen/List/SideMenu_Overview\nwait-screen MonsterOverview\n"
            "wait-overlay gone\nwait 10\nstate\n");
    ASSERT_EQ(frontEnd.failures(), 0) << out;
    EXPECT_FALSE(Has(out, "== scene EditDna ==")) << out;
    EXPECT_TRUE(
        Has(out, "MonsterOverviewScreen/Info/Name: label text=\"" + before.Nickname.Str() + "\""))
        << out;
    EXPECT_TRUE(Has(out, "MonsterOverviewScreen/Info/Level: label text=\"1\"")) << out;
    EXPECT_TRUE(Has(out, "MonsterOverviewScreen/Info/Stamina: label text=\"100%\"")) << out;
    EXPECT_TRUE(Has(out, "SideMenuScreen/List: scroller position=0 selected=0")) << out;

    out = Run("click MonsterOverviewScreen/Info/EditNameButton\nstate\n");
    ASSERT_EQ(frontEnd.failures(), 0) << out;
    EXPECT_TRUE(Has(out,
                    "MonsterOverviewScreen/RenamePopup/ConfirmButton: button text=\"Confirm\" "
                    "interactable=false"))
        << "an empty name cannot be confirmed\n"
        << out;
    out =
        Run("type MonsterOverviewScreen/RenamePopup/NameInput Sparky\n"
            "click MonsterOverviewScreen/RenamePopup/ConfirmButton\nwait 30\nstate\n");
    ASSERT_EQ(frontEnd.failures(), 0) << out;
    EXPECT_EQ(Stored().Nickname, "Sparky");
    EXPECT_TRUE(Has(out, "MonsterOverviewScreen/Info/NewName: label text=\"Sparky\"")) << out;
    EXPECT_TRUE(Has(out, "MonsterOverviewScreen/Info/Name: label text=\"Sparky\""))
        << "the panel shows the record read again\n"
        << out;
    EXPECT_FALSE(Has(out, "RenamePopup/NameInput: input")) << "the popup closed\n" << out;

    // The side menu to the skills screen; a card dragged onto the first free slot.
    out =
        Run("click SideMenuScreen/List/SideMenu_Skills\nwait-screen Skills\nwait-overlay gone\n"
            "wait 10\nstate\n");
    ASSERT_EQ(frontEnd.failures(), 0) << out;
    // A new monster's first slot is fixed; its next one opens at level 1 and is empty.
    const MonsterDbo unequipped = Stored();
    ASSERT_GE(unequipped.Abilities.size(), 2u);
    ASSERT_TRUE(unequipped.Abilities[0].Immutable);
    EXPECT_TRUE(unequipped.Abilities[1].AbilityId.IsNullOrEmpty());
    // Any card but the fixed ability's.
    const std::string fixed = unequipped.Abilities[0].AbilityId.Str();
    std::string card, name;
    for (const auto& [id, title] :
         std::initializer_list<std::pair<const char*, const char*>>{{"ab-focus", "Focus"},
                                                                    {"ab-ember", "Ember"},
                                                                    {"ab-inferno", "Inferno"},
                                                                    {"ab-tide", "Tide Lash"},
                                                                    {"ab-mending", "Mending Rain"},
                                                                    {"ab-venom", "Venom Spit"},
                                                                    {"ab-miasma", "Miasma"},
                                                                    {"ab-quake", "Quake"},
                                                                    {"ab-stoneskin", "Stoneskin"},
                                                                    {"ab-frost", "Frost Bite"},
                                                                    {"ab-glacier", "Glacier Wall"},
                                                                    {"ab-void", "Void Pulse"}})
        if (id != fixed && Has(out, std::string("SpecialAttacksScreen/Cards/Card_") + id + "/")) {
            card = id;
            name = title;
        }
    ASSERT_FALSE(card.empty()) << out;
    EXPECT_TRUE(Has(out,
                    "SpecialAttacksScreen/Slots/Slot3: button text=\"Level 10\" "
                    "interactable=false"))
        << out;

    out = Run("drag SpecialAttacksScreen/Cards/Card_" + card +
              " SpecialAttacksScreen/Slots/Slot1\nwait 30\nclick SpecialAttacksScreen/Cards/Card_" +
              card + "/EquipButton\nwait 10\nstate\n");
    ASSERT_EQ(frontEnd.failures(), 0) << out;
    // The slot names the ability it holds; the selected ability's text lists its effects with
    // their values (no effect line without a value or kind).
    EXPECT_TRUE(Has(out, "SpecialAttacksScreen/Slots/Slot1: button text=\"" + name + "\"")) << out;
    EXPECT_TRUE(Has(out, "SpecialAttacksScreen/Texts/Title: label text=\"" + name + "\"")) << out;
    EXPECT_FALSE(Has(out, "   Damage")) << out;
    EXPECT_FALSE(Has(out, "   Healing")) << out;
    const MonsterDbo after = Stored();
    ASSERT_GE(after.Abilities.size(), 2u);
    EXPECT_EQ(after.Abilities[0].AbilityId, fixed);
    EXPECT_EQ(after.Abilities[1].AbilityId, card);
    EXPECT_EQ(services::GetService<IMonsterPersistence>()
                  ->GetCurrentIndexMonsterDbo()
                  .Abilities[1]
                  .AbilityId,
              card)
        << "the roster has read the monster again";

    out =
        Run("click SpecialAttacksScreen/TopBar/HomeButton\nwait-screen HomeScene\n"
            "wait-overlay gone\nstate\n");
    ASSERT_EQ(frontEnd.failures(), 0) << out;
    for (const char* scene : {"Skills", "SideMenu", "MonsterCarousel"})
        EXPECT_FALSE(Has(out, std::string("== scene ") + scene + " ==")) << scene << "\n" << out;
}

}  // namespace
}  // namespace gorvane
