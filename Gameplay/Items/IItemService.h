#pragma once
// Item presentation data: the designer-made look of an item (name, description, stat value,
// icon) and the service that loads it by item id. The icons are remote content, loaded through
// IItemIconLoader.
#include <memory>
#include <string>

#include "Platform/Engine/Assets.h"
#include "Platform/Tasks/Task.h"

namespace gorvane {

// The presentation asset of one item.
class ItemData : public engine::DataAsset {
public:
    // The name shown.
    std::string Name;
    std::string ItemDescription;
    // A number as text: the percentage of stamina an energy item restores.
    std::string ItemStatValue;
    // The remote-content key of the item's icon.
    std::string NormalIconReference;
    // The item's id as sent to the server.
    std::string StoreID;
};

class IItemService {
public:
    virtual ~IItemService() = default;
    // The presentation data of item `id` (none for an absent or empty id, or an unknown item);
    // loaded once, then cached.
    virtual tasks::Task<std::shared_ptr<ItemData>> GetItemDataAsync(std::string id) = 0;
    // The presentation data whose asset key is `id` exactly as given (none when unknown). A
    // service without exact keys knows none.
    virtual tasks::Task<std::shared_ptr<ItemData>> GetItemDataByExactlyIdAsync(std::string id) {
        (void)id;
        return tasks::FromResult(std::shared_ptr<ItemData>());
    }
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
