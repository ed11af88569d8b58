/*
 * Answers questions about a UI object by walking from it up through its parents and reading the
 * canvases and canvas groups met on the way. No result is cached, so each query reflects the
 * hierarchy as it stands. Text results name the first obstacle found, and an empty text means
 * there is none. The shield test builds on the others: it gathers shields from the scenes, drops
 * those that are hidden or out of the pointer's reach, and compares draw order. Group setters that
 * affect interaction push a refresh down to the selectables below.
 */
#include "Platform/UI/Canvas.h"

#include <algorithm>
#include <vector>

#include "Platform/Engine/Engine.h"
#include "Platform/UI/Selectable.h"

namespace gorvane::ui {

namespace {
// Returns the first component of type T that is enabled and not destroyed, or null. It does not
// look at whether the object is active, so callers that care about that must test it themselves.
template <class T>
std::shared_ptr<T> EnabledOn(const engine::GameObject& object) {
    for (const auto& c : object.components())
        if (auto t = std::dynamic_pointer_cast<T>(c); t && t->enabled() && !t->IsDestroyed())
            return t;
    return nullptr;
}
}  // namespace

bool Canvas::isRootCanvas() const {
    // The walk starts at the parent, so this canvas never counts as one above itself.
    for (engine::GameObject* o = gameObject() ? gameObject()->parent() : nullptr; o;
         o = o->parent())
        if (EnabledOn<Canvas>(*o))
            return false;
    return true;
}

std::shared_ptr<Canvas> Canvas::rootCanvas() const {
    // Inside a const method shared_from_this yields a pointer to const, hence the const cast.
    // Starting with this canvas makes it the answer when no enabled canvas is above, even if it is
    // disabled itself.
    auto root =
        std::static_pointer_cast<Canvas>(std::const_pointer_cast<Object>(shared_from_this()));
    // There is no early exit: each enabled canvas found higher up replaces the last, which leaves
    // the topmost.
    for (engine::GameObject* o = gameObject() ? gameObject()->parent() : nullptr; o;
         o = o->parent())
        if (auto c = EnabledOn<Canvas>(*o))
            root = c;
    return root;
}

void CanvasGroup::SetAlpha(float alpha) {
    _alpha = engine::Clamp01(alpha);
}

void CanvasGroup::SetInteractable(bool interactable) {
    // An unchanged value returns early, which spares a walk over the whole subtree.
    if (_interactable == interactable)
        return;
    _interactable = interactable;
    RefreshSelectablesBelow();
}

void CanvasGroup::SetIgnoreParentGroups(bool ignore) {
    if (_ignoreParentGroups == ignore)
        return;
    // Store the flag before refreshing, so that selectables which read it during the refresh see
    // the new value.
    _ignoreParentGroups = ignore;
    RefreshSelectablesBelow();
}

// GroupsAllowInteraction skips disabled groups, so switching a group on or off can change its
// answer for everything below. Both hooks therefore refresh.
void CanvasGroup::OnEnable() {
    RefreshSelectablesBelow();
}
void CanvasGroup::OnDisable() {
    RefreshSelectablesBelow();
}

void CanvasGroup::RefreshSelectablesBelow() {
    // A group can be without an object, or on one already destroyed; there is nothing to refresh
    // then.
    if (!gameObject() || gameObject()->IsDestroyed())
        return;
    for (auto& s : gameObject()->GetComponentsInChildren<Selectable>(true))
        s->RefreshState();
}

std::shared_ptr<Canvas> FindCanvas(const engine::GameObject& object) {
    for (const engine::GameObject* o = &object; o; o = o->parent())
        if (auto c = EnabledOn<Canvas>(*o))
            return c;
    return nullptr;
}

std::shared_ptr<GraphicRaycaster> FindInputReceiver(const engine::GameObject& object) {
    for (const engine::GameObject* o = &object; o; o = o->parent()) {
        // A receiver counts only on an object that also carries an enabled canvas; otherwise the
        // search moves on to the parent.
        if (!EnabledOn<Canvas>(*o))
            continue;
        // The receiver is returned even when it is switched off, which lets RaycastBlocker tell a
        // missing receiver from a disabled one.
        if (auto r = o->GetComponent<GraphicRaycaster>())
            return r;
    }
    return nullptr;
}

float EffectiveAlpha(const engine::GameObject& object) {
    float alpha = 1;
    // Groups of 0.5 on the object and 0.5 on its parent give 0.25. If the object's own group
    // ignores its parents, the walk ends there and the result is 0.5.
    for (const engine::GameObject* o = &object; o; o = o->parent()) {
        bool stop = false;
        for (const auto& c : o->components()) {
            auto* group = dynamic_cast<CanvasGroup*>(c.get());
            if (!group || !group->enabled())
                continue;
            alpha *= group->alpha();
            // The flag is acted on only after the inner loop, so every enabled group on the same
            // object still counts, whatever the component order.
            stop = stop || group->ignoreParentGroups();
        }
        if (stop)
            break;
    }
    return alpha;
}

bool GroupsAllowInteraction(const engine::GameObject& object) {
    for (const engine::GameObject* o = &object; o; o = o->parent()) {
        bool stop = false;
        for (const auto& c : o->components()) {
            auto* group = dynamic_cast<CanvasGroup*>(c.get());
            if (!group || !group->enabled())
                continue;
            // One enabled group that is not interactable settles the answer, unless a group nearer
            // the object has already stopped the walk.
            if (!group->interactable())
                return false;
            stop = stop || group->ignoreParentGroups();
        }
        if (stop)
            break;
    }
    return true;
}

bool IsVisible(const engine::GameObject& object) {
    if (object.IsDestroyed() || !object.activeInHierarchy())
        return false;
    // Alphas multiply, so a single group at 0 that is within reach hides the object whatever the
    // others hold.
    return EffectiveAlpha(object) > 0;
}

// Checks run from the object outward: its own state, then the groups, then the canvas and its
// receiver. The first failure is reported, so later obstacles stay unmentioned.
std::string RaycastBlocker(const engine::GameObject& object) {
    if (object.IsDestroyed())
        return "the object is destroyed";
    if (!object.activeInHierarchy())
        return "the object is not active";
    for (const engine::GameObject* o = &object; o; o = o->parent()) {
        bool stop = false;
        for (const auto& c : o->components()) {
            auto* group = dynamic_cast<CanvasGroup*>(c.get());
            if (!group || !group->enabled())
                continue;
            if (!group->blocksRaycasts())
                return "canvas group on '" + PathOf(*o) + "' lets the pointer through";
            stop = stop || group->ignoreParentGroups();
        }
        if (stop)
            break;
    }
    auto canvas = FindCanvas(object);
    if (!canvas)
        return "it is on no canvas";
    // The receiver may sit on a canvas higher up than the nearest one, so the message for a
    // missing receiver names the nearest canvas while the message for a disabled one names the
    // receiver's own object.
    auto receiver = FindInputReceiver(object);
    if (!receiver)
        return "canvas '" + PathOf(*canvas->gameObject()) + "' has no input receiver";
    if (!receiver->isActiveAndEnabled())
        return "the input receiver of canvas '" + PathOf(*receiver->gameObject()) + "' is off";
    return {};
}

// The walk collects names from the object upward, so the chain is read in reverse to put the root
// first.
std::string PathOf(const engine::GameObject& object) {
    std::vector<const engine::GameObject*> chain;
    for (const engine::GameObject* o = &object; o; o = o->parent())
        chain.push_back(o);
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!path.empty())
            path += '/';
        path += (*it)->name();
    }
    return path;
}

