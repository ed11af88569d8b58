#pragma once
// Item presentation data: the service that loads an item's ItemData (name, description, stat
// value, icons) by item id for the length of a login. The icons are remote content, loaded
// through IItemIconLoader.
#include <memory>
#include <string>

#include "Gameplay/Items/ItemData.h"
#include "Platform/Engine/Assets.h"
#include "Platform/Tasks/Task.h"

namespace gorvane {

class IItemService {
public:
    virtual ~IItemService() = default;
    // The presentation data of item `id`: none at once for an absent or empty id; otherwise the
    // asset under the id's key, loaded once, then served from the cache. None when no asset has
    // that key; fails when its download fails.
    virtual tasks::Task<std::shared_ptr<ItemData>> GetItemDataAsync(std::string id) = 0;
    // The asset whose key is `id` itself.
    virtual tasks::Task<std::shared_ptr<ItemData>> GetItemDataByExactlyIdAsync(std::string id) = 0;
    // The id of the stamina-recovery item: "chowForNow".
    virtual std::string StaminaPotionItemId() const = 0;
    virtual void Dispose() = 0;
};

// Loads item icons from remote content.
class IItemIconLoader {
public:
    virtual ~IItemIconLoader() = default;
    // The icon of `reference` (none when it cannot be found).
    virtual tasks::Task<std::shared_ptr<engine::Sprite>> LoadIconAsync(std::string reference) = 0;
    // Gives back an icon that LoadIconAsync gave.
    virtual void ReleaseIcon(const std::shared_ptr<engine::Sprite>& icon) = 0;
};

}  // namespace gorvane
