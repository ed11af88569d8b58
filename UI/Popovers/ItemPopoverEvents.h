#pragma once
// Bus events around the item popovers. None is locked.
#include <cstdint>
#include <memory>

#include "Backend/Dbos/MonsterDbo.h"
#include "Gameplay/Items/IItemService.h"
#include "Gameplay/MonsterPersistence/IMonsterPersistence.h"

namespace gorvane {

// The server changed a monster (an item was spent on it); the monster screens reload it.
struct UpdateMonsterEvent {
    MonsterDbo Monsterdbo{};
};

// The monster a monster screen shows, with its index in the roster. The DNA editing screen
// answers every OpenItemPopoverEvent with it, so the item popover uses the item on that monster.
struct MonsterIndexEvent {
    std::shared_ptr<IMonster> Monster;
    std::int32_t Index = 0;
};

// An item of the stamina-item chooser was selected, with the quantity the player owns.
struct ItemSelectEvent {
    std::shared_ptr<gorvane::ItemData> ItemData;
    std::int32_t Quantity = 0;
};

}  // namespace gorvane
