// The client as it runs, from a fresh user data folder: the main job signs a guest in and the
// pregame screen brings the device up to date until its Home button shows; with the content
// served over HTTP on loopback the download shows its progress and stores the version.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "Backend/Services/IDownloadService.h"
#include "Backend/Services/IUserDatabaseService.h"
#include "Gameplay/Loader/IMonsterMaterialLoader.h"
#include "Gameplay/Loader/IMonsterSpriteAtlasLoader.h"
#include "Gameplay/MonsterPersistence/IMonsterPersistence.h"
#include "Platform/Content/ContentSystem.h"
#include "Platform/Device/Device.h"
#include "Platform/Http/LoopbackServer.h"
#include "Platform/Prefs/Preferences.h"
#include "Platform/Services/ServiceLocator.h"
#include "UI/PregameScreen/PregameScreen.h"
#include "app/ClientApp.h"
#include "app/FrontEnd.h"
#include "core/UI/IUIService.h"
#include "tests/Support/FrontEndScripts.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane {
namespace {

using namespace std::chrono_literals;

// Both tests run the same main job. The first goes through to home with the default content, the
// second stops at the pregame screen and steps the frames itself to watch a download.
class PregameJobTest : public testing::WorldTest {
protected:
    PregameJobTest() {
        // The embedded server lives as long as the test process: the job's guest is one device.
        device::OverrideDeviceUniqueIdentifier("main-job-device");
    }
    // The environment belongs to the whole process. Left set, the variable would send later tests
    // to a loopback server that has already gone.
    ~PregameJobTest() override { ::unsetenv("GORVANE_CONTENT_LOCATION"); }

    std::string RunScript(const std::string& text) {
        return testing::RunFrontEndScript(frontEnd, text);
    }
    static std::string MainJob() { return testing::MainJobScript(); }
    // Gives null when there is no UI service yet or when another screen is active, so callers must
    // check it.
    std::shared_ptr<PregameScreen> Pregame() {
        auto ui = services::GetService<IUIService>();
        return ui ? std::dynamic_pointer_cast<PregameScreen>(ui->ActiveScreen()) : nullptr;
    }
    static bool Has(const std::string& text, const std::string& part) {
        return text.find(part) != std::string::npos;
    }

