// The main job on a fresh user data folder: the guest's default monster stands on home, the
// forced trainer-name popup takes the first name, home shows it, and the job comes back to home
// after its battle.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Platform/Device/Device.h"
#include "app/FrontEnd.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane {
namespace {

class HomeJobTest : public testing::WorldTest {
protected:
    app::FrontEnd frontEnd{world()};
};

TEST_F(HomeJobTest, TheMainJobEndsOnHomeWithTheDefaultMonsterAndTheChosenTrainerName) {
    // The embedded server lives as long as the test process: a device of its own.
    device::OverrideDeviceUniqueIdentifier("home-job-device");
    frontEnd.Boot();
    std::ifstream file(std::filesystem::path(GORVANE_SOURCE_DIR) / "app/scripts/main-job.txt");
    ASSERT_TRUE(file);
    std::ostringstream out;
    frontEnd.Run(file, out, true);
    const std::string text = out.str();
    EXPECT_EQ(frontEnd.failures(), 0) << text;

    const std::string home = text.substr(text.find("> click PregameScreen/HomeButton"));
    // Home as the job first leaves it for the battle lobby, and as it ends there.
    const std::string beforeLobby =
        text.substr(0, text.find("> click HomeScreen/Buttons/BattleArenaButton"));
    const std::string atHome = beforeLobby.substr(beforeLobby.rfind("> state"));
    const std::string last = text.substr(text.rfind("> state"));
    for (const char* line : {
             "HomeScreen/TopBar/UserContainer: button text=\" Wanderer\"",
             "ChangeDisplayNameScreen/NameTags: label text=\"Name tags Available: 0\"",
             "history: HomeScene, ChangeDisplayName (additive), IntroDialogue (additive)",
         })
        EXPECT_NE(home.find(line), std::string::npos) << line << "\n" << home;
    for (const char* line : {
             "HomeScreen/TopBar/UserContainer: button text=\" Wren\"",
             "HomeScreen/Buttons/MonstersButton: button text=\"Monsters\" interactable=true",
             "active: HomeScene\nhistory: HomeScene\noverlay: none\n",
             "== monsters ==\nmonster ",
             "visible=true",
         })
        EXPECT_NE(atHome.find(line), std::string::npos) << line << "\n" << atHome;
    for (const char* line : {
             "HomeScreen/TopBar/UserContainer: button text=\" Wren\"",
             "active: HomeScene\n",
             "overlay: none\n",
         })
        EXPECT_NE(last.find(line), std::string::npos) << line << "\n" << last;
}

}  // namespace
}  // namespace gorvane
