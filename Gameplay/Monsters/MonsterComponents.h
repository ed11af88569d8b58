#pragma once
// The way from a monster object to its look and its animation state machine.
#include <memory>

#include "Platform/Engine/GameObject.h"

namespace gorvane {

class MonsterAnimationStateMachine;
class MonsterLayerSerializerComponent;

// Marker interfaces of the template.
class IMonsterComponents {
public:
    virtual ~IMonsterComponents() = default;
};
class IMonsterSerializeAnimationComponent {
public:
    virtual ~IMonsterSerializeAnimationComponent() = default;
};

class MonsterComponents : public engine::Component {
public:
    // Editor-set.
    std::shared_ptr<MonsterAnimationStateMachine> _animationStateMachine;
    std::shared_ptr<MonsterLayerSerializerComponent> _layerSerializerComponent;

    const std::shared_ptr<MonsterAnimationStateMachine>& AnimationStateMachine() const {
        return _animationStateMachine;
    }
    const std::shared_ptr<MonsterLayerSerializerComponent>& LayerSerializerComponent() const {
        return _layerSerializerComponent;
    }
};

class MonsterSerializeAnimationComponent : public engine::Component,
                                           public IMonsterSerializeAnimationComponent {};

}  // namespace gorvane
