/*
 * Boots the composed client and checks that its shell services work together: events put on the
 * bus open popovers over the login screen, button clicks close them, and settings changes reach
 * the screen size and the click sound's volume. BootToLogin comes first in that test and leaves
 * the UI service and the login screen in the fixture for the later checks. A second test needs no
 * boot: it registers the scenes and looks up those that the popover descriptors name.
 */
#include <gtest/gtest.h>

#include "Audio/AudioSystem.h"
#include "Backend/Events/PopoverEvents.h"
#include "Backend/Events/SessionEvents.h"
#include "Backend/Services/ISettingsService.h"
#include "Platform/Prefs/Preferences.h"
#include "Platform/Tasks/Unobserved.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/HeadlessDriver.h"
#include "UI/Authentication/AuthenticationScreen.h"
#include "UI/Popovers/MessagePopovers.h"
#include "UI/Popovers/PopoverScenes.h"
#include "UI/Popovers/PopoverSystem.h"
#include "app/ClientApp.h"
#include "app/ScreenDataFiles.h"
#include "core/UI/IUIService.h"
#include "tests/Support/ScreenTestKit.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane {
namespace {

class ShellCompositionTest : public testing::WorldTest {
protected:
    // Runs frames until the login screen is active and is the sole entry in the history. Waiting
    // for both means that a popover opened afterwards lands on a settled stack.
    void BootToLogin() {
        app::Boot(engine());
        ui = services::GetService<IUIService>();
        ASSERT_TRUE(ui);
        ASSERT_TRUE(RunUntil([&] {
            return std::dynamic_pointer_cast<AuthenticationScreen>(ui->ActiveScreen()) &&
                   ui->HistorySize() == 1;
        }));
        login = std::dynamic_pointer_cast<AuthenticationScreen>(ui->ActiveScreen());
    }
    std::shared_ptr<IUIService> ui;
    std::shared_ptr<AuthenticationScreen> login;
};

TEST_F(ShellCompositionTest, TheShellServicesRegisterAtStartUpAndAnErrorShowsOverTheFirstScreen) {
    // Taken before the boot, so the comparison at the end counts just the failures this test adds,
    // whatever the counter held before.
    const std::size_t failures = tasks::UnobservedFailureCount();
    BootToLogin();
    ASSERT_TRUE(services::GetService<ISettingsService>());
    auto audio = std::dynamic_pointer_cast<AudioSystem>(services::GetService<IAudioService>());
    ASSERT_TRUE(audio);
    ASSERT_TRUE(services::GetService<IPopoverService>());
    // The audio object must live in the scene that survives scene loads, or its sources would go
    // with the first scene.
    EXPECT_EQ(audio->gameObject()->scene(), engine().scenes().dontDestroyOnLoadScene().get());

    int retries = 0;
    // The callback carried by the event is what the popover's try-again button runs; the counter
    // shows that one click calls it once.
    bus().Invoke(ResponseErrorEvent{json::Text("The server is busy"), true, [&] { ++retries; }});
    ASSERT_TRUE(RunUntil([&] {
        return std::dynamic_pointer_cast<ErrorPopoverScreen>(ui->ActiveScreen()) != nullptr;
    }));
    auto error = std::dynamic_pointer_cast<ErrorPopoverScreen>(ui->ActiveScreen());
    EXPECT_EQ(error->_messageText->text(), "The server is busy");
    // Login stays drawn under the popover but is no longer Interactable. It gets that state back
    // once the popover closes, as checked after the click.
    EXPECT_EQ(testing::ShownVisibility(*login), VisibilityState::Visible);

    // The driver advances the world through this callback, so a click plays out over the fixture's
    // own frames.
    ui::HeadlessDriver driver([this](float dt) { world().Frame(dt); });
    EXPECT_FALSE(ui::ReceivesRaycasts(*login->gameObject())) << "the screen below takes no input";
    ASSERT_TRUE(driver.Click("ErrorPopover:ErrorPopover/Panel/TryAgainButton").ok);
    EXPECT_EQ(retries, 1);
    // No RunUntil stands between the click and this check, so the popover must be closed by the
    // time Click returns.
    EXPECT_EQ(ui->ActiveScreen(), std::static_pointer_cast<IUIScreen>(login));
    EXPECT_EQ(testing::ShownVisibility(*login), VisibilityState::Interactable);

    // The settings service hears changes before the audio service reads them.
    bus().Invoke(SettingsChangedEvent(json::Text("SettingsResolution"), json::Text("960x540")));
    // The width is the part of "960x540" before the x, and it must be applied by the time Invoke
    // returns, as no frame runs in between.
    EXPECT_EQ(engine().screen().width, 960);
    bus().Invoke(SimplePopoverEvent{json::Text("Saved")});
    ASSERT_TRUE(RunUntil([&] {
        return std::dynamic_pointer_cast<SimplePopoverScreen>(ui->ActiveScreen()) != nullptr;
    }));
    // Stored as text and before the click, so that the sound played by the OK button picks it up:
    // "0.5" gives a source volume of 0.5.
    prefs::Preferences::Instance()->SetString("SettingsUIVolume", "0.5");
    ASSERT_TRUE(driver.Click("SimplePopover:SimplePopover/Panel/OkButton").ok);
    auto click = audio->SourceOf("CommonButtonClick");
    ASSERT_TRUE(click) << "the designers' click sound is wired";
    EXPECT_FLOAT_EQ(click->volume(), 0.5f);
    bus().Invoke(SettingsChangedEvent(json::Text("SettingsAudioVolume"), 0.5f));
    EXPECT_FLOAT_EQ(click->volume(), 0.5f * 1.0f) << "master times the stored music volume";

    // Sixty more frames give tasks still under way the chance to fail before the counter and the
    // log are read.
    Step(60);
    EXPECT_EQ(tasks::UnobservedFailureCount(), failures);
    EXPECT_FALSE(logs.Contains(log::Level::Error, "")) << logs.Text();
}

TEST_F(ShellCompositionTest, EveryPopoverDescriptorNamesARegisteredScene) {
    app::RegisterScenes(engine().scenes());
    // A popover scene added to PopoverScenes is covered only once its name is put in this list.
    for (auto name : {PopoverScenes::ErrorPopover, PopoverScenes::ConfirmationPopover,
                      PopoverScenes::SimplePopover, PopoverScenes::CornerPopover}) {
        auto data = app::LoadScreenData(name);
        ASSERT_TRUE(data) << name;
        EXPECT_TRUE(engine().scenes().IsRegistered(data->SceneName())) << name;
    }
}

}  // namespace
}  // namespace gorvane
