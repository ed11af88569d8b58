#pragma once
// The player's items: the item stacks, the battle item slots, and using, opening and
// crafting items.
// One area of the player data service (see UserDataViews.h for its caches and threads).

#include <memory>
#include <string>

#include "Backend/Dbos/ItemSlotDbo.h"
#include "Backend/Dbos/ItemStackDbo.h"
#include "Backend/Payloads/EquipItemPayload.h"
#include "Backend/Payloads/UseItemPayload.h"
#include "Backend/Responses/EquipItemResponse.h"
#include "Backend/Responses/OpenItemResponse.h"
#include "Backend/Responses/UpdateMonsterResponse.h"
#include "Backend/Responses/UseItemResponse.h"
#include "Backend/Services/UserDataViews.h"
#include "Backend/Types/ItemSlotId.h"
#include "Platform/Tasks/Task.h"

namespace gorvane {

class IInventoryData : public UserDataViews {
public:
    using ItemStackMap = json::OrderedMap<std::string, ItemStackDbo>;
    using ItemSlotMap = json::OrderedMap<ItemSlotId, ItemSlotDbo>;

    virtual ~IInventoryData() = default;

    // "equipBattleItemRpc": puts an item into a battle item slot.
    virtual tasks::Task<EquipItemResponse> EquipItemAsync(EquipItemPayload payload) = 0;
    // "unequipBattleItemRpc": takes an item out of a battle item slot.
    virtual tasks::Task<EquipItemResponse> UnequipItemAsync(EquipItemPayload payload) = 0;
    // "useItemRpc": uses an item on a monster.
    virtual tasks::Task<UseItemResponse> UseItemAsync(UseItemPayload payload) = 0;
    // "redistributePointsEffectRpc": an item that frees a monster's attribute points.
    virtual tasks::Task<UpdateMonsterResponse> ResetDnaAsync(UseItemPayload payload) = 0;
    // "rechargeEnergyRpc": an item that recharges a monster's energy.
    virtual tasks::Task<UpdateMonsterResponse> RechargeEnergyAsync(UseItemPayload payload) = 0;
    // The item-stack cache without a refresh.
    virtual ReadOnlyMap<std::string, ItemStackDbo> ReturnItemStacks() = 0;
    // "openItemRpc": opens a container item.
    virtual tasks::Task<OpenItemResponse> OpenItemAsync(UseItemPayload payload) = 0;
    // "craftItemRpc": crafts an item.
    virtual tasks::Task<OpenItemResponse> CraftItemAsync(UseItemPayload payload) = 0;
    // Refreshes the items and raises ItemStacksChangedEvent.
    virtual tasks::Task<ReadOnlyMap<std::string, ItemStackDbo>> FetchItemStacks() = 0;
    // Reloads the battle item slots.
    virtual tasks::Task<std::shared_ptr<ItemSlotMap>> FetchEquippedItemsAsync() = 0;
    // The battle item slots, live.
    virtual std::shared_ptr<ItemSlotMap> FetchEquippedItems() = 0;
};

}  // namespace gorvane
