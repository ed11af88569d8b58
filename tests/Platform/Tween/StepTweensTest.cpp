// Slider tweens with and without the value-changed notice, and the awaitable scale pulse.
#include <gtest/gtest.h>

#include "Platform/Tween/StepTweens.h"
#include "Platform/Tween/Tweens.h"
#include "Platform/UI/Slider.h"
#include "tests/Support/TestSubscriptions.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane::tween {
namespace {

using engine::GameObject;

class StepTweensTest : public testing::WorldTest {};

TEST_F(StepTweensTest, ASliderMovesWithOrWithoutItsNotice) {
    // Both rounds expect the same movement; only what the listener hears may differ.
    for (const bool notify : {true, false}) {
        auto slider = GameObject::Create("Bar")->AddComponent<ui::Slider>();
        slider->SetMaxValue(10);
        std::vector<float> heard;
        gorvane::testing::KeepForTest(
            slider->onValueChanged.AddListener([&heard](float v) { heard.push_back(v); }));
        SliderValue(*slider, 8, 0.5f, notify);
        // Half of the 0.5 s has passed. No ease is set here, so only the range is checked and not
        // an exact value.
        StepSeconds(0.25);
        EXPECT_GT(slider->value(), 0.0f);
        EXPECT_LT(slider->value(), 8.0f);
        // Now 0.55 s in all, past the end, where the value has to be exactly 8.
        StepSeconds(0.3);
        EXPECT_EQ(slider->value(), 8.0f);
        EXPECT_EQ(heard.empty(), !notify);
        if (notify)
            EXPECT_EQ(heard.back(), 8.0f);
        // The slider is the target: its end ends the tween.
        SliderValue(*slider, 0, 1, notify);
        // The one-second tween back to 0 is still running, so only the loss of its target can
        // bring the active count to zero.
        GameObject::Destroy(slider->gameObjectPtr());
        StepSeconds(0.1);
        EXPECT_EQ(ActiveCount(), 0u);
    }
}

TEST_F(StepTweensTest, APulseGoesOutAndBackAndIsCanceledWithItsObject) {
    auto icon = GameObject::Create("Icon");
    tasks::Task<void> pulse = PulseScale(*icon, 1.5f, 1.0f, 1.0f, 0.5f);
    StepSeconds(1.0);
    // The way out takes one second, so the scale is near its peak while the task is still open.
    EXPECT_NEAR(icon->transform().localScale.x, 1.5f, 0.05f);
    EXPECT_FALSE(pulse.IsCompleted());
    // Slightly more than the 0.5 s way back. The scale then has to be exactly one, with no
    // remainder from the easing.
    StepSeconds(0.55);
    ASSERT_TRUE(pulse.IsCompleted());
    EXPECT_FALSE(pulse.IsFaulted());
    EXPECT_EQ(icon->transform().localScale, engine::Vector3::One());

    tasks::Task<void> cut = PulseScale(*icon, 2, 1, 1, 1);
    StepSeconds(0.5);
    // Halfway out, the object is destroyed and the test's own reference dropped. The task has to
    // end as canceled, so that whoever awaits it is not left waiting.
    GameObject::Destroy(icon);
    icon.reset();
    StepSeconds(0.1);
    EXPECT_TRUE(cut.IsCanceled());
}

}  // namespace
}  // namespace gorvane::tween
