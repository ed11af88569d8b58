#pragma once
// Layout: the size of a rect, the layout groups that place their active
// children (vertical, horizontal, grid; padding, spacing, alignment), the
// fitters that size a rect from its layout or keep an aspect ratio.
//
// A laid-out child hangs from the group's top-left corner: its anchors are
// set to (0, 1), its anchored position to its slot (moved by its pivot) and,
// when the group controls it, its size delta to the slot size. Groups and
// fitters lay out when enabled and, as they tick, after anything they read
// changed (the layout version moved, the screen size or their own settings
// changed); LayoutRebuilder lays a subtree out at once.
#include <cstdint>
#include <tuple>
#include <vector>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Math.h"

namespace gorvane::ui {

// The size of an object's rect: its parent's size times the anchor span
// plus its size delta; a root canvas covers the screen (over its scale
// factor).
engine::Vector2 RectSize(const engine::GameObject& object);

struct RectOffset {
    float left = 0, right = 0, top = 0, bottom = 0;
    float horizontal() const { return left + right; }
    float vertical() const { return top + bottom; }
    friend bool operator==(const RectOffset&, const RectOffset&) = default;
};

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

// Per-child layout settings (optional).
class LayoutElement : public engine::Component {
public:
    bool ignoreLayout() const { return _ignoreLayout; }
    void SetIgnoreLayout(bool ignore) { engine::LayoutVersion::Assign(_ignoreLayout, ignore); }
    // Negative: unset (the rect's own size is used).
    float preferredWidth() const { return _preferredWidth; }
    void SetPreferredWidth(float width) { engine::LayoutVersion::Assign(_preferredWidth, width); }
    float preferredHeight() const { return _preferredHeight; }
    void SetPreferredHeight(float height) {
        engine::LayoutVersion::Assign(_preferredHeight, height);
    }

private:
    bool _ignoreLayout = false;
    float _preferredWidth = -1;
    float _preferredHeight = -1;
};

// What a layout last ran at: the layout version and the screen size.
class LayoutStamp {
public:
    // Remembers the present state; taken before laying out, so a change made
    // while laying out (or later) is seen as new.
    void Take();
    // True while nothing a layout reads changed since Take.
    bool IsCurrent() const;

private:
    static void ScreenSize(int& width, int& height);
    std::uint64_t _version = 0;
    int _screenWidth = 0;
    int _screenHeight = 0;
    bool _taken = false;
};

class LayoutGroup : public engine::Component {
public:
    LayoutGroup() { EnableUpdate(); }
    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    // Places the children now.
    virtual void SetLayout() = 0;
    // The size the children need, padding included.
    virtual engine::Vector2 PreferredSize() const = 0;
    // Counts a layout change when a setting differs from the ones seen last
    // (settings are plain fields, so the group looks as it ticks).
    void NoteSettingsChange();

protected:
    void OnEnable() override { SetLayout(); }
    void Update(float) override;
    // Called by SetLayout before it places anything.
    void BeginLayout() { _stamp.Take(); }
    // True when a setting of the subclass differs from the copy it keeps;
    // keeps the new ones (with KeepCopy).
    virtual bool TakeSettings() = 0;
    // The copy kept is a tuple of the settings' values, made in the order
    // they are declared.
    template <class Settings>
    static bool KeepCopy(Settings& kept, const Settings& now) {
        if (now == kept)
            return false;
        kept = now;
        return true;
    }
    // The active children that take part, in order.
    const std::vector<engine::GameObject*>& LayoutChildren() const;
    // A child's own size (its layout element's preferred size when set).
    static engine::Vector2 ChildSize(const engine::GameObject& child);
    static void Place(engine::GameObject& child, engine::Vector2 slot, engine::Vector2 size,
                      bool setSize);
    // 0, 0.5 or 1 along each axis for the alignment.
    engine::Vector2 AlignmentFactor() const;

    // LayoutChildren, with each one's ChildSize in _childSizes when `withSizes`.
    const std::vector<engine::GameObject*>& CollectChildren(bool withSizes) const;
    mutable std::vector<engine::Vector2> _childSizes;

private:
    mutable std::vector<engine::GameObject*> _children;
    LayoutStamp _stamp;
    std::tuple<RectOffset, TextAnchor> _settings{padding, childAlignment};
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0;
    // The group sets the children's sizes (width, height) ...
    bool childControlWidth = false;
    bool childControlHeight = false;
    // ... stretching them across the group on the cross axis (and sharing
    // spare room on the main axis).
    bool childForceExpandWidth = true;
    bool childForceExpandHeight = true;
    bool reverseArrangement = false;

    void SetLayout() override;
    engine::Vector2 PreferredSize() const override;

protected:
    explicit HorizontalOrVerticalLayoutGroup(bool vertical) : _vertical(vertical) {}
    bool TakeSettings() override;

private:
    bool _vertical;
    std::tuple<float, bool, bool, bool, bool, bool> _settings{spacing,
                                                              childControlWidth,
                                                              childControlHeight,
                                                              childForceExpandWidth,
                                                              childForceExpandHeight,
                                                              reverseArrangement};
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
};

class GridLayoutGroup : public LayoutGroup {
public:
    enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
    enum class Axis { Horizontal, Vertical };
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

    engine::Vector2 cellSize{100, 100};
    engine::Vector2 spacing;
    Corner startCorner = Corner::UpperLeft;
    Axis startAxis = Axis::Horizontal;
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;

    void SetLayout() override;
    engine::Vector2 PreferredSize() const override;
    // Columns and rows for `count` cells.
    void GridShape(int count, int& columns, int& rows) const;

protected:
    bool TakeSettings() override;

private:
    std::tuple<engine::Vector2, engine::Vector2, Corner, Axis, Constraint, int> _settings{
        cellSize, spacing, startCorner, startAxis, constraint, constraintCount};
};

// Sizes its own rect to its layout group's preferred size on the chosen axes.
class ContentSizeFitter : public engine::Component {
public:
    enum class FitMode { Unconstrained, PreferredSize };
    ContentSizeFitter() { EnableUpdate(); }
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;
    void SetLayout();

protected:
    void OnEnable() override { SetLayout(); }
    void Update(float) override;

private:
    LayoutStamp _stamp;
    // The modes the last layout ran with.
    FitMode _laidOutHorizontal = FitMode::Unconstrained;
    FitMode _laidOutVertical = FitMode::Unconstrained;
};

// Keeps its rect at an aspect ratio (width over height).
class AspectRatioFitter : public engine::Component {
public:
    enum class AspectMode {
        None,
        WidthControlsHeight,
        HeightControlsWidth,
        FitInParent,
        EnvelopeParent
    };
    AspectRatioFitter() { EnableUpdate(); }

    AspectMode aspectMode() const { return _mode; }
    void SetAspectMode(AspectMode mode);
    float aspectRatio() const { return _ratio; }
    void SetAspectRatio(float ratio);
    void SetLayout();

protected:
    void OnEnable() override { SetLayout(); }
    void Update(float) override;

private:
    AspectMode _mode = AspectMode::None;
    float _ratio = 1;
    LayoutStamp _stamp;
};

struct LayoutRebuilder {
    // Lays out `root` and everything below it now, innermost first.
    static void ForceRebuildLayoutImmediate(engine::GameObject& root);
};

}  // namespace gorvane::ui
