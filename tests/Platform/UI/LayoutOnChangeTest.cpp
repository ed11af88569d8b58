// Groups and fitters lay out again after anything they read changed, and do
// nothing on a frame where nothing did.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "Platform/UI/Layout.h"
#include "tests/Platform/UI/UiFixture.h"

namespace gorvane::ui {
namespace {

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;
using testing::UiTest;

// A vertical group that counts its layouts and the size queries made of it.
class CountingGroup : public VerticalLayoutGroup {
public:
    // Tests compare this before and after a step to tell whether a layout ran, even one that moved
    // nothing.
    int layouts = 0;
    // Mutable because the size query that counts itself is const.
    mutable int sizeQueries = 0;
    // Counts and then hands over to the real group, so the placement is the same as with the plain
    // class.
    void SetLayout() override {
        ++layouts;
        VerticalLayoutGroup::SetLayout();
    }
    Vector2 PreferredSize() const override {
        ++sizeQueries;
        return VerticalLayoutGroup::PreferredSize();
    }
};

// What a layout writes to an item, kept as values so that two moments can be compared.
struct Placement {
    Vector2 position;
    Vector2 size;
    friend bool operator==(const Placement&, const Placement&) = default;
};

// A panel stretched over the canvas (so it follows the screen and the scale),
// its vertical group centring three items; the middle one has a layout
// element.
class LayoutOnChangeTest : public UiTest {
protected:
    // Tests that do not call Build again work on this first panel for their whole run.
    LayoutOnChangeTest() { Build(); }

    // Sets everything back to one known start, so it can be called before each case as well as
    // from the constructor.
    void Build() {
        // There is no panel yet on the first call; later calls remove the old one so that two
        // panels never share the canvas.
        if (panel)
            GameObject::Destroy(panel);
        items.clear();
        // The scale and the screen size belong to the fixture and outlive the panel, so cases that
        // change them would leak into the next one without these resets.
        canvas->SetScaleFactor(1);
        engine().screen().SetResolution(1000, 800, false);
        panel = Make("Panel");
        // With stretched anchors the size delta is added to the parent's size, so on a canvas of
        // 1000 x 800 the panel is 960 x 760.
        panel->transform().SetAnchors({0, 0}, {1, 1});
        panel->transform().SetSizeDelta({-40, -40});
        for (const char* name : {"A", "B", "C"}) {
            items.push_back(Make(name, panel.get()));
            items.back()->transform().SetSizeDelta({50, 20});
        }
        element = items[1]->AddComponent<LayoutElement>();
        // Differs from the item's own height of 20, so disabling or destroying the element changes
        // the layout.
        element->SetPreferredHeight(30);
        group = panel->AddComponent<CountingGroup>();
        group->spacing = 4;
        // Centring makes the items depend on the panel's width. With left alignment a wider or
        // narrower panel would move nothing, and the cases that resize it could not be seen.
        group->childAlignment = TextAnchor::UpperCenter;
    }

    // Walks the panel's current children in sibling order and not the items list, so an added,
    // removed or moved child changes the result too. Hidden children are included with the last
    // values they had.
    std::vector<Placement> Placements() const {
        std::vector<Placement> placements;
        for (const auto& child : panel->children())
            placements.push_back(
                {child->transform().anchoredPosition, child->transform().sizeDelta()});
        return placements;
    }

