/*
 * Boots the whole client in a test world and checks the hand-over from the splash overlay to the
 * authentication screen, then checks how screen data files are read. The boot test is one
 * timeline: it connects to the finished-loading event before booting, steps frames until the login
 * screen is active and then until the overlay is gone, so its checks depend on that order. The two
 * data tests load descriptors by name without a boot, so the first of them registers the scenes
 * itself.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "Platform/Services/ServiceLocator.h"
#include "Platform/Tasks/Unobserved.h"
#include "UI/Authentication/AuthenticationScreen.h"
#include "UI/Loading/LoadingScreen.h"
#include "app/ClientApp.h"
#include "app/ScreenDataFiles.h"
#include "core/UI/IUIService.h"
#include "tests/Support/ScreenTestKit.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane {
namespace {

class ClientBootTest : public testing::WorldTest {};

TEST_F(ClientBootTest, FirstScreenOpensBehindTheSplashOverlayWhichLeavesOnceTheScreenHasLoaded) {
    // The count is read before the boot and compared at the end, so failures counted earlier do
    // not matter, only new ones.
    const std::size_t failures = tasks::UnobservedFailureCount();
    std::vector<double> finishedAt;
    bus().Keep(bus().Connect<FinishedLoadingEvent>([&](const FinishedLoadingEvent& e) {
        EXPECT_TRUE(e.NeedSession());
        finishedAt.push_back(engine().time().time);
    }));

    app::Boot(engine());
    auto ui = services::GetService<IUIService>();
    ASSERT_TRUE(ui) << "the first scene's screen manager registers while the scene is built";
    EXPECT_EQ(ui->HistorySize(), 0);

    ASSERT_TRUE(RunUntil([&] {
        return std::dynamic_pointer_cast<AuthenticationScreen>(ui->ActiveScreen()) != nullptr;
    }));
    auto login = std::dynamic_pointer_cast<AuthenticationScreen>(ui->ActiveScreen());
    ASSERT_EQ(ui->History().size(), 2u);
    auto overlay = std::dynamic_pointer_cast<LoadingScreen>(ui->History()[0].Screen);
    ASSERT_TRUE(overlay) << "the overlay opened first";
    EXPECT_TRUE(ui->History()[0].Spec.IsAdditive);
    EXPECT_EQ(ui->History()[1].Screen, std::static_pointer_cast<IUIScreen>(login));
    EXPECT_EQ(overlay->CurrentLoadingType(), LoadingType::Splash);
    EXPECT_TRUE(overlay->IsLoading());
    EXPECT_TRUE(overlay->_splashContainer->activeInHierarchy());
    EXPECT_EQ(testing::ShownVisibility(*overlay), VisibilityState::Interactable)
        << "the overlay covers the screen";
    // While it is open, the overlay itself is the registered loading service; the lookup gives
    // null once it has been destroyed.
    EXPECT_EQ(services::GetService<ILoadingService>(),
              std::static_pointer_cast<ILoadingService>(overlay));
    ASSERT_EQ(finishedAt.size(), 1u) << "the first screen reported that it is ready";

    ASSERT_TRUE(RunUntil([&] { return ui->HistorySize() == 1; }));
    // The overlay leaves one second of engine time after the event, give or take two and a half
    // frames, since both moments are seen only at frame steps.
    EXPECT_NEAR(engine().time().time - finishedAt[0], 1.0, 2.5 * testing::kFrame);
    EXPECT_EQ(ui->ActiveScreen(), std::static_pointer_cast<IUIScreen>(login));
    EXPECT_EQ(testing::ShownVisibility(*login), VisibilityState::Interactable);
    EXPECT_TRUE(overlay->IsDestroyed());
    EXPECT_EQ(services::GetService<ILoadingService>(), nullptr);
    EXPECT_EQ(engine().scenes().GetSceneByName(app::kLoadingScene), nullptr);
    EXPECT_NE(engine().scenes().GetSceneByName(app::kAuthenticationScene), nullptr);

    // 120 more frames give late work a chance to open another screen or to fail unobserved.
    Step(120);
    EXPECT_EQ(ui->HistorySize(), 1);
    EXPECT_EQ(tasks::UnobservedFailureCount(), failures);
    EXPECT_FALSE(logs.Contains(log::Level::Error, "")) << logs.Text();
}

TEST_F(ClientBootTest, EveryScreenDataFileNamesARegisteredScene) {
    app::RegisterScenes(engine().scenes());
    for (const char* name : {"Loading", "Authentication", "Pregame"}) {
        auto data = app::LoadScreenData(name);
        ASSERT_TRUE(data) << name;
        EXPECT_TRUE(engine().scenes().IsRegistered(data->SceneName())) << name;
    }
    EXPECT_EQ(app::LoadScreenData("../ScreenData/Authentication"), nullptr)
        << "names are looked up, never paths";
    EXPECT_EQ(app::LoadScreenData("Nowhere"), nullptr);
}

TEST_F(ClientBootTest, AMalformedScreenDataFileReadsAsNoneWithAnErrorLine) {
    const auto root = std::filesystem::temp_directory_path() / "gorvane-screendata-test";
    std::filesystem::create_directories(root / "ScreenData");
    // The object is never closed, so the text ends too early for a JSON parser. The temporary
    // stream closes at the end of the statement, so the file is written out before it is loaded.
    std::ofstream(root / "ScreenData" / "Broken.json") << "{\"_sceneName\": 5";
    ::setenv("GORVANE_DATA_DIR", root.c_str(), 1);
    auto data = app::LoadScreenData("Broken");
    ::unsetenv("GORVANE_DATA_DIR");
    std::filesystem::remove_all(root);
    EXPECT_EQ(data, nullptr);
    EXPECT_TRUE(logs.Contains(log::Level::Error, "ScreenData 'Broken' could not be read"));
}

}  // namespace
}  // namespace gorvane
