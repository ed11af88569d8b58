#pragma once
// Reads the item screens share: an item's presentation data, with a failed load logged, and a
// fresh read of the player's item stacks started without waiting (its ItemStacksChangedEvent
// refreshes whoever shows them).
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Gameplay/Items/ItemData.h"
#include "Platform/Tasks/Task.h"

namespace gorvane {

class IItemService;
class IInventoryData;

// The data of item `id` (none when it has none); no value when the load failed, logged under
// `reader`.
tasks::Task<std::optional<std::shared_ptr<ItemData>>> ReadItemDataAsync(
    std::shared_ptr<IItemService> service, std::string id, std::string reader);

// Starts a read of the player's item stacks; a failure is logged under `reader`.
void FetchItemStacksLater(std::shared_ptr<IInventoryData> service, std::string reader);

}  // namespace gorvane
