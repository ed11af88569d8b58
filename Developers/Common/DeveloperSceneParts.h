#pragma once
// Building blocks of the developer scenes.
#include <memory>
#include <string>

#include "Platform/Engine/GameObject.h"
#include "Platform/UI/Canvas.h"

namespace gorvane::developers {

// A scene's root: a canvas with its group and input receiver, so its buttons take clicks.
inline std::shared_ptr<engine::GameObject> CanvasRoot(std::string name) {
    auto root = engine::GameObject::Create(std::move(name));
    root->AddComponent<ui::Canvas>();
    root->AddComponent<ui::CanvasGroup>();
    root->AddComponent<ui::GraphicRaycaster>();
    return root;
}

}  // namespace gorvane::developers
