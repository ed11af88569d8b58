/*
 * Derives world position and scale on demand by walking up the parents; rotation plays no part.
 * Position is the parent's position plus the local one times the parent's lossy scale, which
 * SetPosition inverts. Find walks down by child name.
 */
#include "Platform/Engine/GameObject.h"

namespace gorvane::engine {

GameObject* Transform::parent() const {
    return _owner.parent();
}

Vector3 Transform::lossyScale() const {
    Vector3 scale = localScale;
    for (GameObject* p = _owner.parent(); p; p = p->parent())
        scale = Scale(scale, p->transform().localScale);
    return scale;
}

Vector3 Transform::position() const {
    GameObject* p = _owner.parent();
    if (!p)
        return localPosition;
    return p->transform().position() + Scale(localPosition, p->transform().lossyScale());
}

void Transform::SetPosition(Vector3 world) {
    GameObject* p = _owner.parent();
    if (!p) {
        localPosition = world;
        return;
    }
    const Vector3 origin = p->transform().position();
    const Vector3 scale = p->transform().lossyScale();
    // An axis the parent scales by 0 can't be inverted and gets 0. Origin 10, scale 2 and world 16
    // give local 3.
    auto div = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
    localPosition = {div(world.x - origin.x, scale.x), div(world.y - origin.y, scale.y),
                     div(world.z - origin.z, scale.z)};
}

GameObject* Transform::Find(std::string_view path) const {
    const GameObject* current = &_owner;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        // Skipped, so "A//B" equals "A/B"; an empty path gives the owner.
        if (part.empty())
            continue;
        current = current->Child(part);
        if (!current)
            return nullptr;
    }
    return const_cast<GameObject*>(current);
}

}  // namespace gorvane::engine