    std::shared_ptr<GameObject> panel;
    std::vector<std::shared_ptr<GameObject>> items;
    std::shared_ptr<LayoutElement> element;
    std::shared_ptr<CountingGroup> group;
};

// Each case makes one change on a fresh panel and allows a single frame for the layout to follow.
TEST_F(LayoutOnChangeTest, TheLayoutFollowsEachKindOfChangeAfterAFrame) {
    struct Case {
        const char* change;
        // Optional; sets up a start that Build does not give, before the layout settles.
        std::function<void()> prepare;
        std::function<void()> make;
    };
    // The cases cover what a layout reads: the set and order of children, their sizes and pivots,
    // layout elements, the group's own settings, its rect, and the canvas and screen behind it.
    // With spacing 12 in place of 4, for example, the second item moves down by 8 and the third by
    // 16.
    const Case cases[] = {
        {"child added", nullptr,
         [this] {
             Make("D", panel.get())->transform().SetSizeDelta({50, 25});
         }},
        {"child removed", nullptr, [this] { GameObject::Destroy(items[0]); }},
        {"child hidden", nullptr, [this] { items[0]->SetActive(false); }},
        {"child shown", [this] { items[0]->SetActive(false); },
         [this] { items[0]->SetActive(true); }},
        {"child reordered", nullptr, [this] { items[2]->SetAsFirstSibling(); }},
        {"child moved to another parent", nullptr,
         [this] { items[0]->SetParent(canvasObject.get()); }},
        {"child resized", nullptr,
         [this] {
             items[0]->transform().SetSizeDelta({50, 45});
         }},
        {"child's pivot moved", nullptr,
         [this] {
             // The slot stays the same, but the position is measured to the pivot, so it must be
             // written anew.
             items[0]->transform().SetPivot({0, 0});
         }},
        {"layout element's height", nullptr, [this] { element->SetPreferredHeight(60); }},
        {"layout element ignores layout", nullptr, [this] { element->SetIgnoreLayout(true); }},
        {"layout element disabled", nullptr, [this] { element->SetEnabled(false); }},
        {"layout element added", nullptr,
         [this] { items[2]->AddComponent<LayoutElement>()->SetPreferredHeight(70); }},
        {"layout element destroyed", nullptr,
         [this] { GameObject::DestroyComponent(element.get()); }},
        {"group's spacing", nullptr, [this] { group->spacing = 12; }},
        {"group's padding", nullptr,
         [this] {
             // The equal sides leave the centre where it was, at 5 + 950 / 2 = 480, so it is the 8
             // that moves the items.
             group->padding = {5, 5, 8, 0};
         }},
        {"group's alignment", nullptr, [this] { group->childAlignment = TextAnchor::LowerLeft; }},
        {"group's arrangement reversed", nullptr, [this] { group->reverseArrangement = true; }},
        {"group's own rect resized", nullptr,
         [this] {
             // The width goes from 960 to 900, which takes the centre of the items from 480 to
             // 450.
             panel->transform().SetSizeDelta({-100, -40});
         }},
        {"group's own anchors", nullptr,
         [this] {
             panel->transform().SetAnchorMax({0.5f, 1});
         }},
        {"canvas scale factor", nullptr, [this] { canvas->SetScaleFactor(2); }},
        {"screen size", nullptr, [this] { engine().screen().SetResolution(1280, 720, false); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        Build();
        if (c.prepare)
            c.prepare();
        // Lets the first layout finish, so that the count and placements taken next belong to a
        // panel at rest.
        Step(3);
        const auto before = Placements();
        const int layouts = group->layouts;
        c.make();
        // One frame is the promise under test; more would hide a layout that comes late.
        Step(1);
        const auto after = Placements();
        // Checked as well as the placements, to show that the group itself ran. More than one
        // layout in the frame is allowed.
        EXPECT_GT(group->layouts, layouts);
        EXPECT_NE(after, before) << "the change moves or resizes an item";
        // What a layout from scratch gives now.
        group->SetLayout();
        // A second layout must change nothing; a difference would mean that the one made in the
        // frame worked with old values.
        EXPECT_EQ(Placements(), after);
    }
}

// The counterpart of the test above: these writes must leave the layout count as it is.
TEST_F(LayoutOnChangeTest, AFrameWithoutALayoutChangeLaysNothingOut) {
    struct Case {
        const char* write;
        std::function<void()> make;
    };
    // Moving, turning or scaling a rect, or writing the values it has, is no change a layout
    // reads.
    const Case cases[] = {
        {"nothing", [] {}},
        {"anchored position",
         [this] {
             // The item stays at this place, since no layout runs to put it back.
             items[0]->transform().anchoredPosition = {3, 4};
         }},
        {"local position",
         [this] {
             panel->transform().localPosition = Vector3{5, 6, 0};
         }},
        {"local scale",
         [this] {
             items[1]->transform().localScale = Vector3{2, 2, 1};
         }},
        {"rotation", [this] { panel->transform().Flip180(); }},
        {"same size delta",
         [this] { items[0]->transform().SetSizeDelta(items[0]->transform().sizeDelta()); }},
        {"same anchors",
         [this] {
             // The group itself gives its items these anchors, so after the first frames this
             // writes what is already there.
             items[2]->transform().SetAnchors({0, 1}, {0, 1});
         }},
        {"same pivot",
         [this] {
             items[2]->transform().SetPivot({0.5f, 0.5f});
         }},
        {"same active state", [this] { items[0]->SetActive(true); }},
        {"same enabled state", [this] { element->SetEnabled(true); }},
        {"same preferred height", [this] { element->SetPreferredHeight(30); }},
        {"same sibling place", [this] { items[2]->SetAsLastSibling(); }},
        {"same spacing", [this] { group->spacing = 4; }},
        {"same scale factor", [this] { canvas->SetScaleFactor(1); }},
        {"same screen size", [this] { engine().screen().SetResolution(1000, 800, false); }},
    };
    // The first layout happens here, once, before the counting begins.
    Step(3);
    // The panel is not rebuilt between rows. That works because no row changes a value the layout
    // reads, so each one starts from a panel at rest.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.write);
        const int layouts = group->layouts;
        c.make();
        // Several frames, so that a layout put off to a later one is caught too.
        Step(3);
        EXPECT_EQ(group->layouts, layouts);
    }
}

// A fitter takes its size from the group on the same object, so the group's count of size queries
// shows whether the fitter is working.
TEST_F(LayoutOnChangeTest, FittersFollowChangesAndRestWhileNothingChanges) {
    auto box = Make("Box");
    // Added before its group, so it ticks first.
    auto fitter = box->AddComponent<ContentSizeFitter>();
    // Only the height is fitted at first, so the width stays at 100 until the last case turns on
    // the other axis.
    fitter->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    auto boxGroup = box->AddComponent<CountingGroup>();
    for (int i = 0; i < 2; ++i)
        Make("Row", box.get())->transform().SetSizeDelta({40, 20});
    auto image = Make("Image");
    auto aspect = image->AddComponent<AspectRatioFitter>();
    aspect->SetAspectMode(AspectRatioFitter::AspectMode::FitInParent);
    Step(3);
    // Two rows of 20 with no spacing give the height of 40.
    EXPECT_EQ(box->transform().sizeDelta(), (Vector2{100, 40}));

    // Taken after the box has settled, so a fitter that asks for the size on every frame would
    // raise it below.
    const int queries = boxGroup->sizeQueries;
    const int layouts = boxGroup->layouts;
    Step(5);
    EXPECT_EQ(boxGroup->sizeQueries, queries) << "the fitter rests";
    EXPECT_EQ(boxGroup->layouts, layouts);

    struct Case {
        const char* change;
        std::function<void()> make;
        Vector2 size;
    };
    // The cases build on each other. Three rows of 20 make 60, two gaps of 5 make 70, and the
    // padding of 10 makes 80. Fitting the width then takes the widest row, which is the new one
    // with 60.
    const Case cases[] = {
        {"row added",
         [&] {
             Make("Row", box.get())->transform().SetSizeDelta({60, 20});
         },
         {100, 60}},
        {"group's spacing", [&] { boxGroup->spacing = 5; }, {100, 70}},
        {"group's padding",
         [&] {
             boxGroup->padding = {0, 0, 10, 0};
         },
         {100, 80}},
        {"fitter's mode",
         [&] { fitter->horizontalFit = ContentSizeFitter::FitMode::PreferredSize; },
         {60, 80}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        c.make();
        // One frame must do although the fitter ticks before the group whose settings changed.
        Step(1);
        EXPECT_EQ(box->transform().sizeDelta(), c.size);
    }

    Step(3);
    // The largest square inside the canvas of 1000 x 800.
    EXPECT_EQ(RectSize(*image), (Vector2{800, 800}));
    engine().screen().SetResolution(1200, 900, false);
    Step(1);
    EXPECT_EQ(RectSize(*image), (Vector2{900, 900}));
    // The scale divides the canvas's size, so 1200 x 900 becomes 600 x 450 and the square shrinks
    // to 450 with no change to the screen.
    canvas->SetScaleFactor(2);
    Step(1);
    EXPECT_EQ(RectSize(*image), (Vector2{450, 450}));
}

}  // namespace
}  // namespace gorvane::ui
