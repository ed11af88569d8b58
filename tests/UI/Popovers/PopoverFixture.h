#pragma once
// A first scene with the screen manager, the audio service and the popover
// service wired to the popover descriptors of the data folder, a "Home"
// screen to lay popovers over, and a headless driver to click with.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Audio/AudioSystem.h"
#include "Platform/UI/HeadlessDriver.h"
#include "UI/Core/UISystem.h"
#include "UI/Popovers/MessagePopovers.h"
#include "UI/Popovers/PopoverScenes.h"
#include "UI/Popovers/PopoverSystem.h"
#include "app/ScreenDataFiles.h"
#include "tests/Support/ScreenTestKit.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane::testing {

// The item popovers' stand-ins.
class ItemScreen : public TestScreen {};

class PopoverTest : public WorldTest {
protected:
    PopoverTest() : driver([this](float dt) { world().Frame(dt); }) {
        RegisterPopoverScenes(engine().scenes());
        RegisterScreenScene("Home");
        RegisterScreenScene<ItemScreen>("ItemPopover");
        RegisterScreenScene<ItemScreen>("SelectItemPopover");
        auto first = engine::GameObject::Create("Systems");
        engine().BeginBuild(engine().scenes().activeScene());
        ui = first->AddComponent<UISystem>();
        audio = engine::GameObject::Create("Audio")->AddComponent<AudioSystem>();
        audio->_commonButtonClick = AudioData::Create("CommonButtonClick", 0.2f);
        audio->_confirmButtonClick = AudioData::Create("ConfirmButtonClick", 0.2f);
        popovers = engine::GameObject::Create("Popovers")->AddComponent<PopoverSystem>();
        popovers->_errorPopoverScreenData = app::LoadScreenData("ErrorPopover");
        popovers->_confirmPopoverScreenData = app::LoadScreenData("ConfirmationPopover");
        popovers->_simplePopoverScreenData = app::LoadScreenData("SimplePopover");
        popovers->_cornerPopoverScreenData = app::LoadScreenData("CornerPopover");
        popovers->_itemPopoverScreenData = MakeScreenData("ItemPopover");
        popovers->_itemSelectPopoverScreenData = MakeScreenData("SelectItemPopover");
        engine().EndBuild();
        home = std::dynamic_pointer_cast<TestScreen>(
            Await(ui->OpenScreenAsync(MakeScreenData("Home"), false, LoadingType::Default, false)));
    }

    // Every open popover screen of type S, oldest first.
    template <class S>
    std::vector<std::shared_ptr<S>> Open() const {
        std::vector<std::shared_ptr<S>> found;
        for (const auto& scene : engine::CurrentEngine().scenes().loadedScenes())
            for (const auto& root : scene->GetRootGameObjects())
                if (auto screen = root->GetComponent<S>(); screen && !screen->IsDestroyed())
                    found.push_back(screen);
        return found;
    }
    template <class S>
    std::shared_ptr<S> Only() const {
        auto found = Open<S>();
        EXPECT_EQ(found.size(), 1u);
        return found.empty() ? nullptr : found.front();
    }
    // Frames until the screen manager's active screen is an S.
    template <class S>
    std::shared_ptr<S> WaitFor(int maxFrames = 30) {
        EXPECT_TRUE(
            RunUntil([&] { return std::dynamic_pointer_cast<S>(ui->ActiveScreen()) != nullptr; },
                     maxFrames));
        return std::dynamic_pointer_cast<S>(ui->ActiveScreen());
    }
    static std::string Text(const std::shared_ptr<ui::Label>& label) {
        return label ? label->text() : "<none>";
    }
    // Clicks through the headless front end; the result line on failure.
    ::testing::AssertionResult Click(const std::string& path) {
        ui::HeadlessResult result = driver.Click(path);
        if (result.ok)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << result.output;
    }

    ui::HeadlessDriver driver;
    std::shared_ptr<UISystem> ui;
    std::shared_ptr<AudioSystem> audio;
    std::shared_ptr<PopoverSystem> popovers;
    std::shared_ptr<TestScreen> home;
};

}  // namespace gorvane::testing
