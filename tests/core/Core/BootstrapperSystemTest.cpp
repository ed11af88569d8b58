/*
 * Checks when and how the bootstrapper opens the first screen through the UI service it finds in
 * the locator. A recording service takes the place of the screen manager: it keeps the arguments
 * of each open and can be told to fail. The tests place the component, step frames and read the
 * record, and the service must be registered before the first step to be used at all.
 */
#include <gtest/gtest.h>

#include "Platform/Services/ServiceLocator.h"
#include "Platform/Tasks/Unobserved.h"
#include "core/Core/BootstrapperSystem.h"
#include "core/UI/IUIService.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane {
namespace {

// Records the opens it is asked for.
class RecordingUIService : public IUIService {
public:
    struct Call {
        ScreenSpec screenSpec;
        bool showLoadingScreen;
        LoadingType loadingType;
        std::optional<bool> doubleScene;
    };
    std::vector<Call> calls;
    // Set before the frame that opens the screen; the call is recorded even when it fails.
    bool fail = false;

    ScreenChangedEvent& OnScreenChanged() override { return _changed; }
    int HistorySize() const override { return 0; }
    std::shared_ptr<IUIScreen> ActiveScreen() const override { return nullptr; }
    const std::vector<ScreenActivation>& History() const override { return _history; }
    // The other two opens end here as well, so one list holds them all. A failure travels inside
    // the returned task and is not thrown, so the caller sees it only by looking at the task.
    // Success carries a null screen.
    tasks::Task<std::shared_ptr<IUIScreen>> OpenScreenAsync(
        ScreenSpec screenSpec, bool show, LoadingType type,
        std::optional<bool> doubleScene) override {
        calls.push_back({screenSpec, show, type, doubleScene});
        if (fail)
            return tasks::Task<std::shared_ptr<IUIScreen>>::FromException(
                std::make_exception_ptr(std::invalid_argument("no screen")));
        return tasks::FromResult(std::shared_ptr<IUIScreen>());
    }
    tasks::Task<std::shared_ptr<IUIScreen>> OpenScreenAsync(
        std::shared_ptr<ScreenData> data, bool show, LoadingType type,
        std::optional<bool> doubleScene) override {
        return OpenScreenAsync(ScreenSpec{data, false, false}, show, type, doubleScene);
    }
    // Differs from a plain open in the spec's first flag, and fixes the loading screen and the
    // double scene to off.
    tasks::Task<std::shared_ptr<IUIScreen>> OpenScreenAdditiveAsync(
        std::shared_ptr<ScreenData> data) override {
        return OpenScreenAsync(ScreenSpec{data, true, false}, false, LoadingType::Default, false);
    }
    void CloseActiveScreen() override {}
    void CloseAllScreens() override {}

private:
    // OnScreenChanged and History return references, so these two must live as long as the
    // service, though nothing here fills them.
    ScreenChangedEvent _changed;
    std::vector<ScreenActivation> _history;
};

class BootstrapperSystemTest : public testing::WorldTest {
protected:
    std::shared_ptr<ScreenData> first = std::make_shared<ScreenData>();

    void PlaceBootstrapper() {
        auto object = engine::GameObject::Create("Bootstrapper");
        // The screen data is set after the component has been added, which is early enough because
        // the open waits for the first frame.
        object->AddComponent<BootstrapperSystem>()->_firstScreenData = first;
    }
};

TEST_F(BootstrapperSystemTest, OpensTheFirstScreenBehindTheSplashOverlayBeforeTheFirstFrame) {
    auto ui = std::make_shared<RecordingUIService>();
    locator().Register<IUIService>(ui);
    PlaceBootstrapper();
    EXPECT_TRUE(ui->calls.empty()) << "not before its first frame";
    Step();
    ASSERT_EQ(ui->calls.size(), 1u);
    const auto& call = ui->calls[0];
    EXPECT_EQ(call.screenSpec, (ScreenSpec{first, false, false}));
    EXPECT_TRUE(call.showLoadingScreen);
    EXPECT_EQ(call.loadingType, LoadingType::Splash);
    // An optional without a value would not equal this one, so the argument must be passed
    // explicitly as false.
    EXPECT_EQ(call.doubleScene, std::optional<bool>(false));
    // Ten more frames show that the open happens once and not on each tick.
    Step(10);
    EXPECT_EQ(ui->calls.size(), 1u);
}

TEST_F(BootstrapperSystemTest, WithoutAScreenManagerOpensNothingAndReportsNothing) {
    // The count is not reset per test, so it is compared with its value from before.
    const std::size_t failures = tasks::UnobservedFailureCount();
    PlaceBootstrapper();
    // The first frames pass without a service, and the lookup is not repeated: five frames after
    // the late registration there is still no call.
    Step(5);
    auto ui = std::make_shared<RecordingUIService>();
    locator().Register<IUIService>(ui);  // registered too late
    Step(5);
    EXPECT_TRUE(ui->calls.empty());
    EXPECT_EQ(tasks::UnobservedFailureCount(), failures);
    EXPECT_FALSE(logs.Contains(log::Level::Error, ""));
}

TEST_F(BootstrapperSystemTest, AFailedFirstOpenGoesToTheUnobservedFailureLog) {
    auto ui = std::make_shared<RecordingUIService>();
    ui->fail = true;
    locator().Register<IUIService>(ui);
    const std::size_t failures = tasks::UnobservedFailureCount();
    PlaceBootstrapper();
    Step();
    // The failed task has no one awaiting it, and the failure is already counted within the same
    // step. The log carries the exception's own text.
    EXPECT_EQ(tasks::UnobservedFailureCount(), failures + 1);
    EXPECT_TRUE(logs.Contains(log::Level::Error, "no screen"));
}

}  // namespace
}  // namespace gorvane
