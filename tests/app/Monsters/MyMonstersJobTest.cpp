// The my-monsters screen through the front end: home's button opens it on the player's roster
// (25 monsters here, so two pages), the right arrow shows the second page, a card is picked
// and made the default monster (the roster's default follows), and home again.
#include <gtest/gtest.h>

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

class MyMonstersJobTest : public testing::MonsterJobTest {
protected:
    // Copies of the starter monster, each its own id, name and level.
    void AddMonsters(int count) {
        const MonsterDbo starter =
            services::GetService<IMonsterPersistence>()->GetCurrentIndexMonsterDbo();
        for (int i = 0; i < count; ++i) {
            MonsterDbo copy = starter;
            copy.NftId = "roster-" + std::to_string(i);
            copy.Nickname = "Copy " + std::to_string(i);
            copy.Level = static_cast<std::uint32_t>(2 + i);
            Store(copy);
        }
    }
};

TEST_F(MyMonstersJobTest, HomeOpensThePickerItPagesAndTheDefaultMonsterIsSet) {
    frontEnd.Boot();
    std::string out = Run(testing::MainJobScriptForNewGuest("Pager", "my-monsters-device"));
    ASSERT_EQ(frontEnd.failures(), 0) << out;
    AddMonsters(24);

    out =
        Run("click HomeScreen/Buttons/MyMonsterButton\nwait-screen MyMonsters\nwait-overlay gone\n"
            "wait-shown IntroDialogueScreen/Panel/SkipButton\nwait 30\nstate\n"
            "click IntroDialogueScreen/Panel/SkipButton\nwait 5\n");
    ASSERT_EQ(frontEnd.failures(), 0) << out;
    // The intro dialogue of the first visit, the selected monster in the scene and the camera
    // that renders it.
    EXPECT_TRUE(Has(out,
                    "IntroDialogueScreen/Panel/DialogueText: label text=\"All your monsters live "
                    "here."))
        << out;
    EXPECT_TRUE(Has(out, "MyMonsterScreen/TutorialButton: button text=\"?\"")) << out;
    EXPECT_TRUE(Has(out, "MyMonsterScreen/Picker/Pages/Page: label text=\"1/2\"")) << out;
    // Highest level first; the home opener hides the select button.
    EXPECT_TRUE(Has(out, "MyMonsterScreen/Picker/Cards/Card0: toggle on=false text=\"Copy 23\""))
        << out;
    EXPECT_TRUE(Has(out, "MyMonsterScreen/Detail/DefaultButton: button")) << out;
    EXPECT_FALSE(Has(out, "MyMonsterScreen/Detail/SelectButton: button")) << out;
    // The shown monster stands once; the picker's off-screen picture monster is marked as such.
    const std::string monsters = out.substr(out.rfind("== monsters =="));
    EXPECT_TRUE(Has(monsters, " (picture): position=(1500, 1500, 0)")) << monsters;
    EXPECT_FALSE(Has(monsters, "monster 1001: position=(1500")) << monsters;

    out = Run("click MyMonsterScreen/SortButton\nwait 2\nstate\n");
    ASSERT_EQ(frontEnd.failures(), 0) << out;
    for (const char* line : {
             "MyMonsterScreen/SortOptions/LevelMaxToMin: toggle on=false text=\"Level: high to "
             "low\"",
             "MyMonsterScreen/SortOptions/LevelMinToMax: toggle on=false text=\"Level: low to "
             "high\"",
             "MyMonsterScreen/SortOptions/FirstGenesis: toggle on=false text=\"Genesis: first "
             "only\"",
             "MyMonsterScreen/SortOptions/IncludeAll: toggle on=false text=\"Genesis: any\"",
         })
        EXPECT_TRUE(Has(out, line)) << line << "\n" << out;
    out = Run("click MyMonsterScreen/SortButton\nwait 2\n");
    ASSERT_EQ(frontEnd.failures(), 0) << out;

    out = Run("click MyMonsterScreen/Picker/Pages/Right\nwait 30\nstate\n");
    ASSERT_EQ(frontEnd.failures(), 0) << out;
    EXPECT_TRUE(Has(out, "MyMonsterScreen/Picker/Pages/Page: label text=\"2/2\"")) << out;
    EXPECT_TRUE(Has(out, "MyMonsterScreen/Picker/Cards/Card4: toggle")) << out;
    EXPECT_FALSE(Has(out, "MyMonsterScreen/Picker/Cards/Card5: toggle")) << out;

    out =
        Run("click MyMonsterScreen/Picker/Cards/Card1\nwait 5\n"
            "click MyMonsterScreen/Detail/DefaultButton\nwait 30\nstate\n");
    ASSERT_EQ(frontEnd.failures(), 0) << out;
    const MonsterDbo chosen =
        services::GetService<IMonsterPersistence>()->GetCurrentIndexMonsterDbo();
    EXPECT_TRUE(
        Has(out, "MyMonsterScreen/Detail/Name: label text=\"" + chosen.Nickname.Str() + "\""))
        << out;
    EXPECT_TRUE(Has(out, chosen.Nickname.Str() + " is now your default monster.")) << out;
    const auto list = services::GetService<IMonsterPersistence>()->MonsterDboList();
    const int defaultIndex = services::GetService<IMonsterPersistence>()->DefaultMonsterIndex();
    ASSERT_GE(defaultIndex, 0);
    ASSERT_LT(static_cast<std::size_t>(defaultIndex), list.size());
    EXPECT_EQ(list[static_cast<std::size_t>(defaultIndex)].NftId, chosen.NftId);

    out =
        Run("click SimplePopover/Panel/OkButton\nwait 5\nclick "
            "MyMonsterScreen/BackButton\nwait-screen HomeScene\nwait-overlay gone\nstate\n");
    ASSERT_EQ(frontEnd.failures(), 0) << out;
    EXPECT_FALSE(Has(out, "== scene MyMonsters ==")) << out;
}

}  // namespace
}  // namespace gorvane
