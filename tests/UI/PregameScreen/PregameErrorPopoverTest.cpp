// The pregame's error path with the real popover service: a roster load whose server call has
// already opened an error popover (without a retry) still ends with the retry on that popover.
#include <gtest/gtest.h>

#include "UI/Popovers/MessagePopovers.h"
#include "UI/Popovers/PopoverScenes.h"
#include "UI/Popovers/PopoverSystem.h"
#include "app/ScreenDataFiles.h"
#include "tests/UI/PregameScreen/PregameTestSupport.h"

namespace gorvane {
namespace {

class PregameErrorPopoverTest : public testing::PregameTest {
protected:
    PregameErrorPopoverTest() {
        RegisterPopoverScenes(engine().scenes());
        auto object = engine::GameObject::Create("Popovers");
        engine().BeginBuild(engine().scenes().activeScene());
        popovers = object->AddComponent<PopoverSystem>();
        popovers->_errorPopoverScreenData = app::LoadScreenData("ErrorPopover");
        engine().EndBuild();
    }

    std::shared_ptr<ErrorPopoverScreen> OpenErrorPopover() const {
        return std::dynamic_pointer_cast<ErrorPopoverScreen>(popovers->ErrorPopoverScreen());
    }

    std::shared_ptr<PopoverSystem> popovers;
};

TEST_F(PregameErrorPopoverTest, ARosterFailureReportedWhileTheErrorPopoverOpensKeepsItsRetry) {
    OpenPregame();
    FinishDownload();
    FinishPreloads();
    ASSERT_EQ(roster->reloads.Calls(), 1);

    // The player data service reports its failed call (no retry), and the reload then fails.
    ResponseErrorEvent serverReport;
    serverReport.ErrorMessage = "The server broke";
    serverReport.IsConnectedToInternet = true;
    bus().Invoke(serverReport);
    roster->reloads.Last().TrySetException(
        std::make_exception_ptr(std::runtime_error("no monster list")));

    ASSERT_TRUE(RunUntil([&] { return errors.size() == 2; }));
    Step(2);
    auto popover = OpenErrorPopover();
    ASSERT_TRUE(popover);
    EXPECT_NE(popover->_messageText->text().find("no monster list"), std::string::npos)
        << popover->_messageText->text();
    EXPECT_TRUE(popover->_tryAgainButton->gameObject()->activeInHierarchy())
        << "the popover offers the retry";

    ASSERT_TRUE(driver.Click("ErrorPopover:ErrorPopover/Panel/TryAgainButton").ok);
    ASSERT_EQ(roster->reloads.Calls(), 2) << "closing the popover retries the load";
    roster->reloads.Last().TrySetResult(true);
    Step(2);
    EXPECT_TRUE(HomeShown());
}

}  // namespace
}  // namespace gorvane
