#pragma once
// Item icons for screens: loaded through the registered IItemIconLoader and given back to it.
#include <memory>
#include <string>

#include "Gameplay/Items/IItemService.h"
#include "Platform/Engine/Assets.h"
#include "Platform/Tasks/Task.h"

namespace gorvane {

// The icon of `data` (none without data, without an icon loader, or when it cannot be found).
tasks::Task<std::shared_ptr<engine::Sprite>> LoadItemIconAsync(std::shared_ptr<ItemData> data);
// The icon of a remote-content reference (none without an icon loader or when it cannot be
// found).
tasks::Task<std::shared_ptr<engine::Sprite>> LoadIconByReferenceAsync(std::string reference);
// Gives an icon of LoadItemIconAsync back to the loader and clears `icon`.
void ReleaseItemIcon(std::shared_ptr<engine::Sprite>& icon);

}  // namespace gorvane
