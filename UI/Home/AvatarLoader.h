#pragma once
// Player avatars by id: the remote content holds, under each avatar id, an AvatarData record
// that points to the icon sprite. AvatarLoader turns an id into its icon.
#include <memory>
#include <string>

#include "Platform/Content/AssetReference.h"
#include "Platform/Engine/Assets.h"
#include "Platform/Engine/Object.h"
#include "Platform/Tasks/Task.h"
#include "Platform/UI/Graphic.h"

namespace gorvane {

// One avatar's record in the remote content: a JSON document {"_iconSprite": "<sprite key>"}
// under the avatar id.
class AvatarData : public engine::Object {
public:
    content::AssetReference _iconSprite;

    const content::AssetReference& IconSpriteRef() const { return _iconSprite; }
};

class AvatarLoader {
public:
    AvatarLoader() = delete;

    // Puts the icon of avatar `sourceId` into `targetImage`; the sprite is released when the
    // image's object is destroyed. A missing id or record is logged and leaves the image as it
    // was; a failing sprite load fails the task. Callers start it without waiting.
    static tasks::Task<void> SetAvatarDataAsync(std::shared_ptr<ui::Image> targetImage,
                                                std::string sourceId);
    // The icon of avatar `sourceId`, owned by the caller from then on (never released by the
    // loader); null for a missing id or record.
    static tasks::Task<std::shared_ptr<engine::Sprite>> LoadAvatarDataAsync(std::string sourceId);
};

}  // namespace gorvane
