/*
 * Drives a simulated pointer over objects on the fixture's canvas and compares the exact order of
 * the events their handlers hear. Recorder and ClickOnly append to one trace held by the fixture,
 * so events on several objects land in a single sequence. A test either sends a whole click or
 * goes through press, move and release, where the distance from the press point decides between
 * click and drag. The scroll and hand-off tests follow a drag from a child to the handler above
 * it, and the last ones use unreachable, throwing and destroyed targets.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/UI/PointerEvents.h"
#include "Platform/UI/ScrollRect.h"
#include "Platform/UI/Selectable.h"
#include "tests/Platform/UI/UiFixture.h"
#include "tests/Support/TestSubscriptions.h"

namespace gorvane::ui {
namespace {

using testing::UiTest;
using Trace = std::vector<std::string>;

// Records every pointer event it hears as "<object>:<event>".
class Recorder : public engine::Component,
                 public IPointerEnterHandler,
                 public IPointerExitHandler,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler,
                 public IDropHandler {
public:
    explicit Recorder(Trace* trace) : _trace(trace) {}
    void OnPointerEnter(PointerEventData&) override { Add("enter"); }
    void OnPointerExit(PointerEventData&) override { Add("exit"); }
    void OnPointerDown(PointerEventData&) override { Add("down"); }
    void OnPointerUp(PointerEventData&) override { Add("up"); }
    void OnPointerClick(PointerEventData&) override { Add("click"); }
    void OnBeginDrag(PointerEventData&) override { Add("begin"); }
    void OnDrag(PointerEventData&) override { Add("drag"); }
    void OnEndDrag(PointerEventData&) override { Add("end"); }
    void OnDrop(PointerEventData&) override { Add("drop"); }

private:
    // Reads the object's name when the event arrives, so entries from several Recorders stay apart
    // in the shared trace.
    void Add(const char* what) { _trace->push_back(gameObject()->name() + ":" + what); }
    // Not owned: the vector must stay alive as long as events can reach this component.
    Trace* _trace;
};

// Hears only clicks (a button-like child of a scroll view).
class ClickOnly : public engine::Component, public IPointerClickHandler {
public:
    explicit ClickOnly(Trace* trace) : _trace(trace) {}
    void OnPointerClick(PointerEventData&) override { _trace->push_back("item:click"); }

private:
    Trace* _trace;
};

class PointerTest : public UiTest {
protected:
    // Keeps the press between calls, so the press, moves and release of one gesture must go
    // through the same instance.
    PointerInput pointer;
    Trace trace;
};

TEST_F(PointerTest, ClickSendsEnterDownUpClick) {
    auto a = Make("A");
    a->AddComponent<Recorder>(&trace);
    pointer.Click(a.get());
    EXPECT_EQ(trace, (Trace{"A:enter", "A:down", "A:up", "A:click"}));
}

TEST_F(PointerTest, DragEndsWithUpThenDropThenEndDrag) {
    auto a = Make("A");
    auto b = Make("B");
    a->AddComponent<Recorder>(&trace);
    b->AddComponent<Recorder>(&trace);
    pointer.Press(a.get(), {0, 0});
    pointer.Move(a.get(), {5, 0});  // under the threshold: no drag yet
    // This move first sends exit and enter, then, now past the threshold, begins the drag on A,
    // the pressed object, with its first drag event. The next move adds the second drag.
    pointer.Move(b.get(), {50, 0});
    pointer.Move(b.get(), {60, 0});
    // Released over B, yet only the drop goes there: up and end stay with A, where the press
    // began.
    pointer.Release(b.get(), {60, 0});
    // No click: the drag took the press.
    EXPECT_EQ(trace, (Trace{"A:enter", "A:down", "A:exit", "B:enter", "A:begin", "A:drag", "A:drag",
                            "A:up", "B:drop", "A:end"}));
}

TEST_F(PointerTest, MovingLessThanTheThresholdStillClicks) {
    auto a = Make("A");
    a->AddComponent<Recorder>(&trace);
    pointer.Press(a.get(), {0, 0});
    pointer.Move(a.get(), {pointer.dragThreshold - 1, 0});
    pointer.Release(a.get(), {pointer.dragThreshold - 1, 0});
    EXPECT_EQ(trace, (Trace{"A:enter", "A:down", "A:up", "A:click"}));
}

TEST_F(PointerTest, AChildThatOnlyClicksHandsItsDragToTheScrollViewAbove) {
    auto scrollObject = Make("Scroll");
    scrollObject->transform().SetSizeDelta({100, 100});
    auto scroll = scrollObject->AddComponent<ScrollRect>();
    auto content = Make("Content", scrollObject.get());
    // Content of 300 in a view of 100 leaves a scroll range of 200.
    content->transform().SetSizeDelta({100, 300});
    scroll->SetContent(content);
    auto item = Make("Item", content.get());
    item->AddComponent<ClickOnly>(&trace);

    pointer.Press(item.get(), {0, 0});
    pointer.Move(item.get(), {0, 20});
    pointer.Move(item.get(), {0, 120});  // content up by 120 of 200
    pointer.Release(item.get(), {0, 120});
    EXPECT_TRUE(trace.empty());  // no click after a drag
    // The position counts down from 1 as the content moves up: 1 - 120 / 200 = 0.4.
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.4f, 1e-4f);
    EXPECT_FALSE(scroll->isDragging());
    // The content has moved the full 120 from the press point, so no distance is lost before the
    // drag starts.
    EXPECT_NEAR(content->transform().anchoredPosition.y, 120, 1e-3f);
}

TEST_F(PointerTest, DragHandOffForwardsBeginDragAndEndToTheParent) {
    auto parent = Make("Parent");
    parent->AddComponent<Recorder>(&trace);
    auto child = Make("Child", parent.get());
    DragHandOff handOff;
    PointerEventData data;
    // The child has no drag handler, so Begin must find the parent's Recorder, and its result
    // tells whether one was found.
    ASSERT_TRUE(handOff.Begin(*child, data));
    handOff.Drag(data);
    handOff.End(data);
    EXPECT_FALSE(handOff.active());
    EXPECT_EQ(trace, (Trace{"Parent:begin", "Parent:drag", "Parent:end"}));
}

TEST_F(PointerTest, ObjectsThePointerCannotReachGetNothing) {
    auto a = Make("A");
    a->AddComponent<Recorder>(&trace);
    // With the canvas's raycaster off, not even the enter event is sent.
    receiver->SetEnabled(false);
    pointer.Click(a.get());
    EXPECT_TRUE(trace.empty());
}

TEST_F(PointerTest, AFailingHandlerIsReportedAndTheSequenceGoesOn) {
    auto button = Widget<Button>("Button");
    int after = 0;
    gorvane::testing::KeepForTest(
        button->onClick.AddListener([] { throw std::runtime_error("boom"); }));
    auto a = Make("A");
    a->AddComponent<Recorder>(&trace);
    pointer.Click(button.get()->gameObject());
    const auto errors = pointer.TakeErrors();
    ASSERT_EQ(errors.size(), 1u);
    // The message joins the event, the object's path from the root and the exception's text.
    EXPECT_EQ(errors[0], "pointer click on Canvas/Button: boom");
    pointer.Click(a.get());
    after = static_cast<int>(trace.size());
    // Enter, down, up and click: the earlier exception leaves no half-finished press behind.
    EXPECT_EQ(after, 4);
}

TEST_F(PointerTest, DestroyingTheObjectDuringItsPressIsSafe) {
    auto button = Widget<Button>("Button");
    int clicks = 0;
    gorvane::testing::KeepForTest(button->onClick.AddListener([&] { ++clicks; }));
    pointer.Press(button->gameObject(), {0, 0});
    // The local shared_ptr keeps the component in memory past this call, so the release below can
    // still be made through it.
    engine::GameObject::Destroy(button->gameObject());
    pointer.Release(button->gameObject(), {0, 0});
    EXPECT_EQ(clicks, 0);
}

}  // namespace
}  // namespace gorvane::ui