    app::FrontEnd frontEnd{world()};
};

TEST_F(PregameJobTest, TheMainJobSignsInAndThePregameScreenShowsItsHomeButton) {
    frontEnd.Boot();
    EXPECT_TRUE(content::ContentSystem::Current()) << "installed at start-up phase 1";
    EXPECT_TRUE(services::GetService<IDownloadService>());
    EXPECT_TRUE(services::GetService<IMonsterSpriteAtlasLoader>()) << "placed in the first scene";
    EXPECT_TRUE(services::GetService<IMonsterMaterialLoader>());

    const std::string out = RunScript(MainJob());
    EXPECT_EQ(frontEnd.failures(), 0) << out;
    // Each line only has to occur somewhere in the output; their order is not checked.
    for (const char* line : {
             "active: Authentication\n",
             "ok: wait-screen 'Pregame'",
             "PregameScreen/LoadingInfoText: label text=\"Loading Monsters assets to the game...\"",
             "PregameScreen/LoadingBarContainer/LoadingText: label text=\"Loading 0%\"",
             "PregameScreen/LoadingInfoText: label text=\"Loading your Gorvanes...\"",
             "PregameScreen/HomeButton: button text=\"Home\" interactable=true",
             "active: Pregame\nhistory: Pregame\n",
         })
        EXPECT_TRUE(Has(out, line)) << line << "\n" << out;
    EXPECT_TRUE(services::GetService<IUserDatabaseService>());
    auto roster = services::GetService<IMonsterPersistence>();
    ASSERT_TRUE(roster) << "the pregame set the roster up";
    EXPECT_TRUE(roster->MonsterDboList().empty()) << "a new guest owns no monster yet";
    EXPECT_FALSE(logs.Contains(log::Level::Error, "")) << logs.Text();

    const std::string home =
        RunScript("click PregameScreen/HomeButton\nwait-screen Home\nwait-overlay gone\nstate\n");
    EXPECT_EQ(frontEnd.failures(), 0) << home;
    EXPECT_TRUE(Has(home, "HomeScreen/Title: label text=\"Home\"")) << home;
    EXPECT_TRUE(Has(home, "active: Home\nhistory: Home\noverlay: none\n")) << home;
    // Compares the pointers: home must use the very roster the pregame set up, not a new one.
    EXPECT_EQ(services::GetService<IMonsterPersistence>(), roster) << "the roster outlives it";
}

TEST_F(PregameJobTest, ContentServedOverLoopbackIsDownloadedWithItsProgressOnThePregameScreen) {
    http::LoopbackServer server;
    const std::filesystem::path root = std::filesystem::path(GORVANE_SOURCE_DIR) / "content";
    server.Route("/content/",
                 [root](const http::LoopbackRequest& request, http::LoopbackResponse& response) {
                     // The prefix "/content/" is 9 characters long, so "/content/a/b" is served
                     // from "a/b" under the content folder.
                     http::LoopbackServer::ServeFile(root, request.path.substr(9), response);
                     // Small chunks with a pause stretch the transfer, so that frames fall in the
                     // middle of it: a file of 2560 bytes goes out in 10 chunks, about 20 ms. Sent
                     // at once, the files could arrive without any partial progress to see.
                     response.chunkSize = 256;
                     response.chunkDelay = 2ms;
                 });
    // The server must run before its base address goes into the environment, and the variable must
    // be set before Boot, after which the content system is expected to be remote.
    server.Start();
    ::setenv("GORVANE_CONTENT_LOCATION", (server.BaseUrl() + "/content").c_str(), 1);
    frontEnd.Boot();
    ASSERT_TRUE(content::ContentSystem::Current()->IsRemote());

    std::string job = MainJob();
    // Cuts the job at its wait for the pregame screen and puts only that wait back, so the script
    // returns while the download is still under way and the loop below can watch it.
    job = job.substr(0, job.find("wait-screen Pregame")) + "wait-screen Pregame\n";
    const std::string out = RunScript(job);
    ASSERT_EQ(frontEnd.failures(), 0) << out;
    auto pregame = Pregame();
    ASSERT_TRUE(pregame);

    // Frames with real time between them while the files arrive.
    std::vector<std::string> infos, bars;
    const auto end = std::chrono::steady_clock::now() + 10s;
    // Ends when the Home button appears or after 10 seconds. The assertion after the loop tells
    // the two apart.
    while (!pregame->_homeButton->gameObject()->activeInHierarchy() &&
           std::chrono::steady_clock::now() < end) {
        // The files arrive in real time, so each frame is preceded by a short real sleep.
        std::this_thread::sleep_for(1ms);
        frontEnd.ExecuteLine("wait 1");
        // A text is kept only when it differs from the one before it, so the list shows the
        // sequence of messages and its last entry is the final one.
        if (infos.empty() || infos.back() != pregame->_loadingInfoText->text())
            infos.push_back(pregame->_loadingInfoText->text());
        // The bar is sampled only until the download starts finishing, because the limit checked
        // below holds for that stretch alone.
        if (!pregame->FinishingDownload())
            bars.push_back(pregame->_loadingText->text());
    }
    ASSERT_TRUE(pregame->_homeButton->gameObject()->activeInHierarchy());

    const std::string downloading = "We are downloading the game files, please wait a moment. ";
    bool midway = false;
    // rfind at position 0 tests for a prefix. The opening "0.00% Completed" does not count, so a
    // text such as "12.50% Completed" is needed to prove that progress was shown.
    for (const auto& info : infos)
        if (info.rfind(downloading, 0) == 0 && info != downloading + "0.00% Completed")
            midway = true;
    EXPECT_TRUE(midway) << "the download's progress was shown";
    for (const auto& bar : bars) {
        // Drops the 8 characters of "Loading " and lets atoi stop at the percent sign: "Loading
        // 25%" gives 25. The download may fill the bar up to 33 at most.
        const int percent = std::atoi(bar.substr(std::string("Loading ").size()).c_str());
        EXPECT_LE(percent, 33) << bar;
    }
    EXPECT_EQ(infos.back(), "Loading your Gorvanes...");
    // The stored version must equal the running application's.
    EXPECT_EQ(prefs::Preferences::Instance()->GetString("LastVersion"),
              engine().application().version);
    EXPECT_TRUE(content::ContentSystem::Current()->IsCached("AT_BaseMonster_01"));
    EXPECT_FALSE(logs.Contains(log::Level::Error, "")) << logs.Text();
}

}  // namespace
}  // namespace gorvane
