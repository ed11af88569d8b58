/*
 * Sets up a canvas with a raycaster in the constructor, so objects made below it can be reached by
 * the pointer as soon as a test body runs.
 */
#pragma once
// A world with one canvas that takes input, and small builders for widgets.
#include <memory>
#include <string>

#include "Platform/Engine/Engine.h"
#include "Platform/UI/Canvas.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane::ui::testing {

class UiTest : public gorvane::testing::WorldTest {
protected:
    UiTest() {
        canvasObject = engine::GameObject::Create("Canvas");
        canvas = canvasObject->AddComponent<Canvas>();
        receiver = canvasObject->AddComponent<GraphicRaycaster>();
    }

    // A null parent means the canvas, which keeps the object within the receiver's reach.
    std::shared_ptr<engine::GameObject> Make(const std::string& name, engine::GameObject* parent = nullptr) {
        return engine::GameObject::Create(name, parent ? parent : canvasObject.get());
    }
    template <class T>
    std::shared_ptr<T> Widget(const std::string& name, engine::GameObject* parent = nullptr) {
        // Only the component is returned; callers get back to its object through gameObject().
        return Make(name, parent)->AddComponent<T>();
    }

    std::shared_ptr<engine::GameObject> canvasObject;
    std::shared_ptr<Canvas> canvas;
    std::shared_ptr<GraphicRaycaster> receiver;
};

}  // namespace gorvane::ui::testing