namespace {

// Where an object is drawn: later keys draw over earlier ones.
struct DrawKey {
    int sortingOrder = 0;
    int scene = 0;
    std::vector<int> siblings;  // the sibling index of each object from the root down

    friend bool operator<(const DrawKey& a, const DrawKey& b) {
        if (a.sortingOrder != b.sortingOrder)
            return a.sortingOrder < b.sortingOrder;
        if (a.scene != b.scene)
            return a.scene < b.scene;
        // Vectors compare element by element and a prefix sorts first: {0,1} < {0,1,0} < {0,2}. A
        // child thus draws over its parent, and a later sibling over the whole subtree of an
        // earlier one.
        return a.siblings < b.siblings;
    }
};

DrawKey KeyOf(const engine::GameObject& object, const engine::SceneManager& scenes) {
    DrawKey key;
    if (auto canvas = FindCanvas(object)) {
        // A nested canvas that overrides the sorting sorts on its own; others take the root's.
        std::shared_ptr<Canvas> sorting = canvas;
        // Climbs until a canvas overrides sorting, else ends on the topmost. A nested canvas of
        // order 5 under a root of order 2 gives 2, or 5 if the nested one overrides.
        for (const engine::GameObject* o = canvas->gameObject(); o; o = o->parent())
            if (auto c = EnabledOn<Canvas>(*o)) {
                sorting = c;
                if (c->overrideSorting())
                    break;
            }
        key.sortingOrder = sorting->sortingOrder();
    }
    const auto& loaded = scenes.loadedScenes();
    const engine::Scene* scene = object.scene();
    key.scene = static_cast<int>(loaded.size());  // kept across loads: over the loaded scenes
    for (std::size_t i = 0; i < loaded.size(); ++i)
        if (loaded[i].get() == scene)
            key.scene = static_cast<int>(i);
    std::vector<const engine::GameObject*> chain;
    for (const engine::GameObject* o = &object; o; o = o->parent())
        chain.push_back(o);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        // Objects with a parent give their sibling index; a root has none to ask, so its place is
        // looked up in the scene's list of roots.
        if ((*it)->parent()) {
            key.siblings.push_back((*it)->GetSiblingIndex());
        } else if (scene) {
            const auto& roots = scene->GetRootGameObjects();
            int index = 0;
            for (std::size_t i = 0; i < roots.size(); ++i)
                if (roots[i].get() == *it)
                    index = static_cast<int>(i);
            key.siblings.push_back(index);
        }
    }
    return key;
}

