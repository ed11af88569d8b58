#pragma once
// The icons of the profile: avatars by their ids and the stat icons by their
// keys, both avatar records of the remote content.
#include <memory>
#include <string>

#include "Platform/Tasks/Task.h"
#include "Platform/UI/Graphic.h"

namespace gorvane {

struct ProfileIcons {
    // Puts the icon of record `id` into `image`; a missing record leaves it as it was.
    static tasks::Task<void> SetIconAsync(std::shared_ptr<ui::Image> image, std::string id);
};

}  // namespace gorvane
