#pragma once
// Canvases, canvas groups and the canvas's input receiver, with the rules
// that decide whether an object is shown and whether the pointer reaches it.
#include <memory>
#include <string>

#include "Platform/Engine/GameObject.h"

namespace gorvane::ui {

enum class RenderMode {
    ScreenSpaceOverlay = 0,  // drawn over everything, no camera
    ScreenSpaceCamera = 1,   // drawn by a camera at a plane distance
    WorldSpace = 2,          // placed in the world, seen by a camera
};

// The root of a drawn user interface. Nested canvases share the input
// receiver of the nearest canvas above them that has one.
class Canvas : public engine::Component {
public:
    RenderMode renderMode() const { return _renderMode; }
    void SetRenderMode(RenderMode mode) { engine::LayoutVersion::Assign(_renderMode, mode); }
    // The camera that draws a camera or world canvas (opaque until the
    // engine has a camera component). Null for an overlay canvas.
    const std::shared_ptr<engine::Object>& worldCamera() const { return _worldCamera; }
    void SetWorldCamera(std::shared_ptr<engine::Object> camera) {
        _worldCamera = std::move(camera);
    }
    int sortingOrder() const { return _sortingOrder; }
    void SetSortingOrder(int order) { _sortingOrder = order; }
    // The named drawing layer the canvas belongs to ("Default" until set);
    // the sorting order orders canvases within one layer.
    const std::string& sortingLayerName() const { return _sortingLayerName; }
    void SetSortingLayerName(std::string name) { _sortingLayerName = std::move(name); }
    bool overrideSorting() const { return _overrideSorting; }
    void SetOverrideSorting(bool value) { _overrideSorting = value; }
    float scaleFactor() const { return _scaleFactor; }
    void SetScaleFactor(float factor) {
        if (factor > 0)
            engine::LayoutVersion::Assign(_scaleFactor, factor);
    }
    float planeDistance() const { return _planeDistance; }
    void SetPlaneDistance(float distance) { _planeDistance = distance; }

    // True when no enabled canvas is above this one.
    bool isRootCanvas() const;
    // The topmost enabled canvas of this one's hierarchy (itself when root).
    std::shared_ptr<Canvas> rootCanvas() const;

private:
    RenderMode _renderMode = RenderMode::ScreenSpaceOverlay;
    std::shared_ptr<engine::Object> _worldCamera;
    int _sortingOrder = 0;
    std::string _sortingLayerName = "Default";
    bool _overrideSorting = false;
    float _scaleFactor = 1;
    float _planeDistance = 100;
};

// Alpha, interactability and pointer blocking of a whole subtree. Groups
// combine down the hierarchy (alpha multiplies, interactable and blocking
// need every group) until a group that ignores its parents.
class CanvasGroup : public engine::Component {
public:
    float alpha() const { return _alpha; }
    void SetAlpha(float alpha);
    bool interactable() const { return _interactable; }
    void SetInteractable(bool interactable);
    bool blocksRaycasts() const { return _blocksRaycasts; }
    void SetBlocksRaycasts(bool blocks) { _blocksRaycasts = blocks; }
    bool ignoreParentGroups() const { return _ignoreParentGroups; }
    void SetIgnoreParentGroups(bool ignore);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void RefreshSelectablesBelow();
    float _alpha = 1;
    bool _interactable = true;
    bool _blocksRaycasts = true;
    bool _ignoreParentGroups = false;
};

// The canvas's input receiver: while enabled (and active), the pointer
// reaches the canvas's objects; switched off, the canvas takes no input.
class GraphicRaycaster : public engine::Component {
public:
    bool ignoreReversedGraphics = true;
};

// Marks a layer that takes the pointer for everything drawn under it while it is shown and
// reached by the pointer (a popover, a dialogue, a busy overlay): the pointer then reaches only
// the objects at or below it and those drawn over it. Drawing order: the root canvas's sorting
// order, then the scene loaded later, then the later object in the hierarchy.
class PointerShield : public engine::Component {};

// The shown shield drawn over `object` that keeps the pointer from it, or null.
std::shared_ptr<PointerShield> ShieldOver(const engine::GameObject& object);
// Why the pointer cannot reach `object` although it is shown: "'<shield path>' is over it",
// or an empty text.
std::string ShieldBlocker(const engine::GameObject& object);

// The nearest enabled canvas at or above `object`, or null.
std::shared_ptr<Canvas> FindCanvas(const engine::GameObject& object);
// The input receiver that serves `object`'s canvas (searched up through
// nested canvases), or null.
std::shared_ptr<GraphicRaycaster> FindInputReceiver(const engine::GameObject& object);
// The alpha the canvas groups at and above `object` leave it.
float EffectiveAlpha(const engine::GameObject& object);
// True when every canvas group at and above `object` is interactable.
bool GroupsAllowInteraction(const engine::GameObject& object);
// Shown: active in hierarchy, on an enabled canvas (when under one) and not
// faded out by its canvas groups.
bool IsVisible(const engine::GameObject& object);
// Why the pointer cannot reach `object` now (inactive, a canvas group that
// lets the pointer through, no canvas, input receiver missing or off), or an
// empty text when it can.
std::string RaycastBlocker(const engine::GameObject& object);
inline bool ReceivesRaycasts(const engine::GameObject& object) {
    return RaycastBlocker(object).empty();
}

// "Root/Child/Object": the names from the scene root down.
std::string PathOf(const engine::GameObject& object);

}  // namespace gorvane::ui
