/*
 * Turns anchors, size deltas and layout settings into rect sizes, then writes positions and sizes
 * back to transforms. RectSize climbs from an object to a root canvas or a parentless object, and
 * the groups and fitters build on its result. As they tick, they compare a LayoutStamp with the
 * layout version and screen size and lay out again when it is stale. A group's changed settings
 * join in by bumping that shared version. A group's SetLayout takes the stamp first, gathers
 * children into member vectors, then hands each to Place. LayoutRebuilder ignores the stamps and
 * walks the tree twice, upwards for sizes and downwards for placement.
 */
#include "Platform/UI/Layout.h"

#include <algorithm>
#include <cmath>

#include "Platform/Engine/Engine.h"
#include "Platform/UI/Canvas.h"

namespace gorvane::ui {

namespace {

// A root canvas (not in world space) covers the screen over its scale factor.
bool RootCanvasSize(const engine::GameObject& object, engine::Vector2& size) {
    // A disabled, nested or world-space canvas fails this test and is sized like an ordinary rect.
    if (auto canvas = object.GetComponent<Canvas>();
        canvas && canvas->enabled() && canvas->isRootCanvas() &&
        canvas->renderMode() != RenderMode::WorldSpace) {
        if (engine::Engine* engine = engine::Engine::Current()) {
            // A scale of zero or less counts as 1, so the division below stays finite. A 1920
            // pixel wide screen at scale 2 gives a rect 960 wide.
            const float scale = canvas->scaleFactor() > 0 ? canvas->scaleFactor() : 1;
            size = {engine->screen().width / scale, engine->screen().height / scale};
            return true;
        }
    }
    return false;
}

// RectSize of `object` whose parent's size is already known.
engine::Vector2 RectSizeUnder(const engine::GameObject& object, engine::Vector2 parentSize) {
    // The caller passes the parent's size in, so measuring many siblings climbs to the root only
    // once.
    engine::Vector2 size;
    if (RootCanvasSize(object, size))
        return size;
    const auto& t = object.transform();
    const engine::Vector2 min = t.anchorMin(), max = t.anchorMax(), delta = t.sizeDelta();
    // With anchors 0 to 1 under a parent 400 wide, a delta of -20 gives 380. With equal anchors
    // the span is zero and the delta is the whole size.
    return {parentSize.x * (max.x - min.x) + delta.x, parentSize.y * (max.y - min.y) + delta.y};
}

// A child's own size (its layout element's preferred size when set).
engine::Vector2 ChildSizeUnder(const engine::GameObject& child, const LayoutElement* element,
                               engine::Vector2 parentSize) {
    engine::Vector2 size = RectSizeUnder(child, parentSize);
    if (element && element->enabled()) {
        // Each axis is overridden separately, and 0 is a real preferred size; only a negative
        // value leaves the rect's own.
        if (element->preferredWidth() >= 0)
            size.x = element->preferredWidth();
        if (element->preferredHeight() >= 0)
            size.y = element->preferredHeight();
    }
    return size;
}

}  // namespace

// Recurses up the parents on each call and caches nothing, so the cost grows with depth. Callers
// that need the same size repeatedly should keep it.
engine::Vector2 RectSize(const engine::GameObject& object) {
    engine::Vector2 size;
    if (RootCanvasSize(object, size))
        return size;
    const engine::GameObject* parent = object.parent();
    if (!parent)
        return object.transform().sizeDelta();
    return RectSizeUnder(object, RectSize(*parent));
}

// ---- what a layout last ran at ----------------------------------------------------

void LayoutStamp::ScreenSize(int& width, int& height) {
    if (engine::Engine* engine = engine::Engine::Current()) {
        width = engine->screen().width;
        height = engine->screen().height;
    } else {
        // Without an engine both readings are -1, so they match each other and the layout version
        // alone decides whether a stamp is current.
        width = height = -1;
    }
}

void LayoutStamp::Take() {
    _version = engine::LayoutVersion::Current();
    ScreenSize(_screenWidth, _screenHeight);
    _taken = true;
}

bool LayoutStamp::IsCurrent() const {
    // A stamp never taken is stale even when the version equals its initial 0, which guarantees a
    // first layout.
    if (!_taken || _version != engine::LayoutVersion::Current())
        return false;
    int width = 0, height = 0;
    ScreenSize(width, height);
    return width == _screenWidth && height == _screenHeight;
}

// ---- layout group -------------------------------------------------------------

void LayoutGroup::Update(float) {
    // Must come before the stamp check: a changed setting bumps the version, which makes the stamp
    // stale and lays the group out in this same tick.
    NoteSettingsChange();
    if (!_stamp.IsCurrent())
        SetLayout();
}

void LayoutGroup::NoteSettingsChange() {
    // KeepCopy stores as well as compares, so both copies have to be refreshed. That is why this
    // result is held in a variable and TakeSettings stands first in the condition; the other way
    // round, a padding change would skip TakeSettings and leave the subclass copy old, causing
    // another bump on a later tick.
    const bool common = KeepCopy(_settings, std::tuple{padding, childAlignment});
    if (TakeSettings() || common)
        engine::LayoutVersion::Bump();
}

const std::vector<engine::GameObject*>& LayoutGroup::LayoutChildren() const {
    return CollectChildren(false);
}

// Returns a reference to a member that the next call clears and refills, so don't collect again
// while iterating. With sizes, _childSizes matches the result index by index; without them it is
// left empty.
const std::vector<engine::GameObject*>& LayoutGroup::CollectChildren(bool withSizes) const {
    _children.clear();
    _childSizes.clear();
    if (!gameObject())
        return _children;
    // Measured once here and shared by the children below.
    const engine::Vector2 own = withSizes ? RectSize(*gameObject()) : engine::Vector2{};
    for (const auto& child : gameObject()->children()) {
        if (child->IsDestroyed() || !child->activeSelf())
            continue;
        // A disabled element has no say, so its ignore flag doesn't exclude the child.
        auto element = child->GetComponent<LayoutElement>();
        if (element && element->enabled() && element->ignoreLayout())
            continue;
        _children.push_back(child.get());
        if (withSizes)
            _childSizes.push_back(ChildSizeUnder(*child, element.get(), own));
    }
    return _children;
}

// Follows the same rule as ChildSizeUnder, but finds the parent's size itself.
engine::Vector2 LayoutGroup::ChildSize(const engine::GameObject& child) {
    engine::Vector2 size = RectSize(child);
    if (auto element = child.GetComponent<LayoutElement>(); element && element->enabled()) {
        if (element->preferredWidth() >= 0)
            size.x = element->preferredWidth();
        if (element->preferredHeight() >= 0)
            size.y = element->preferredHeight();
    }
    return size;
}

// The slot is the child's top-left corner, measured right and down from the group's top-left
// corner. The size is needed even when it isn't written, because the pivot offset depends on it.
void LayoutGroup::Place(engine::GameObject& child, engine::Vector2 slot, engine::Vector2 size,
                        bool setSize) {
    auto& t = child.transform();
    // Two equal anchors make the anchor span zero, so the size delta written below is the child's
    // full size.
    t.SetAnchors({0, 1}, {0, 1});
    if (setSize)
        t.SetSizeDelta(size);
    const engine::Vector2 pivot = t.pivot();
    // Anchored y grows upwards, hence the negation. Slot (10, 20) with size (100, 40) and pivot
    // (0.5, 0.5) gives (60, -40).
    t.anchoredPosition = {slot.x + size.x * pivot.x, -(slot.y + size.y * (1 - pivot.y))};
}

engine::Vector2 LayoutGroup::AlignmentFactor() const {
    // Relies on TextAnchor being declared row by row, three to a row. MiddleRight is 5: 5 % 3 = 2
    // gives x = 1, and 5 / 3 = 1 gives y = 0.5.
    const int a = static_cast<int>(childAlignment);
    return {(a % 3) * 0.5f, (a / 3) * 0.5f};
}

// ---- horizontal and vertical ----------------------------------------------------

engine::Vector2 HorizontalOrVerticalLayoutGroup::PreferredSize() const {
    // Has to run before _childSizes is read, since it fills it. Sizes add up along the main axis
    // and the largest wins across it: three children 30 high with spacing 10 need 110 plus padding
    // in a vertical group.
    const auto& children = CollectChildren(true);
    float main = 0, cross = 0;
    for (const engine::Vector2 s : _childSizes) {
        main += _vertical ? s.y : s.x;
        cross = std::max(cross, _vertical ? s.x : s.y);
    }
    // The size is unsigned, so subtracting 1 from an empty list would wrap to a huge number of
    // gaps.
    if (children.size() > 1)
        main += spacing * static_cast<float>(children.size() - 1);
    return _vertical ? engine::Vector2{cross + padding.horizontal(), main + padding.vertical()}
                     : engine::Vector2{main + padding.horizontal(), cross + padding.vertical()};
}

bool HorizontalOrVerticalLayoutGroup::TakeSettings() {
    // The values must stay in the order of the tuple in the header, and a new setting has to be
    // added to both to be noticed.
    return KeepCopy(
        _settings, std::tuple{spacing, childControlWidth, childControlHeight, childForceExpandWidth,
                              childForceExpandHeight, reverseArrangement});
}

void HorizontalOrVerticalLayoutGroup::SetLayout() {
    if (!gameObject() || IsDestroyed())
        return;
    BeginLayout();
    // Sizes are captured before any child is moved, so placing one child can't alter the figures
    // used for the next.
    const auto& children = CollectChildren(true);
    const engine::Vector2 own = RectSize(*gameObject());
    const engine::Vector2 avail{own.x - padding.horizontal(), own.y - padding.vertical()};
    // Width and height are mapped to main and cross once here, so the loop below serves both
    // directions.
    const bool controlMain = _vertical ? childControlHeight : childControlWidth;
    const bool controlCross = _vertical ? childControlWidth : childControlHeight;
    const bool expandMain = _vertical ? childForceExpandHeight : childForceExpandWidth;
    const bool expandCross = _vertical ? childForceExpandWidth : childForceExpandHeight;
    const float availMain = _vertical ? avail.y : avail.x;
    const float availCross = _vertical ? avail.x : avail.y;
    const engine::Vector2 align = AlignmentFactor();
    const float alignMain = _vertical ? align.y : align.x;
    const float alignCross = _vertical ? align.x : align.y;

    float total = 0;
    for (const engine::Vector2 s : _childSizes)
        total += _vertical ? s.y : s.x;
    if (children.size() > 1)
        total += spacing * static_cast<float>(children.size() - 1);
    // When the children don't fit, spare is zero: they keep their sizes and run past the far edge.
    const float spare = std::max(0.0f, availMain - total);
    // Sharing out the room needs both control and expand on the main axis. Three children 50 wide
    // in 300 with no spacing leave 150 spare, so each grows by 50.
    const float extra = controlMain && expandMain && !children.empty()
                            ? spare / static_cast<float>(children.size())
                            : 0;
    // Shared room is already used up, so placing starts at the padding. Otherwise alignment shifts
    // the whole row: 150 spare, centred, starts at 75.
    float cursor = (controlMain && expandMain) ? 0 : spare * alignMain;

    const std::size_t n = children.size();
    for (std::size_t k = 0; k < n; ++k) {
        // Reversing changes which child comes next, not where the row starts.
        const std::size_t index = reverseArrangement ? n - 1 - k : k;
        engine::GameObject* child = children[index];
        const engine::Vector2 s = _childSizes[index];
        float mainSize = (_vertical ? s.y : s.x) + extra;
        float crossSize = _vertical ? s.x : s.y;
        if (controlCross && expandCross)
            crossSize = availCross;
        // A stretched child leaves no remainder and sits at the padding. One larger than the room
        // makes the remainder negative, so when centred it sticks out on both sides.
        const float crossPos =
            (_vertical ? padding.left : padding.top) + (availCross - crossSize) * alignCross;
        const float mainPos = (_vertical ? padding.top : padding.left) + cursor;
        const engine::Vector2 slot =
            _vertical ? engine::Vector2{crossPos, mainPos} : engine::Vector2{mainPos, crossPos};
        const engine::Vector2 size =
            _vertical ? engine::Vector2{crossSize, mainSize} : engine::Vector2{mainSize, crossSize};
        // Controlling either axis writes both, the other one taking the child's own or preferred
        // size.
        Place(*child, slot, size, controlMain || controlCross);
        cursor += mainSize + spacing;
    }
}

// ---- grid -------------------------------------------------------------------------

void GridLayoutGroup::GridShape(int count, int& columns, int& rows) const {
    columns = rows = 0;
    if (count <= 0)
        return;
    // A count below 1 is treated as 1, which keeps the divisions below valid.
    const int fixed = std::max(1, constraintCount);
    switch (constraint) {
        case Constraint::FixedColumnCount:
            // Never more columns than cells: 2 cells with a fixed count of 5 give 2 columns. Rows
            // round up, so 7 cells in 3 columns take (7 + 2) / 3 = 3 rows.
            columns = std::min(fixed, count);
            rows = (count + fixed - 1) / fixed;
            return;
        case Constraint::FixedRowCount:
            rows = std::min(fixed, count);
            columns = (count + fixed - 1) / fixed;
            return;
        case Constraint::Flexible: {
            const engine::Vector2 own = gameObject() ? RectSize(*gameObject()) : engine::Vector2{};
            if (startAxis == Axis::Horizontal) {
                // n cells have n - 1 gaps, so one extra gap makes the division exact: a room of
                // 320 with cells of 100 and spacing 10 gives 330 / 110 = 3 columns. The small term
                // below stops rounding error from losing a column that just fits, and the clamp
                // keeps one column even when a cell is too wide.
                const float width = own.x - padding.horizontal() + spacing.x;
                columns = std::clamp(
                    static_cast<int>(std::floor(width / (cellSize.x + spacing.x) + 1e-4f)), 1,
                    count);
                rows = (count + columns - 1) / columns;
            } else {
                const float height = own.y - padding.vertical() + spacing.y;
                rows = std::clamp(
                    static_cast<int>(std::floor(height / (cellSize.y + spacing.y) + 1e-4f)), 1,
                    count);
                columns = (count + rows - 1) / rows;
            }
            return;
        }
    }
}

engine::Vector2 GridLayoutGroup::PreferredSize() const {
    int columns = 0, rows = 0;
    // With a flexible constraint the shape comes from the group's present size, so the preferred
    // size depends on it too.
    GridShape(static_cast<int>(LayoutChildren().size()), columns, rows);
    auto span = [](int n, float cell, float gap) {
        // Without cells the result is zero, not minus one gap.
        return n > 0 ? n * cell + (n - 1) * gap : 0.0f;
    };
    return {span(columns, cellSize.x, spacing.x) + padding.horizontal(),
            span(rows, cellSize.y, spacing.y) + padding.vertical()};
}

bool GridLayoutGroup::TakeSettings() {
    return KeepCopy(_settings, std::tuple{cellSize, spacing, startCorner, startAxis, constraint,
                                          constraintCount});
}

void GridLayoutGroup::SetLayout() {
    if (!gameObject() || IsDestroyed())
        return;
    BeginLayout();
    const auto& children = LayoutChildren();
    const int count = static_cast<int>(children.size());
    int columns = 0, rows = 0;
    GridShape(count, columns, rows);
    // The shape is 0 by 0 here, and the loop would divide by it.
    if (count == 0)
        return;
    const engine::Vector2 own = RectSize(*gameObject());
    // Alignment moves the grid as one block, so a part-filled last row isn't aligned on its own.
    const engine::Vector2 block{columns * cellSize.x + (columns - 1) * spacing.x,
                                rows * cellSize.y + (rows - 1) * spacing.y};
    const engine::Vector2 align = AlignmentFactor();
    const engine::Vector2 start{padding.left + (own.x - padding.horizontal() - block.x) * align.x,
                                padding.top + (own.y - padding.vertical() - block.y) * align.y};
    const bool right = startCorner == Corner::UpperRight || startCorner == Corner::LowerRight;
    const bool lower = startCorner == Corner::LowerLeft || startCorner == Corner::LowerRight;
    for (int i = 0; i < count; ++i) {
        // With cell 5, three columns filled horizontally give column 2, row 1; three rows filled
        // vertically give column 1, row 2.
        int col = startAxis == Axis::Horizontal ? i % columns : i / rows;
        int row = startAxis == Axis::Horizontal ? i / columns : i % rows;
        // Mirrors within the block, so filling starts from the opposite edge while the block stays
        // put.
        if (right)
            col = columns - 1 - col;
        if (lower)
            row = rows - 1 - row;
        // Each child gets the cell size; its own and preferred sizes play no part.
        Place(*children[static_cast<std::size_t>(i)],
              {start.x + col * (cellSize.x + spacing.x), start.y + row * (cellSize.y + spacing.y)},
              cellSize, true);
    }
}

// ---- fitters ----------------------------------------------------------------------

void ContentSizeFitter::Update(float) {
    // The group may tick after this fitter, so its settings are checked here first; otherwise the
    // stamp below could still look current.
    if (auto group = GetComponent<LayoutGroup>())
        group->NoteSettingsChange();
    // The fit modes are plain fields that don't move the version, so they are compared directly.
    if (!_stamp.IsCurrent() || horizontalFit != _laidOutHorizontal ||
        verticalFit != _laidOutVertical)
        SetLayout();
}

void ContentSizeFitter::SetLayout() {
    if (!gameObject() || IsDestroyed())
        return;
    // Taken even when there is no group, so the fitter waits for the next change instead of
    // running on each tick.
    _stamp.Take();
    _laidOutHorizontal = horizontalFit;
    _laidOutVertical = verticalFit;
    auto group = GetComponent<LayoutGroup>();
    if (!group)
        return;
    const engine::Vector2 preferred = group->PreferredSize();
    auto& t = transform();
    const engine::GameObject* parent = gameObject()->parent();
    const engine::Vector2 p = parent ? RectSize(*parent) : engine::Vector2{};
    const engine::Vector2 min = t.anchorMin(), max = t.anchorMax();
    engine::Vector2 size = t.sizeDelta();
    // RectSize solved for the delta. To be 300 wide with anchors 0 to 0.5 under a parent of 400,
    // the delta is 300 - 200 = 100. An unconstrained axis keeps its delta.
    if (horizontalFit == FitMode::PreferredSize)
        size.x = preferred.x - p.x * (max.x - min.x);
    if (verticalFit == FitMode::PreferredSize)
        size.y = preferred.y - p.y * (max.y - min.y);
    t.SetSizeDelta(size);
}

void AspectRatioFitter::SetAspectMode(AspectMode mode) {
    _mode = mode;
    SetLayout();
}

void AspectRatioFitter::SetAspectRatio(float ratio) {
    // The ratio is used as a divisor, so it is kept well above zero.
    _ratio = std::clamp(ratio, 0.001f, 1000.0f);
    SetLayout();
}

void AspectRatioFitter::Update(float) {
    if (!_stamp.IsCurrent())
        SetLayout();
}

void AspectRatioFitter::SetLayout() {
    if (!gameObject() || IsDestroyed())
        return;
    _stamp.Take();
    // Switching to None leaves the rect as the last mode set it.
    if (_mode == AspectMode::None)
        return;
    auto& t = transform();
    const engine::GameObject* parent = gameObject()->parent();
    const engine::Vector2 p = parent ? RectSize(*parent) : engine::Vector2{};
    const engine::Vector2 own = RectSize(*gameObject());
    const engine::Vector2 min = t.anchorMin(), max = t.anchorMax();
    switch (_mode) {
        case AspectMode::WidthControlsHeight:
            // The width stays and the height follows, less the part the anchors already supply. A
            // width of 200 at ratio 2 needs a height of 100.
            t.SetSizeDelta({t.sizeDelta().x, own.x / _ratio - p.y * (max.y - min.y)});
            break;
        case AspectMode::HeightControlsWidth:
            t.SetSizeDelta({own.y * _ratio - p.x * (max.x - min.x), t.sizeDelta().y});
            break;
        case AspectMode::FitInParent:
        case AspectMode::EnvelopeParent: {
            // A parent without area has no usable proportions. The stamp is already taken, so the
            // next attempt waits for a change.
            if (p.x <= 0 || p.y <= 0)
                return;
            // For a 400 by 200 parent and ratio 1, wider is true: fitting takes the height and
            // gives 200 by 200, enveloping takes the width and gives 400 by 400.
            const bool wider = p.x / p.y > _ratio;
            const bool fit = _mode == AspectMode::FitInParent;
            const engine::Vector2 size = (wider == fit) ? engine::Vector2{p.y * _ratio, p.y}
                                                        : engine::Vector2{p.x, p.x / _ratio};
            // With stretched anchors the delta is the difference from the parent: 200 by 200
            // inside 400 by 200 is written as (-200, 0).
            t.SetAnchors({0, 0}, {1, 1});
            t.anchoredPosition = {};
            t.SetSizeDelta({size.x - p.x, size.y - p.y});
            break;
        }
        case AspectMode::None:
            break;
    }
}

namespace {
// Children come first because a group's preferred size is built from their sizes, which their own
// fitters may change.
void PostOrder(engine::GameObject& node) {
    if (node.IsDestroyed() || !node.activeInHierarchy())
        return;
    auto children = node.children();
    for (auto& child : children)
        PostOrder(*child);
    for (auto& group : node.GetComponents<LayoutGroup>())
        if (group->enabled())
            group->SetLayout();
    for (auto& fitter : node.GetComponents<ContentSizeFitter>())
        if (fitter->enabled())
            fitter->SetLayout();
}
// Parents come first because an aspect fitter and a group both work from sizes above or at their
// own level, which must be settled before the children use them.
void PreOrder(engine::GameObject& node) {
    if (node.IsDestroyed() || !node.activeInHierarchy())
        return;
    for (auto& fitter : node.GetComponents<AspectRatioFitter>())
        if (fitter->enabled())
            fitter->SetLayout();
    for (auto& group : node.GetComponents<LayoutGroup>())
        if (group->enabled())
            group->SetLayout();
    auto children = node.children();
    for (auto& child : children)
        PreOrder(*child);
}
}  // namespace

void LayoutRebuilder::ForceRebuildLayoutImmediate(engine::GameObject& root) {
    // This pass settles sizes from the leaves up, but a fitter resizes its rect after the group
    // there has placed its children. The second pass places them again against the final size,
    // which matters for centred or stretched children.
    PostOrder(root);
    PreOrder(root);
}

}  // namespace gorvane::ui
