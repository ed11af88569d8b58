/*
 * Checks four small shared widgets, each on objects created inside its own test: a text button
 * with sound, a button that opens an address, an aspect adjuster and a background image. The order
 * in which components are added and enabled matters, because the widgets pick up their neighbours
 * or the screen size at that time. Build delays enabling where two components must both exist
 * first, and Step runs a frame where a widget does its work on start.
 */
#include <gtest/gtest.h>

#include "Audio/AudioSystem.h"
#include "Platform/UI/Layout.h"
#include "UI/Widgets/SharedWidgets.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane {
namespace {

using engine::GameObject;

class SharedWidgetsTest : public gorvane::testing::WorldTest {
protected:
    // Adds components while "building", so editor fields are wired first.
    template <class F>
    void Build(F&& build) {
        engine().BeginBuild(engine().scenes().activeScene());
        build();
        engine().EndBuild();
    }
};

TEST_F(SharedWidgetsTest, ButtonWithTextSwitchesLooksAndRunsTheCallbackBeforeTheSound) {
    auto audio = GameObject::Create("Audio")->AddComponent<AudioSystem>();
    audio->_selectButtonClick = AudioData::Create("Select", 0.2f);
    auto object = GameObject::Create("Buy");
    auto image = object->AddComponent<ui::Image>();
    auto widget = object->AddComponent<ButtonWithText>();
    widget->_button = object->AddComponent<ui::Button>();
    widget->_text = GameObject::Create("Label", object.get())->AddComponent<ui::Label>();

    // Starts as true so that a callback that never runs fails the test as well. The callback sets
    // it to false when the click sound has no source yet, which is the order required here.
    bool soundAlreadyPlaying = true;
    widget->Setup([&] { soundAlreadyPlaying = audio->SourceOf("Select") != nullptr; },
                  UIAudioNames::SelectButtonClick);
    widget->UpdateText("BUY 10");
    EXPECT_EQ(widget->_text->text(), "BUY 10");
    ASSERT_TRUE(widget->_button->Press());
    EXPECT_FALSE(soundAlreadyPlaying);
    EXPECT_TRUE(audio->SourceOf("Select")->isPlaying());

    // Disabling has to both block presses and tint the image and the label; the colours alone
    // would not stop a click.
    widget->DisableButton();
    EXPECT_FALSE(widget->_button->Press());
    EXPECT_EQ(image->color(), GorvaneUtilities::DisabledButtonColor);
    EXPECT_EQ(widget->_text->color(), GorvaneUtilities::DisabledButtonColor);
    widget->EnableButton();
    EXPECT_EQ(image->color(), engine::Color::White());
    EXPECT_EQ(widget->_text->color(), engine::Color::White());

    // After this the button has no listeners left, so a later press cannot reach the callback,
    // which refers to locals of this test.
    widget->Dispose();
    EXPECT_EQ(widget->_button->onClick.ListenerCount(), 0u);
}

TEST_F(SharedWidgetsTest, SettingsButtonOpensItsAddressOnlyWhenItHasOne) {
    auto object = GameObject::Create("Survey");
    auto button = object->AddComponent<ui::Button>();
    auto settings = object->AddComponent<SettingsButton>();
    Step();
    button->Press();
    EXPECT_TRUE(engine().application().openedUrls.empty());
    // Set after the first press on purpose: the address is read when the button is pressed, so a
    // later change takes effect without a new setup.
    settings->url = "https://example.org/survey";
    button->Press();
    EXPECT_EQ(engine().application().openedUrls,
              std::vector<std::string>{"https://example.org/survey"});
}

TEST_F(SharedWidgetsTest, AspectAdjustUsesTheScreenShapeWhenEnabled) {
    engine().screen().SetResolution(1920, 1080, false);
    auto parent = GameObject::Create("Frame");
    // The frame is square, so an expected ratio of about 1.78 can come from the 1920 x 1080 screen
    // but not from the parent.
    parent->transform().SetSizeDelta({1000, 1000});
    auto object = GameObject::Create("Art", parent.get());
    std::shared_ptr<ui::AspectRatioFitter> fitter;
    Build([&] {
        fitter = object->AddComponent<ui::AspectRatioFitter>();
        object->AddComponent<AspectRationTScreenAdjust>();
    });
    EXPECT_EQ(fitter->aspectMode(), ui::AspectRatioFitter::AspectMode::FitInParent);
    EXPECT_FLOAT_EQ(fitter->aspectRatio(), 1920.0f / 1080.0f);

    engine().screen().SetResolution(1000, 1000, false);
    Step();
    EXPECT_FLOAT_EQ(fitter->aspectRatio(), 1920.0f / 1080.0f) << "not on later screen changes";
    // Switching the object off and on enables the adjuster again, and it now reads 1000 / 1000 =
    // 1.
    object->SetActive(false);
    object->SetActive(true);
    EXPECT_FLOAT_EQ(fitter->aspectRatio(), 1.0f) << "recomputed at each enabling";
}

TEST_F(SharedWidgetsTest, BackgroundImageFollowsItsSpritesShape) {
    struct Case {
        int spriteWidth, spriteHeight;
        engine::Vector2 sizeDelta;
    };
    // The object starts at 1000 x 1000. A 2:1 sprite gives 1000 / 2 = 500 in x, and a 1:2 sprite
    // gives 500 in y. The square one is handled like the tall one and keeps 1000 in y; the other
    // component is 0 each time.
    for (const Case& c :
         {Case{200, 100, {500, 0}}, Case{100, 200, {0, 500}}, Case{100, 100, {0, 1000}}}) {
        auto object = GameObject::Create("Background");
        object->transform().SetSizeDelta({1000, 1000});
        // A position other than zero, so the final check proves that the widget moved the object
        // to the origin.
        object->transform().localPosition = {3, 4, 5};
        auto texture = std::make_shared<engine::Texture2D>(c.spriteWidth, c.spriteHeight);
        auto image = object->AddComponent<ui::Image>();
        // The sprite is set before BackgroundImage is added, because the widget needs its shape.
        // The casts are required, since braces do not allow narrowing from int to float.
        image->SetSprite(std::make_shared<engine::Sprite>(
            "art", texture, engine::Rect{0, 0, float(c.spriteWidth), float(c.spriteHeight)}));
        object->AddComponent<BackgroundImage>();
        Step();
        EXPECT_EQ(object->transform().sizeDelta(), c.sizeDelta)
            << c.spriteWidth << "x" << c.spriteHeight;
        EXPECT_EQ(object->transform().localPosition, engine::Vector3::Zero());
    }
}

}  // namespace
}  // namespace gorvane
