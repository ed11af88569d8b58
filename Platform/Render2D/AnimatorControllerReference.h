#pragma once
// Gives the animator of its object the controller asset named by a content reference: the load
// starts when the object is created and is released with the object.
#include "Platform/Content/AssetReference.h"
#include "Platform/Engine/GameObject.h"

namespace gorvane::render2d {

class AnimatorControllerReference : public engine::Component {
public:
    // Editor-set.
    content::AssetReference controller;

protected:
    void Awake() override;
};

}  // namespace gorvane::render2d
