/*
 * Drives tweens on the fixture's stepped clock and checks values at chosen times, so the results
 * do not depend on real time. The first tests cover the pure maths of eases and curves without a
 * world. The rest start tweens on UI groups, objects or local variables, step frames and look at
 * the value, the state, the callbacks and the Completion task. They also cover what ends a tween
 * early: a kill, a destroyed target, or the teardown of the world.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Platform/Tasks/Awaitables.h"
#include "Platform/Tween/Tweens.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/ScrollRect.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane::tween {
namespace {

using engine::GameObject;
using gorvane::testing::WorldTest;

class TweenTest : public WorldTest {
protected:
    // Members are initialised in the order they are declared and after the base fixture, so object
    // has to stay above group, which uses it.
    std::shared_ptr<GameObject> object = GameObject::Create("Overlay");
    std::shared_ptr<ui::CanvasGroup> group = object->AddComponent<ui::CanvasGroup>();
};

TEST(Ease, EveryEaseRunsFromZeroToOneWithTheKnownShapes) {
    // Walks the enum by number, so it relies on the eases having consecutive values from Linear to
    // InOutBounce. One added after the last would not be covered.
    for (int e = static_cast<int>(Ease::Linear); e <= static_cast<int>(Ease::InOutBounce); ++e) {
        const auto ease = static_cast<Ease>(e);
        EXPECT_NEAR(Evaluate(ease, 0), 0, 1e-5) << e;
        EXPECT_NEAR(Evaluate(ease, 1), 1, 1e-5) << e;
        EXPECT_EQ(EaseFunctionOf(ease)(0.3f), Evaluate(ease, 0.3f)) << e;
    }
    struct Case {
        Ease ease;
        float t;
        float value;
    };
    // The values follow from the formulas: InQuad is 0.5 squared, 0.25; InOutQuad at 0.25 is twice
    // 0.0625, 0.125; OutQuint at 0.5 is 1 minus 0.03125, 0.96875. OutBounce first touches 1 at
    // 1/2.75.
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3f},     {Ease::InQuad, 0.5f, 0.25f},   {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f}, {Ease::InCubic, 0.5f, 0.125f}, {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutSine, 0.5f, 0.5f},  {Ease::OutBounce, 1 / 2.75f, 1}, {Ease::OutQuint, 0.5f, 0.96875f},
    };
    for (const auto& c : cases) EXPECT_NEAR(Evaluate(c.ease, c.t), c.value, 1e-4) << static_cast<int>(c.ease);
    EXPECT_GT(Evaluate(Ease::OutBack, 0.7f), 1);     // overshoots
    EXPECT_LT(Evaluate(Ease::InBack, 0.2f), 0);      // pulls back first
    EXPECT_GT(Evaluate(Ease::OutElastic, 0.1f), 1);  // springs past the end
}

TEST(AnimationCurve, EvaluatesHermiteKeysAndHoldsOutside) {
    const auto smooth = AnimationCurve::EaseInOut(0, 0, 1, 1);
    // With flat tangents the curve is 3t² - 2t³: at 0.25 that is 0.1875 - 0.03125 = 0.15625.
    EXPECT_NEAR(smooth.Evaluate(0.25f), 0.15625f, 1e-5);
    EXPECT_NEAR(smooth.Evaluate(0.5f), 0.5f, 1e-5);
    EXPECT_EQ(smooth.Evaluate(-1), 0);
    EXPECT_EQ(smooth.Evaluate(2), 1);
    // The line runs from value 2 at time 0 to value 6 at time 2, so a quarter of the way gives 2 +
    // 1 = 3.
    EXPECT_NEAR(AnimationCurve::Linear(0, 2, 2, 6).Evaluate(0.5f), 3, 1e-5);
    EXPECT_EQ(AnimationCurve().Evaluate(0.5f), 0);
}

// The loading overlay's fades: 0.25 s in; out over 0.5 s after 0.5 s.
TEST_F(TweenTest, FadeTimingWithDelayOnTheVirtualClock) {
    group->SetAlpha(0);
    int completed = 0;
    auto in = Fade(*group, 1, 0.25f)->SetEase(Ease::Linear)->OnComplete([&] { ++completed; });
    // One frame short of the 0.25 s, so the fade must not have ended early.
    Step(14);
    EXPECT_LT(group->alpha(), 1);
    EXPECT_FALSE(in->IsComplete());
    Step(1);  // 15 frames of 1/60 s
    EXPECT_EQ(group->alpha(), 1);
    EXPECT_TRUE(in->IsComplete());
    EXPECT_EQ(completed, 1);

    auto out = Fade(*group, 0, 0.5f)->SetDelay(0.5f)->SetEase(Ease::Linear);
    auto done = out->Completion();
    struct Sample {
        float alpha;
        bool complete;
    };
    // The first two samples lie within the 0.5 s delay and alpha rests at 1. The third is halfway
    // through the fade and the fourth at its end, 1.0 s after the start.
    const Sample samples[] = {{1, false}, {1, false}, {0.5f, false}, {0, true}};  // every 0.25 s
    for (const auto& s : samples) {
        Step(1, 0.25f);
        EXPECT_NEAR(group->alpha(), s.alpha, 1e-5);
        EXPECT_EQ(done.IsCompleted(), s.complete);
    }
    EXPECT_FALSE(done.IsCanceled());
    EXPECT_EQ(ActiveCount(), 0u);
}

tasks::Task<void> FadeThenMark(std::shared_ptr<ui::CanvasGroup> group, bool* reached) {
    // The coroutine frame holds the shared pointer, which keeps the group alive during the wait;
    // the tween itself is given only a reference.
    co_await Fade(*group, 0, 0.5f)->SetDelay(0.5f)->Completion();
    *reached = true;
}

TEST_F(TweenTest, AwaitingTheCompletionResumesAfterDelayAndDuration) {
    bool reached = false;
    auto task = FadeThenMark(group, &reached);
    // Delay and duration add up to 1 s, or 60 frames, so the wait has to last through frame 59 and
    // end with the next.
    Step(59);
    EXPECT_FALSE(reached);
    Step(1);
    EXPECT_TRUE(reached);
    EXPECT_TRUE(task.IsCompleted());
}

TEST_F(TweenTest, LoopsRestartYoyoAndForEver) {
    float value = 0;
    struct Case {
        int loops;
        LoopType type;
        std::vector<std::pair<double, float>> samples;  // time -> value
        bool completeAtEnd;
    };
    // Each lap takes 1 s from 0 to 10. Yoyo runs every second lap backwards, so two laps end at 0.
    // Restart jumps back to 0: 1.25 s is a quarter into lap two, 2.5, but the last lap stays at
    // 10. With -1 the tween never completes; after ten laps it is at 0 again and rising.
    const Case cases[] = {
        {2, LoopType::Yoyo, {{0.5, 5}, {1.0, 10}, {1.5, 5}, {2.0, 0}}, true},
        {3, LoopType::Restart, {{0.5, 5}, {1.25, 2.5f}, {2.75, 7.5f}, {3.0, 10}}, true},
        {-1, LoopType::Yoyo, {{0.5, 5}, {1.5, 5}, {10.0, 0}, {10.25, 2.5f}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.loops);
        value = 0;
        auto t = To([&] { return value; }, [&](float v) { value = v; }, 10.0f, 1)
                     ->SetEase(Ease::Linear)
                     ->SetLoops(c.loops, c.type);
        double now = 0;
        for (const auto& [time, expected] : c.samples) {
            // Only the time since the last sample is stepped. The sample times are multiples of
            // 0.125, which binary holds exactly, so no drift builds up.
            StepSeconds(time - now, 0.125f);
            now = time;
            EXPECT_NEAR(value, expected, 1e-4) << "at " << time;
        }
        EXPECT_EQ(t->IsComplete(), c.completeAtEnd);
        // The endless tween would otherwise go on writing to value.
        t->Kill();
        Step();
    }
}

TEST_F(TweenTest, CompleteKillPauseAndPlay) {
    float value = 0;
    auto make = [&] {
        value = 0;
        return To([&] { return value; }, [&](float v) { value = v; }, 4.0f, 1)->SetEase(Ease::Linear);
    };
    auto paused = make();
    Step(1, 0.25f);
    paused->Pause();
    // A full second passes, enough to finish the tween if the pause did not hold it at 1. After
    // Play it goes on from there to 2, without making up the lost time.
    Step(4, 0.25f);
    EXPECT_NEAR(value, 1, 1e-5);
    paused->Play();
    Step(1, 0.25f);
    EXPECT_NEAR(value, 2, 1e-5);

    int completed = 0;
    paused->OnComplete([&] { ++completed; });
    auto done = paused->Completion();
    // Works at once, with no step: the value jumps to its end, the callback runs and the task
    // completes.
    paused->Complete();
    EXPECT_EQ(value, 4);
    EXPECT_EQ(completed, 1);
    EXPECT_TRUE(done.IsCompleted() && !done.IsCanceled());
    paused->Complete();  // twice: nothing more
    EXPECT_EQ(completed, 1);

    auto killed = make();
    auto killedDone = killed->Completion();
    killed->OnComplete([&] { ++completed; });
    Step(1, 0.25f);
    killed->Kill();
    Step(4, 0.25f);
    // A kill leaves the value where it was and skips the completion callback, so the count stays
    // at 1 from the tween before.
    EXPECT_NEAR(value, 1, 1e-5);
    EXPECT_EQ(completed, 1);
    EXPECT_TRUE(killedDone.IsCanceled());
    // Asked for after the kill, the task is canceled already, so a late await does not hang.
    EXPECT_TRUE(killed->Completion().IsCanceled());
}

TEST_F(TweenTest, DestroyingTheTargetKillsItsTweensWithoutTouchingIt) {
    auto image = object->AddComponent<ui::Image>();
    int completed = 0;
    // The three tweens hang on one object in different ways: through two of its components and
    // directly on the object.
    auto fade = Fade(*group, 0, 1)->SetEase(Ease::Linear)->OnComplete([&] { ++completed; });
    auto fill = FillAmount(*image, 0, 1)->SetEase(Ease::Linear);
    auto scale = Scale(*object, 2, 1);
    auto done = fade->Completion();
    Step(1, 0.25f);
    EXPECT_NEAR(group->alpha(), 0.75f, 1e-5);

    GameObject::Destroy(object);
    // Enough time for the fades to finish. The test's own pointers keep the components readable,
    // so any write after the destruction would show as a value other than 0.75.
    Step(4, 0.25f);
    EXPECT_NEAR(group->alpha(), 0.75f, 1e-5);
    EXPECT_NEAR(image->fillAmount(), 0.75f, 1e-5);
    EXPECT_FALSE(fade->IsActive());
    EXPECT_FALSE(scale->IsActive());
    EXPECT_TRUE(done.IsCanceled());
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(ActiveCount(), 0u);
    fill->Complete();  // on a dead target: nothing happens
    EXPECT_NEAR(image->fillAmount(), 0.75f, 1e-5);
}

TEST_F(TweenTest, ATweenSurvivesReparentingAndKillsByTarget) {
    auto other = GameObject::Create("Other");
    auto otherGroup = other->AddComponent<ui::CanvasGroup>();
    auto move = LocalMove(*object, {10, 0, 0}, 1)->SetEase(Ease::Linear);
    Step(1, 0.5f);
    // The parent changes halfway; the move works in local space and still has to end at a local x
    // of 10.
    object->SetParent(other.get());
    Step(1, 0.5f);
    EXPECT_TRUE(move->IsComplete());
    EXPECT_EQ(object->transform().localPosition.x, 10);

    Fade(*group, 0, 1);
    Fade(*group, 0.5f, 2);
    Fade(*otherGroup, 0, 1);
    EXPECT_TRUE(IsTweening(*group));
    // Returns how many tweens it ended: both on this group, and not the one on the other group.
    EXPECT_EQ(Kill(*group), 2);
    EXPECT_FALSE(IsTweening(*group));
    EXPECT_TRUE(IsTweening(*otherGroup));
    // Puts the tween at its end value without a step.
    EXPECT_EQ(Complete(*otherGroup), 1);
    EXPECT_EQ(otherGroup->alpha(), 0);
}

TEST_F(TweenTest, UnscaledTweensIgnoreTheTimeScale) {
    engine().SetTimeScale(0);
    float scaled = 0, unscaled = 0;
    // Both tweens would finish in these 30 frames. With the time scale at 0 the first gets no time
    // at all, while SetUpdate(true) makes the second run on unscaled time.
    To([&] { return scaled; }, [&](float v) { scaled = v; }, 1.0f, 0.5f);
    To([&] { return unscaled; }, [&](float v) { unscaled = v; }, 1.0f, 0.5f)->SetUpdate(true);
    Step(30);
    EXPECT_EQ(scaled, 0);
    EXPECT_EQ(unscaled, 1);
}

TEST_F(TweenTest, PunchAndShakeSwingAwayAndComeBackToTheStart) {
    object->transform().localScale = {1, 1, 1};
    // The start is away from the origin, so coming back to it differs from being reset to zero.
    object->transform().localPosition = {5, 5, 0};
    auto punch = PunchScale(*object, {0.5f, 0.5f, 0.5f}, 1, 10, 1);
    auto shake = ShakePosition(*object, 1, 2.0f, 10, 90, false, true);
    float maxScale = 1, maxOffset = 0;
    // Stops one frame before the end of the one-second tweens. The maxima are gathered over all
    // these frames because a single frame may catch the swing near its start point.
    for (int i = 0; i < 59; ++i) {
        Step();
        maxScale = std::max(maxScale, object->transform().localScale.x);
        const auto p = object->transform().localPosition;
        maxOffset = std::max(maxOffset, engine::Vector2{p.x - 5, p.y - 5}.Length());
    }
    EXPECT_GT(maxScale, 1.1f);
    // The punch adds at most 0.5 to a scale of 1. The shake may reach 2 on each axis, so its
    // offset is at most the diagonal, about 2.83.
    EXPECT_LE(maxScale, 1.5f + 1e-4f);
    EXPECT_GT(maxOffset, 0.5f);
    EXPECT_LE(maxOffset, 2 * std::sqrt(2.0f) + 1e-4f);
    Step();
    EXPECT_TRUE(punch->IsComplete() && shake->IsComplete());
    EXPECT_NEAR(object->transform().localScale.x, 1, 1e-5);
    EXPECT_NEAR(object->transform().localPosition.x, 5, 1e-5);
    EXPECT_NEAR(object->transform().localPosition.y, 5, 1e-5);
}

TEST_F(TweenTest, RotateTakesTheShortWayOrKeepsFullTurns) {
    object->transform().localEulerAngles = {0, 0, 350};
    // The short way from 350 to 10 is 20 degrees forward, so halfway is 360. The angle is not
    // wrapped to 0 along the way, and the long way back would pass 180.
    Rotate(*object, {0, 0, 10}, 1, RotateMode::Fast)->SetEase(Ease::Linear);
    StepSeconds(0.5, 0.25f);
    EXPECT_NEAR(object->transform().localEulerAngles.z, 360, 1e-3);

    auto other = GameObject::Create("Wheel");
    // This mode keeps both full turns, so halfway is -360; the short way would not move at all.
    Rotate(*other, {0, 0, -720}, 1, RotateMode::FastBeyond360)->SetEase(Ease::Linear);
    StepSeconds(0.5, 0.25f);
    EXPECT_NEAR(other->transform().localEulerAngles.z, -360, 1e-3);
}

TEST_F(TweenTest, CallbacksMayStartAndKillTweensWhileTheManagerTicks) {
    float a = 0, b = 0;
    TweenPtr second;
    To([&] { return a; }, [&](float v) { a = v; }, 1.0f, 0.25f)->OnComplete([&] {
        // Runs inside the manager's own tick and kills even the tween whose callback this is. The
        // tween started right after it must neither be swept away nor upset the tick.
        KillAll();
        second = To([&] { return b; }, [&](float v) { b = v; }, 1.0f, 0.25f);
    });
    Step(15);
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->IsActive());  // made after the kill-all ran
    Step(15);
    EXPECT_EQ(b, 1);
}

TEST_F(TweenTest, ScrollAndValueTweens) {
    auto scrollObject = GameObject::Create("Scroll");
    auto scroll = scrollObject->AddComponent<ui::ScrollRect>();
    VerticalNormalizedPosition(*scroll, 0, 0.5f);
    std::vector<float> seen;
    Value(10, 20, 0.5f, [&](float v) { seen.push_back(v); })->SetEase(Ease::Linear);
    StepSeconds(0.5, 0.25f);
    EXPECT_EQ(scroll->verticalNormalizedPosition(), 0);
    // Two steps give exactly two calls, 15 and 20, so the start value 10 is not reported.
    EXPECT_EQ(seen, (std::vector<float>{15, 20}));
}

TEST_F(TweenTest, TearingTheWorldDownWithRunningTweensIsSafe) {
    bool reached = false;
    auto task = FadeThenMark(group, &reached);
    // Two tweens hold the same group at teardown: one still in its delay with a coroutine waiting
    // on it, and one that would never end by itself. The waiting coroutine must not run on, or it
    // would set reached.
    Fade(*group, 1, 5)->SetLoops(-1, LoopType::Yoyo);
    Step(3);
    TeardownWorld();
    EXPECT_FALSE(reached);
}

}  // namespace
}  // namespace gorvane::tween
