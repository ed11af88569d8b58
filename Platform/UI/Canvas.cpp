#include "Platform/UI/Canvas.h"

#include <algorithm>
#include <vector>

#include "Platform/UI/Selectable.h"

namespace gorvane::ui {

namespace {
template <class T>
std::shared_ptr<T> EnabledOn(const engine::GameObject& object) {
    for (const auto& c : object.components())
        if (auto t = std::dynamic_pointer_cast<T>(c); t && t->enabled() && !t->IsDestroyed()) return t;
    return nullptr;
}
}  // namespace

bool Canvas::isRootCanvas() const {
    for (engine::GameObject* o = gameObject() ? gameObject()->parent() : nullptr; o; o = o->parent())
        if (EnabledOn<Canvas>(*o)) return false;
    return true;
}

std::shared_ptr<Canvas> Canvas::rootCanvas() const {
    auto root = std::static_pointer_cast<Canvas>(std::const_pointer_cast<Object>(shared_from_this()));
    for (engine::GameObject* o = gameObject() ? gameObject()->parent() : nullptr; o; o = o->parent())
        if (auto c = EnabledOn<Canvas>(*o)) root = c;
    return root;
}

void CanvasGroup::SetAlpha(float alpha) { _alpha = engine::Clamp01(alpha); }

void CanvasGroup::SetInteractable(bool interactable) {
    if (_interactable == interactable) return;
    _interactable = interactable;
    RefreshSelectablesBelow();
}

void CanvasGroup::SetIgnoreParentGroups(bool ignore) {
    if (_ignoreParentGroups == ignore) return;
    _ignoreParentGroups = ignore;
    RefreshSelectablesBelow();
}

void CanvasGroup::OnEnable() { RefreshSelectablesBelow(); }
void CanvasGroup::OnDisable() { RefreshSelectablesBelow(); }

void CanvasGroup::RefreshSelectablesBelow() {
    if (!gameObject() || gameObject()->IsDestroyed()) return;
    for (auto& s : gameObject()->GetComponentsInChildren<Selectable>(true)) s->RefreshState();
}

std::shared_ptr<Canvas> FindCanvas(const engine::GameObject& object) {
    for (const engine::GameObject* o = &object; o; o = o->parent())
        if (auto c = EnabledOn<Canvas>(*o)) return c;
    return nullptr;
}

std::shared_ptr<GraphicRaycaster> FindInputReceiver(const engine::GameObject& object) {
    for (const engine::GameObject* o = &object; o; o = o->parent()) {
        if (!EnabledOn<Canvas>(*o)) continue;
        if (auto r = o->GetComponent<GraphicRaycaster>()) return r;
    }
    return nullptr;
}

float EffectiveAlpha(const engine::GameObject& object) {
    float alpha = 1;
    for (const engine::GameObject* o = &object; o; o = o->parent()) {
        bool stop = false;
        for (const auto& c : o->components()) {
            auto* group = dynamic_cast<CanvasGroup*>(c.get());
            if (!group || !group->enabled()) continue;
            alpha *= group->alpha();
            stop = stop || group->ignoreParentGroups();
        }
        if (stop) break;
    }
    return alpha;
}

bool GroupsAllowInteraction(const engine::GameObject& object) {
    for (const engine::GameObject* o = &object; o; o = o->parent()) {
        bool stop = false;
        for (const auto& c : o->components()) {
            auto* group = dynamic_cast<CanvasGroup*>(c.get());
            if (!group || !group->enabled()) continue;
            if (!group->interactable()) return false;
            stop = stop || group->ignoreParentGroups();
        }
        if (stop) break;
    }
    return true;
}

bool IsVisible(const engine::GameObject& object) {
    if (object.IsDestroyed() || !object.activeInHierarchy()) return false;
    return EffectiveAlpha(object) > 0;
}

std::string RaycastBlocker(const engine::GameObject& object) {
    if (object.IsDestroyed()) return "the object is destroyed";
    if (!object.activeInHierarchy()) return "the object is not active";
    for (const engine::GameObject* o = &object; o; o = o->parent()) {
        bool stop = false;
        for (const auto& c : o->components()) {
            auto* group = dynamic_cast<CanvasGroup*>(c.get());
            if (!group || !group->enabled()) continue;
            if (!group->blocksRaycasts())
                return "canvas group on '" + PathOf(*o) + "' lets the pointer through";
            stop = stop || group->ignoreParentGroups();
        }
        if (stop) break;
    }
    auto canvas = FindCanvas(object);
    if (!canvas) return "it is on no canvas";
    auto receiver = FindInputReceiver(object);
    if (!receiver) return "canvas '" + PathOf(*canvas->gameObject()) + "' has no input receiver";
    if (!receiver->isActiveAndEnabled())
        return "the input receiver of canvas '" + PathOf(*receiver->gameObject()) + "' is off";
    return {};
}

std::string PathOf(const engine::GameObject& object) {
    std::vector<const engine::GameObject*> chain;
    for (const engine::GameObject* o = &object; o; o = o->parent()) chain.push_back(o);
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!path.empty()) path += '/';
        path += (*it)->name();
    }
    return path;
}

}  // namespace gorvane::ui
