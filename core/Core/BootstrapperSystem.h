#pragma once
// Placed in the first scene: before its first frame it opens the first screen
// through the screen manager behind the `Splash` overlay.
#include <memory>

#include "Platform/Tasks/Task.h"
#include "core/Core/SceneSystem.h"
#include "core/UI/ScreenData.h"

namespace gorvane {

class BootstrapperSystem : public SceneSystem {
public:
    // The screen the client shows first (scene data).
    std::shared_ptr<ScreenData> _firstScreenData;

    void LateSetup() override;

private:
    tasks::Task<void> OpenFirstScreenAsync();
};

}  // namespace gorvane
