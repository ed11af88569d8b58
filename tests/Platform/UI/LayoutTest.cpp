/*
 * Checks the results of layout groups, fitters, the markdown converter and the scrolling lists
 * against numbers that can be worked out by hand. The layout tests mostly set the fields and then
 * run the layout or rebuild directly, so no frame has to pass, while the scroller test steps
 * through frames because its movement takes time. Positions are measured from the parent's
 * top-left corner with y going down as negative, and to the middle of a child. The markdown test
 * needs no scene and compares plain text after the tags are stripped.
 */
#include <gtest/gtest.h>

#include <map>

#include "Platform/UI/Carousel.h"
#include "Platform/UI/Layout.h"
#include "Platform/UI/Markdown.h"
#include "tests/Platform/UI/UiFixture.h"
#include "tests/Support/TestSubscriptions.h"

namespace gorvane::ui {
namespace {

using engine::GameObject;
using engine::Vector2;
using testing::UiTest;

class LayoutTest : public UiTest {
protected:
    // Sets the size right after making the object, before a layout component is added that would
    // read it.
    std::shared_ptr<GameObject> Box(const char* name, GameObject* parent, Vector2 size) {
        auto o = Make(name, parent);
        o->transform().SetSizeDelta(size);
        return o;
    }
};

TEST_F(LayoutTest, VerticalAndHorizontalGroupsPlaceChildrenWithPaddingAndSpacing) {
    auto panel = Box("Panel", canvasObject.get(), {200, 400});
    auto a = Box("A", panel.get(), {50, 30});
    auto b = Box("B", panel.get(), {80, 20});
    auto hidden = Box("Hidden", panel.get(), {10, 10});
    // An inactive child takes no slot and no spacing, so the numbers below count just two
    // children.
    hidden->SetActive(false);
    auto group = panel->AddComponent<VerticalLayoutGroup>();
    group->padding = {10, 10, 5, 5};
    group->spacing = 4;
    group->SetLayout();
    // Pivots in the middle: a slot's top-left plus half the size.
    EXPECT_EQ(a->transform().anchoredPosition, (Vector2{10 + 25, -(5 + 15)}));
    // The top padding of 5, the first child's 30, the spacing of 4 and half of its own 20 add up
    // to 49.
    EXPECT_EQ(b->transform().anchoredPosition, (Vector2{10 + 40, -(5 + 30 + 4 + 10)}));
    // The group moves the anchors to the top-left corner, which is what makes the positions above
    // count from there.
    EXPECT_EQ(a->transform().anchorMin(), (Vector2{0, 1}));
    // Across, the widest child counts (80 plus 20 of padding); along the column, the heights add
    // up with one gap between them, giving 64.
    EXPECT_EQ(group->PreferredSize(), (Vector2{80 + 20, 30 + 4 + 20 + 10}));

    // Controlling and expanding the width stretches the children across.
    group->childControlWidth = true;
    group->childAlignment = TextAnchor::MiddleCenter;
    group->SetLayout();
    // The panel's 200 less the padding of 10 on both sides. At full width the centred alignment
    // has no room to shift the child sideways.
    EXPECT_EQ(a->transform().sizeDelta().x, 180);

    // The old group has to go before the row is added, so that two groups do not place the same
    // children.
    GameObject::DestroyComponent(group.get());
    // The stretch above overwrote the widths, and removing the group does not bring them back.
    a->transform().SetSizeDelta({50, 30});
    b->transform().SetSizeDelta({80, 20});
    auto row = panel->AddComponent<HorizontalLayoutGroup>();
    row->spacing = 10;
    row->reverseArrangement = true;
    row->SetLayout();
    // In reverse the last child comes first, so B starts at the left edge with its middle at 40.
    EXPECT_EQ(b->transform().anchoredPosition.x, 40);
    // A follows B's 80 and the gap of 10, with its middle 25 further on, at 115.
    EXPECT_EQ(a->transform().anchoredPosition.x, 80 + 10 + 25);
}

TEST_F(LayoutTest, GridFillsRowsFromTheStartCornerAndFitsItsContent) {
    // Starts with no size, so the size checked below can come from nothing but the fitter.
    auto grid = Box("Grid", canvasObject.get(), {0, 0});
    std::vector<std::shared_ptr<GameObject>> cells;
    // The cells' own size of 1 x 1 differs from the grid's cell size, to show that the grid
    // overwrites it.
    for (int i = 0; i < 5; ++i)
        cells.push_back(Box(("C" + std::to_string(i)).c_str(), grid.get(), {1, 1}));
    auto layout = grid->AddComponent<GridLayoutGroup>();
    layout->cellSize = {100, 50};
    layout->spacing = {10, 5};
    layout->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    // Five cells in two columns need three rows, with the last one half full.
    layout->constraintCount = 2;
    auto fitter = grid->AddComponent<ContentSizeFitter>();
    fitter->horizontalFit = fitter->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    // Runs the fitter and the grid at once, where they would otherwise wait for a frame.
    LayoutRebuilder::ForceRebuildLayoutImmediate(*grid);
    // Two columns of 100 with one gap of 10 give 210, and three rows of 50 with two gaps of 5 give
    // 160.
    EXPECT_EQ(grid->transform().sizeDelta(), (Vector2{210, 160}));
    EXPECT_EQ(cells[0]->transform().anchoredPosition, (Vector2{50, -25}));
    // Index 3 is the second cell of the second row: x is 110 + 50, and y is one row step of 55
    // plus half a cell.
    EXPECT_EQ(cells[3]->transform().anchoredPosition, (Vector2{160, -(55 + 25)}));
    EXPECT_EQ(cells[4]->transform().anchoredPosition, (Vector2{50, -(110 + 25)}));
    EXPECT_EQ(cells[4]->transform().sizeDelta(), (Vector2{100, 50}));

    layout->constraint = GridLayoutGroup::Constraint::Flexible;
    // Three columns need 3 * 100 + 2 * 10 = 320 and fit into 330, while a fourth would need 430.
    grid->transform().SetSizeDelta({330, 0});
    int columns = 0, rows = 0;
    // Asks for the shape alone; the counts come back through the two reference parameters.
    layout->GridShape(5, columns, rows);
    EXPECT_EQ(columns, 3);
    EXPECT_EQ(rows, 2);
}

// The sizes are read straight after each setter, without a step, so a change of mode or ratio must
// show at once.
TEST_F(LayoutTest, AspectRatioFitterFitsOrEnvelopsItsParent) {
    engine().screen().SetResolution(1920, 1080, false);
    auto image = Make("Image");
    auto fitter = image->AddComponent<AspectRatioFitter>();
    fitter->SetAspectRatio(1);
    fitter->SetAspectMode(AspectRatioFitter::AspectMode::FitInParent);
    // Fitting inside takes the shorter side of the screen, and enveloping below takes the longer
    // one.
    EXPECT_EQ(RectSize(*image), (Vector2{1080, 1080}));
    fitter->SetAspectMode(AspectRatioFitter::AspectMode::EnvelopeParent);
    EXPECT_EQ(RectSize(*image), (Vector2{1920, 1920}));
    // The screen's own ratio, about 1.78, should fill the parent exactly. It has no exact float
    // value, which is why the next checks allow a small difference.
    fitter->SetAspectRatio(static_cast<float>(engine().screen().width) / engine().screen().height);
    fitter->SetAspectMode(AspectRatioFitter::AspectMode::FitInParent);
    EXPECT_NEAR(RectSize(*image).x, 1920, 1e-2);
    EXPECT_NEAR(RectSize(*image).y, 1080, 1e-2);
    canvas->SetScaleFactor(2);
    // A scale of 2 halves the canvas's size in its own units, while the screen stays at 1920 x
    // 1080.
    EXPECT_EQ(RectSize(*canvasObject), (Vector2{960, 540}));
}

TEST(Markdown, RendersToRichTextThatNeverInjectsTags) {
    struct Case {
        const char* source;
        const char* plain;
    };
    // A tag typed in the source must still be readable after stripping, which works only if the
    // converter escaped it; a tag passed through would vanish from the plain text. A single line
    // break becomes a space, and a blank line separates paragraphs.
    const Case cases[] = {
        {"# Version 1.2\nFixed **crash** on *login*.", "Version 1.2\nFixed crash on login."},
        {"line one\nstill one\n\nnew paragraph", "line one still one\n\nnew paragraph"},
        {"- first\n- second\n  - nested",
         "\xE2\x80\xA2 first\n\xE2\x80\xA2 second\n  \xE2\x80\xA2 nested"},
        {"1. one\n2. two", "1. one\n2. two"},
        {"See [notes](https://example.org/n) now", "See notes now"},
        {"a <color=red>b</color> \\*c\\*", "a <color=red>b</color> *c*"},
        {"`<b>x</b>` and snake_case_name", "<b>x</b> and snake_case_name"},
        {"above\n\n---\n\nbelow", "above\n\nbelow"},
        // Raw HTML is text, as a block and inline; an image shows its description and is
        // never fetched; entities are decoded.
        {"<script>alert(1)</script>\n\nafter", "<script>alert(1)</script>\n\nafter"},
        {"a <img src=x onerror=y> b", "a <img src=x onerror=y> b"},
        {"![the new map](https://example.org/map.png)", "the new map"},
        {"Tom &amp; Jerry &#35;1 &lt;b&gt;", "Tom & Jerry #1 <b>"},
        {"> quoted\n\n    code <b>", "quoted\n\ncode <b>"},
    };
    for (const auto& c : cases) {
        const auto rendered = markdown::ToRichText(c.source);
        // Stripping removes the markup the converter made itself, so what is left is the text a
        // player would read.
        EXPECT_EQ(rich_text::Strip(rendered.richText), c.plain) << c.source;
    }
    const auto linked = markdown::ToRichText("[a](x) and [b](y)");
    // The targets are kept apart from the text, in the order in which the links appear.
    EXPECT_EQ(linked.links, (std::vector<std::string>{"x", "y"}));
    // Needed because the stripped comparison above would also pass if bold text got no tag at all.
    EXPECT_NE(markdown::ToRichText("**b**").richText.find("<b>b</b>"), std::string::npos);
    // An image's address must not turn into something that can be clicked.
    EXPECT_TRUE(markdown::ToRichText("![x](https://example.org/x.png)").links.empty());
    EXPECT_EQ(markdown::ToRichText("").richText, "");
}

// A cell that records what the list tells it.
class RecordingCell : public ListCell<int> {
public:
    // The start value of -1 matches no item or place used below, so a cell the list has not filled
    // stands out.
    int content = -1;
    float place = -1;
    void UpdateContent(const int& item) override { content = item; }
    void UpdatePosition(float position) override { place = position; }
};

// The selection and the visible position are separate: the first jumps to the target, and the
// second follows over time.
TEST_F(LayoutTest, ScrollerScrollsWithEaseSelectsAndSnapsAfterADrag) {
    auto object = Box("Scroller", canvasObject.get(), {500, 100});
    auto scroller = object->AddComponent<Scroller>();
    scroller->SetTotalCount(5);
    // This is also the measure for a drag: 100 units of movement are one item.
    scroller->cellSize = 100;
    std::vector<int> selections;
    gorvane::testing::KeepForTest(
        scroller->onSelectionChanged.AddListener([&](int i) { selections.push_back(i); }));

    // The 0.35 seconds are 21 frames at 60 a second. The 10 steps below are therefore still on the
    // way, and 12 more bring it to 22, past the end.
    scroller->ScrollTo(3, 0.35f);
    EXPECT_EQ(scroller->selectedIndex(), 3);  // selected at once
    Step(10);
    EXPECT_GT(scroller->position(), 0);
    EXPECT_LT(scroller->position(), 3);
    Step(12);
    EXPECT_FLOAT_EQ(scroller->position(), 3);
    EXPECT_FALSE(scroller->isScrolling());

    PointerEventData data;
    scroller->OnBeginDrag(data);
    data.delta = {-140, 0};  // 1.4 items to the right
    // The position goes from 3 to 4.4 while dragging; the end of the drag then rounds it to 4,
    // which is also the last of five items.
    scroller->OnDrag(data);
    scroller->OnEndDrag(data);
    EXPECT_EQ(scroller->selectedIndex(), 4);  // snaps to the nearest item, clamped to the last
    StepSeconds(0.5);
    EXPECT_FLOAT_EQ(scroller->position(), 4);
    // Two changes and no more: the items passed on the way are not reported.
    EXPECT_EQ(selections, (std::vector<int>{3, 4}));
}

TEST_F(LayoutTest, ScrollListShowsItemsInPooledCellsAlongItsPosition) {
    auto object = Make("List");
    auto list = object->AddComponent<ScrollList<int>>();
    // The template is a name and a function that fills a new object; the function must add the
    // cell component, since the list works with what it finds there.
    list->cellTemplate = {"Cell", [](GameObject& root) { root.AddComponent<RecordingCell>(); }};
    // One step between items is a quarter of the window, so at most four items can be inside it
    // when they sit between the edges.
    list->cellInterval = 0.25f;
    list->UpdateContents({10, 11, 12, 13, 14, 15});
    // Position 0 centres item 0 at 0.5; the window ends before 1.
    std::map<int, float> shown;
    // Pooled cells that are not in use keep old content, so hidden ones are skipped. The cast
    // holds because the template adds no other kind of cell.
    for (auto& cell : list->cells())
        if (cell->IsVisible())
            shown[std::static_pointer_cast<RecordingCell>(cell)->content] =
                std::static_pointer_cast<RecordingCell>(cell)->place;
    // The item with content 12 would sit exactly at 1 and is left out.
    EXPECT_EQ(shown, (std::map<int, float>{{10, 0.5f}, {11, 0.75f}}));

    // A place is 0.5 plus a quarter of the item's distance from the position. Index 1 gives 0.5 -
    // 1.5 * 0.25 = 0.125, while index 0 falls to -0.125 and index 5 to 1.125, both outside.
    list->UpdatePosition(2.5f);
    // Without this the entry for 10 from the first look would remain and fail the comparison.
    shown.clear();
    for (auto& cell : list->cells())
        if (cell->IsVisible())
            shown[std::static_pointer_cast<RecordingCell>(cell)->content] =
                std::static_pointer_cast<RecordingCell>(cell)->place;
    EXPECT_EQ(shown,
              (std::map<int, float>{{11, 0.125f}, {12, 0.375f}, {13, 0.625f}, {14, 0.875f}}));
    // Six items were given, so a list that made one cell for each would exceed this; scrolling has
    // to reuse the cells it has.
    EXPECT_LE(list->cells().size(), 5u);
}

}  // namespace
}  // namespace gorvane::ui
