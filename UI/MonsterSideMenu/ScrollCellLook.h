#pragma once
// The look of a cell along a snapping list: the cell's "scroll" animation sampled at the cell's
// place in the list (0..1), with the animator stopped, so the look is a pure function of that
// place. Shared by the side menu's and the carousel's cells.
#include <memory>

#include "Platform/Render2D/Animator.h"

namespace gorvane {

inline constexpr const char* ScrollCellState = "scroll";

// Samples "scroll" at `position` while the animator is active and enabled; the animator's speed
// becomes 0 in every case.
inline void ApplyScrollCellLook(const std::shared_ptr<render2d::Animator>& animator,
                                float position) {
    if (!animator)
        return;
    if (animator->isActiveAndEnabled())
        animator->Sample(ScrollCellState, position);
    animator->speed = 0;
}

// A controller holding the one "scroll" state that the cells' looks are sampled from.
inline std::shared_ptr<render2d::AnimatorController> ScrollCellController() {
    auto controller = std::make_shared<render2d::AnimatorController>();
    controller->defaultState = ScrollCellState;
    controller->states.push_back(render2d::AnimatorState{ScrollCellState, 1, false, {}});
    return controller;
}

}  // namespace gorvane
