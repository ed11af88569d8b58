#pragma once
// Bus events around the item popovers (with the monster-screen events they hear and raise,
// UpdateMonsterEvent and MonsterIndexEvent). None is locked.
#include <cstdint>
#include <memory>

#include "Backend/Dbos/MonsterDbo.h"
#include "Gameplay/Items/IItemService.h"
#include "Gameplay/MonsterPersistence/IMonsterPersistence.h"
#include "UI/MonsterOverview/MonsterScreenEvents.h"

namespace gorvane {

// An item of the stamina-item chooser was selected, with the quantity the player owns.
struct ItemSelectEvent {
    std::shared_ptr<gorvane::ItemData> ItemData;
    std::int32_t Quantity = 0;
};

}  // namespace gorvane
