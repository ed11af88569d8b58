#pragma once
// Switches editor-only behaviours off in shipped builds.
#include <memory>
#include <vector>

#include "Platform/Engine/GameObject.h"

namespace gorvane {

class DisableOnBuild : public engine::Component {
public:
    std::vector<std::shared_ptr<engine::Component>> _targets;

protected:
    void Awake() override;
};

}  // namespace gorvane