// Identity is compared by address, and an object counts as being at or below itself.
bool IsAtOrBelow(const engine::GameObject& object, const engine::GameObject& top) {
    for (const engine::GameObject* o = &object; o; o = o->parent())
        if (o == &top)
            return true;
    return false;
}

void CollectShields(const engine::GameObject& object,
                    std::vector<std::shared_ptr<PointerShield>>& shields) {
    // An inactive object ends the descent, since nothing below it can be active in the hierarchy.
    if (object.IsDestroyed() || !object.activeInHierarchy())
        return;
    if (auto shield = EnabledOn<PointerShield>(object))
        shields.push_back(shield);
    for (const auto& child : object.children())
        CollectShields(*child, shields);
}

}  // namespace

std::shared_ptr<PointerShield> ShieldOver(const engine::GameObject& object) {
    engine::Engine* engine = engine::Engine::Current();
    if (!engine)
        return nullptr;
    auto& scenes = engine->scenes();
    std::vector<std::shared_ptr<PointerShield>> shields;
    // This is a copy, so adding the persistent scene leaves the manager's own list untouched.
    std::vector<std::shared_ptr<engine::Scene>> all = scenes.loadedScenes();
    all.push_back(scenes.dontDestroyOnLoadScene());
    for (const auto& scene : all)
        for (const auto& root : scene->GetRootGameObjects())
            CollectShields(*root, shields);
    // Building draw keys walks the hierarchy, so leave before that when there are no shields.
    if (shields.empty())
        return nullptr;
    const DrawKey target = KeyOf(object, scenes);
    std::shared_ptr<PointerShield> top;
    DrawKey topKey;
    for (const auto& shield : shields) {
        const engine::GameObject& layer = *shield->gameObject();
        // A shield does not block its own contents, and one that is faded out or lets the pointer
        // through blocks nothing.
        if (IsAtOrBelow(object, layer) || !IsVisible(layer) || !ReceivesRaycasts(layer))
            continue;
        const DrawKey key = KeyOf(layer, scenes);
        // The comparison is strict, so a shield with the same key as the object does not cover it.
        if (!(target < key))
            continue;
        // Of several covering shields, the one drawn last wins.
        if (!top || topKey < key) {
            top = shield;
            topKey = key;
        }
    }
    return top;
}

std::string ShieldBlocker(const engine::GameObject& object) {
    if (auto shield = ShieldOver(object))
        return "'" + PathOf(*shield->gameObject()) + "' is over it";
    return {};
}

}  // namespace gorvane::ui
