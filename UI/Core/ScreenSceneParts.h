#pragma once
// Building blocks of the scene builders of screens.
#include <memory>
#include <string>

#include "Platform/Engine/GameObject.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Layout.h"
#include "Platform/UI/ScrollRect.h"
#include "Platform/UI/Selectable.h"

namespace gorvane::scene_parts {

// A screen's root object: a canvas with its group and input receiver, and the
// screen component S wired to both.
template <class S>
std::shared_ptr<S> AddScreenRoot(std::string name) {
    auto root = engine::GameObject::Create(std::move(name));
    root->AddComponent<ui::Canvas>();
    auto group = root->AddComponent<ui::CanvasGroup>();
    auto receiver = root->AddComponent<ui::GraphicRaycaster>();
    auto screen = root->AddComponent<S>();
    screen->_canvasGroup = group;
    screen->_inputReceiver = receiver;
    return screen;
}

// A child object carrying an image.
inline std::shared_ptr<engine::GameObject> Child(engine::GameObject& parent, std::string name) {
    auto child = engine::GameObject::Create(std::move(name), &parent);
    child->AddComponent<ui::Image>();
    return child;
}

// A button on an image child, the image as its target graphic.
inline std::shared_ptr<ui::Button> AddButton(engine::GameObject& parent, std::string name) {
    auto object = Child(parent, std::move(name));
    auto button = object->AddComponent<ui::Button>();
    button->SetTargetGraphic(object->GetComponent<ui::Image>());
    return button;
}

inline std::shared_ptr<ui::Label> AddLabel(engine::GameObject& parent, std::string name,
                                           std::string text = {}) {
    auto label = engine::GameObject::Create(std::move(name), &parent)->AddComponent<ui::Label>();
    label->SetText(std::move(text));
    return label;
}

// A button (as above) with a "Label" child that shows `caption`.
inline std::shared_ptr<ui::Button> AddButton(engine::GameObject& parent, std::string name,
                                             std::string caption) {
    auto button = AddButton(parent, std::move(name));
    AddLabel(*button->gameObject(), "Label", std::move(caption));
    return button;
}

// A vertical scroll list `name`: a scroll rect whose `Viewport/Content` (its `content()`) stacks
// the rows from the top.
inline std::shared_ptr<ui::ScrollRect> AddVerticalList(engine::GameObject& parent,
                                                       std::string name) {
    auto object = engine::GameObject::Create(std::move(name), &parent);
    auto list = object->AddComponent<ui::ScrollRect>();
    auto viewport = engine::GameObject::Create("Viewport", object.get());
    auto content = engine::GameObject::Create("Content", viewport.get());
    content->AddComponent<ui::VerticalLayoutGroup>();
    list->SetViewport(viewport);
    list->SetContent(content);
    list->SetHorizontal(false);
    return list;
}

}  // namespace gorvane::scene_parts
