/*
 * Exercises the tutorial panel, which lists topics as buttons and pages through the pictures of
 * the chosen one. The fixture fills the image data, builds the panel inside an owner's layout,
 * then calls Setup, which creates the topic buttons, and Open, which shows the panel. Taps go
 * through the headless driver by path or straight to a button, and results are read from the
 * picture's name and the highlight images. The topic and picture indexes live in the panel and
 * survive closing it.
 */
#include <gtest/gtest.h>

#include "Platform/UI/HeadlessDriver.h"
#include "UI/Tutorial/TutorialScreen.h"
#include "tests/Support/ScreenTestKit.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane {
namespace {

// The texture is null because the tests identify pictures by sprite name and draw nothing.
std::shared_ptr<engine::Sprite> MakePicture(const std::string& name) {
    return std::make_shared<engine::Sprite>(name, nullptr, engine::Rect{0, 0, 64, 64});
}

class TutorialScreenTest : public testing::WorldTest {
protected:
    TutorialScreenTest() {
        images->_screenName = "EditDnaScreen";
        // The topics have three, one and two pictures, so the tests can cover both ends of a
        // topic, a topic with nowhere to page and a last topic.
        images->_screenSprites = {
            {"Attributes", {MakePicture("a1"), MakePicture("a2"), MakePicture("a3")}},
            {"Points", {MakePicture("p1")}},
            {"Effects", {MakePicture("e1"), MakePicture("e2")}},
        };
        // The owning screen's layout, with the panel inside it.
        auto owner = engine::GameObject::Create("Owner");
        testing::AddScreen(*owner);
        panel = BuildTutorialPanel(*owner, images);
        // Setup has to come before use: a panel opened without it has no topic buttons and ignores
        // Next, as a test below shows.
        panel->Setup();
        panel->Open();
    }

    // Returns "none" for an empty image, so a missing picture fails a comparison instead of
    // crashing the test.
    std::string Picture() const {
        const auto& sprite = panel->_tutorialRefImage->sprite();
        return sprite ? sprite->name() : "none";
    }
    // One flag per topic button in button order, so {false, false, true} means the third topic is
    // highlighted.
    std::vector<bool> Highlights() const {
        std::vector<bool> shown;
        for (const auto& button : panel->Buttons())
            shown.push_back(button->_selectedImage->gameObject()->activeSelf());
        return shown;
    }
    void Click(const std::string& path) {
        const auto result = driver.Click("Owner/TutorialScreen/" + path);
        ASSERT_TRUE(result.ok) << result.output;
    }

    std::shared_ptr<TutorialScreenImagesSO> images = std::make_shared<TutorialScreenImagesSO>();
    std::shared_ptr<TutorialScreen> panel;
    ui::HeadlessDriver driver{[this](float delta) { Step(1, delta); }};
};

TEST_F(TutorialScreenTest, OneTopicButtonPerTopicInOrderAndTheFirstPictureShown) {
    ASSERT_EQ(panel->Buttons().size(), 3u);
    const char* names[] = {"Attributes", "Points", "Effects"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(panel->Buttons()[i]->ButtonIndex(), i);
        EXPECT_EQ(panel->Buttons()[i]->_buttonName->text(), names[i]);
        EXPECT_EQ(panel->Buttons()[i]->gameObject()->parent(), panel->_topicArea.get());
    }
    EXPECT_EQ(Picture(), "a1");
    EXPECT_EQ(Highlights(), (std::vector<bool>{true, false, false}));
}

TEST_F(TutorialScreenTest, PagingStopsAtBothEndsOfATopic) {
    Click("PreviousButton");
    EXPECT_EQ(Picture(), "a1");
    Click("NextButton");
    Click("NextButton");
    EXPECT_EQ(Picture(), "a3");
    Click("NextButton");  // no wrap to the next topic
    EXPECT_EQ(Picture(), "a3");
    EXPECT_EQ(panel->_currentIndexTopics, 0);
    // Going back from a3 gives a2, which shows that the extra Next did not push the index past the
    // end. Had it counted on to 3, this click would land on a3 again.
    Click("PreviousButton");
    EXPECT_EQ(Picture(), "a2");
}

TEST_F(TutorialScreenTest, ATopicClickShowsItsFirstPictureAndHighlightsOnlyIt) {
    Click("NextButton");
    Click("Topics/TutorialButton");  // the first of the instantiated buttons
    // The path above reaches the first button, so the other topics are pressed through the panel's
    // list.
    panel->Buttons()[2]->Button()->Press();
    EXPECT_EQ(Picture(), "e1");
    EXPECT_EQ(Highlights(), (std::vector<bool>{false, false, true}));
    EXPECT_TRUE(panel->gameObject()->activeSelf());
    panel->Buttons()[1]->Button()->Press();
    // Points has a single picture, so Next has nowhere to go and p1 stays.
    Click("NextButton");
    EXPECT_EQ(Picture(), "p1");
    EXPECT_EQ(Highlights(), (std::vector<bool>{false, true, false}));
}

TEST_F(TutorialScreenTest, CloseHidesThePanelAndReopeningShowsWhereItWas) {
    panel->Buttons()[2]->Button()->Press();
    Click("NextButton");
    Click("CloseButton");
    EXPECT_FALSE(panel->gameObject()->activeSelf());
    // A hidden panel cannot be reached by the driver, so the click is refused and the picture
    // index stays as it was.
    EXPECT_FALSE(driver.Click("Owner/TutorialScreen/NextButton").ok);
    // Open does not go back to the first topic: e2, the second picture of the third topic, is
    // still shown.
    panel->Open();
    EXPECT_EQ(Picture(), "e2");
    EXPECT_EQ(Highlights(), (std::vector<bool>{false, false, true}));
}

TEST_F(TutorialScreenTest, APanelWithoutSetupHasNoButtonsAndDestroyingOneRemovesItsTopics) {
    auto other = BuildTutorialPanel(*panel->gameObject()->parent(), images);
    other->Open();
    EXPECT_TRUE(other->Buttons().empty());
    other->_nextScreenButton->Press();
    EXPECT_EQ(other->_currentIndexImages, 0);

    // These shared pointers keep the topic area and one button in memory past the panel's
    // destruction, so their state can be inspected afterwards.
    auto topics = panel->_topicArea;
    auto first = panel->Buttons()[0];
    engine::GameObject::Destroy(panel->gameObject());
    EXPECT_TRUE(topics->children().empty());
    EXPECT_TRUE(first->IsDestroyed());
    EXPECT_EQ(first->ClickButton.Count(), 0u);
}

TEST_F(TutorialScreenTest, ATopicWithoutPicturesShowsNone) {
    // Added before the new panel is set up. It is the fourth topic, which is why index 3 is used
    // below.
    images->_screenSprites.push_back({"Empty", {}});
    auto owner = engine::GameObject::Create("Other");
    auto empty = BuildTutorialPanel(*owner, images);
    empty->Setup();
    empty->CheckButtonClicked(3);
    // With an empty picture list there is no last index to stop at, so both the image and the
    // index must stay as they are.
    empty->NextText();
    EXPECT_EQ(empty->_tutorialRefImage->sprite(), nullptr);
    EXPECT_EQ(empty->_currentIndexImages, 0);
}

}  // namespace
}  // namespace gorvane
