// The embedded server's sample world is loaded when the client first needs it (the first
// sign-in), not to show the login screen: the player signs in on the whole world all the same,
// and a world that does not load is reported as before.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Backend/Settings/ServerSettings.h"
#include "Platform/Data/DataAssets.h"
#include "Platform/Data/SettingsRegistry.h"
#include "Server/DefaultEmbeddedServer.h"
#include "app/FrontEnd.h"
#include "tests/Support/FrontEndScripts.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane {
namespace {

constexpr const char* kWorldLoaded =
    "Embedded game server: loaded world Default.json (12 seed files)";

class SampleWorldOnFirstUseTest : public testing::WorldTest {
protected:
    ~SampleWorldOnFirstUseTest() override {
        data::SettingsRegistry::Shared().Register<ServerSettings>(nullptr);
    }
    static bool Has(const std::string& text, const std::string& part) {
        return text.find(part) != std::string::npos;
    }
    static std::size_t Occurrences(const std::string& text, const std::string& part) {
        std::size_t count = 0;
        for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++count;
        return count;
    }
    std::string Run(const std::string& script) {
        return testing::RunFrontEndScript(frontEnd, script);
    }

    app::FrontEnd frontEnd{world()};
};

TEST_F(SampleWorldOnFirstUseTest, TheLoginScreenOpensWithoutTheWorldAndTheFirstSignInLoadsItWhole) {
    frontEnd.Boot();
    const std::string login = Run("wait-screen Authentication\nwait-overlay gone\nstate\n");
    ASSERT_EQ(frontEnd.failures(), 0) << login;
    EXPECT_TRUE(Has(login,
                    "AuthenticationScreen/BottomArea/LoginButton: button text=\"LOG IN\" "
                    "interactable=true"))
        << login;
    EXPECT_EQ(CreatedDefaultEmbeddedServer(), nullptr);
    EXPECT_FALSE(logs.Contains(kWorldLoaded)) << logs.Text();

    // The sample player's rank on home is its place among the world's seed board records.
    const std::string home =
        Run(std::string(testing::kSamplePlayerSignInScript) + "wait 1s\nstate\n");
    ASSERT_EQ(frontEnd.failures(), 0) << home;
    EXPECT_TRUE(Has(home, "HomeScreen/TopBar/Rank: label text=\"   Rank: #131\"")) << home;
    EXPECT_NE(CreatedDefaultEmbeddedServer(), nullptr);
    EXPECT_EQ(CreatedDefaultEmbeddedServer(), DefaultEmbeddedServer());
    EXPECT_EQ(Occurrences(logs.Text(), kWorldLoaded), 1u) << logs.Text();
    EXPECT_FALSE(logs.Contains(log::Level::Error, "")) << logs.Text();
}

// A data folder whose world file is broken: the login screen is the same, and the sign-in
// reports the world's fault and fails with no server to reach.
class BrokenSampleWorldTest : public SampleWorldOnFirstUseTest {
protected:
    BrokenSampleWorldTest() {
        namespace fs = std::filesystem;
        fs::copy(data::DataAssets::DefaultRoot(), folder / "data", fs::copy_options::recursive);
        std::ofstream(folder / "data" / "ServerWorld" / "Default.json") << "{\"accounts\": [";
        setenv("GORVANE_DATA_DIR", (folder / "data").c_str(), 1);
    }
    ~BrokenSampleWorldTest() override {
        unsetenv("GORVANE_DATA_DIR");
        std::filesystem::remove_all(folder);
    }

    std::filesystem::path folder = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "gorvane-world-XXXXXX").string();
        return std::filesystem::path(mkdtemp(pattern.data()));
    }();
};

TEST_F(BrokenSampleWorldTest, TheSignInReportsTheWorldThatDidNotLoad) {
    frontEnd.Boot();
    const std::string login = Run("wait-screen Authentication\nwait-overlay gone\n");
    ASSERT_EQ(frontEnd.failures(), 0) << login;
    EXPECT_FALSE(logs.Contains(log::Level::Error, "")) << logs.Text();

    const std::string out =
        Run("click AuthenticationScreen/BottomArea/PlayAsGuestButton\n"
            "type AuthenticationScreen/GuestPopup/UserNameInput Wanderer\n"
            "click AuthenticationScreen/GuestPopup/ConnectButton\nwait 1s\nstate\n");
    ASSERT_EQ(frontEnd.failures(), 0) << out;
    EXPECT_TRUE(logs.Contains(log::Level::Error,
                              "DefaultEmbeddedServer: the sample world could not be loaded: "
                              "Server world " +
                                  (folder / "data" / "ServerWorld" / "Default.json").string() +
                                  ": "))
        << logs.Text();
    EXPECT_TRUE(logs.Contains(log::Level::Error,
                              "AuthenticationSystem: no transport to reach the game "
                              "server"))
        << logs.Text();
    EXPECT_FALSE(logs.Contains(kWorldLoaded)) << logs.Text();
    EXPECT_TRUE(Has(testing::LastState(out),
                    "SimplePopover/Panel/Message: label text=\"No game-server client\""))
        << out;
    EXPECT_EQ(DefaultEmbeddedServer(), nullptr);
}

}  // namespace
}  // namespace gorvane
