#include "UI/Profile/ProfileIcons.h"

namespace gorvane {

// The avatar records arrive with the avatar loader; until then the images keep what the scene
// gives them.
tasks::Task<void> ProfileIcons::SetIconAsync(std::shared_ptr<ui::Image>, std::string) {
    return tasks::CompletedTask();
}

}  // namespace gorvane
