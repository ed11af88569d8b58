// The item side of the player data service: the item-stack and battle-item caches and the
// item requests (equip, unequip, use, open, craft, DNA reset, energy recharge).
//
// The client only reads the player's "ItemStacks" and "EquippedItems" collections; the server
// changes them when it handles the item requests, and none of the requests touches a cache.
#include <algorithm>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "Backend/Events/CatalogueEvents.h"
#include "Backend/Rpc/PlayerDataRpcs.h"
#include "Backend/Struct/EquipedItems.h"
#include "Backend/Systems/UserDatabaseProtocol.h"
#include "Platform/Log/Log.h"

namespace gorvane {

namespace {

constexpr const char* kItemStacksCollection = "ItemStacks";
constexpr const char* kEquippedItemsCollection = "EquippedItems";
// The player has three battle item slots; the listing asks for no more objects than that.
constexpr int kEquippedItemsListLimit = 3;

// Rebuilds `map` from `stacks` in order: stacks without a target id are left out, and of two
// stacks with the same id the first wins.
void UpdateItemStacksDictionary(IUserDatabaseService::ItemStackMap& map,
                                const std::vector<ItemStackDbo>& stacks) {
    map.clear();
    for (const auto& stack : stacks) {
        if (stack.TargetId.IsNull())
            continue;
        if (!map.contains(stack.TargetId.Str()))
            map.insert_or_assign(stack.TargetId.Str(), stack);
    }
}

// Rebuilds `map` from `slots` in order: slots without an item id are left out (an empty id, a
// slot with nothing in it, stays), and of two slots with the same slot id the first wins.
void UpdateItemsEquipDictionary(IUserDatabaseService::ItemSlotMap& map,
                                const std::vector<ItemSlotDbo>& slots) {
    map.clear();
    for (const auto& slot : slots) {
        if (slot.ItemId.IsNull())
            continue;
        if (!map.contains(slot.SlotId))
            map.insert_or_assign(slot.SlotId, slot);
    }
}

// What a player without a stored "EquippedItems" object has: three empty slots.
EquipedItems DefaultEquipment() {
    EquipedItems equipment;
    equipment.items = json::Map<std::string, std::shared_ptr<EquippedItemsDbo>>::Empty();
    for (std::int32_t slot = 0; slot < 3; ++slot) {
        auto entry = std::make_shared<EquippedItemsDbo>();
        entry->SlotId = slot;
        entry->ItemId = json::Text(std::string());
        equipment.items.insert_or_assign(std::to_string(slot), std::move(entry));
    }
    return equipment;
}

ItemSlotDbo SlotOf(const EquippedItemsDbo& stored) {
    ItemSlotDbo slot;
    slot.SlotId = static_cast<ItemSlotId>(stored.SlotId);
    slot.LevelRestriction = stored.LevelRestriction;
    slot.ItemId = stored.ItemId;
    slot.Quantity = stored.RemainingUses;
    return slot;
}

}  // namespace

// ---- item stacks --------------------------------------------------------------------------

tasks::Task<void> UserDatabaseSystem::FetchItemStacksAsync() {
    tasks::Task<std::vector<ItemStackDbo>> listing =
        FetchDatabaseObjectsAsync<ItemStackDbo>(kItemStacksCollection, PageLimit);
    std::vector<ItemStackDbo> stacks = co_await listing;
    std::erase_if(stacks, [](const ItemStackDbo& stack) { return stack.Quantity == 0; });
    UpdateItemStacksDictionary(*_itemStacks, stacks);
    if (services::EventBus* bus = Bus())
        bus->Invoke(ItemStacksChangedEvent{_itemStacks}, &Key());
}

tasks::Task<IUserDatabaseService::ReadOnlyMap<std::string, ItemStackDbo>>
UserDatabaseSystem::FetchItemStacks() {
    tasks::Task<void> refresh = FetchItemStacksAsync();
    co_await refresh;
    co_return _itemStacks;
}

IUserDatabaseService::ReadOnlyMap<std::string, ItemStackDbo>
UserDatabaseSystem::ReturnItemStacks() {
    return _itemStacks;
}

// ---- battle item slots --------------------------------------------------------------------

tasks::Task<std::shared_ptr<IUserDatabaseService::ItemSlotMap>>
UserDatabaseSystem::FetchEquippedItemsAsync() {
    std::vector<ItemSlotDbo> slots;
    tasks::Outcome<gameserver::StorageObjectList> page = co_await tasks::Try([&] {
        if (!_client || !_session)
            throw std::runtime_error("There is no game-server session");
        return _client->ListStorageObjectsAsync(_session, kEquippedItemsCollection,
                                                _session->UserId(), kEquippedItemsListLimit,
                                                std::string());
    });
    if (!page) {
        ErrorResponse(page.Message(kUnknownError));
    } else {
        // Only the first object counts; an object that does not read fails the call here,
        // before the cache is touched.
        const EquipedItems equipment =
            page->Objects.empty() ? DefaultEquipment()
                                  : json::FromJson<EquipedItems>(page->Objects.front().Value);
        // In the stored map's key order; the map keys are not read, each slot says its id.
        for (const auto& [key, stored] : equipment.items)
            if (stored)
                slots.push_back(SlotOf(*stored));
    }
    // A failed listing leaves the cache empty, after the failure was reported.
    UpdateItemsEquipDictionary(*_itemsEquip, slots);
    co_return _itemsEquip;
}

std::shared_ptr<IUserDatabaseService::ItemSlotMap> UserDatabaseSystem::FetchEquippedItems() {
    return _itemsEquip;
}

// ---- item requests ------------------------------------------------------------------------
// Each returns the server's answer as it came; none tests Success, reports a refusal or
// changes a cache.

tasks::Task<EquipItemResponse> UserDatabaseSystem::EquipItemAsync(EquipItemPayload payload) {
    return RpcCallAsync(rpcs::EquipBattleItem, std::move(payload));
}

tasks::Task<EquipItemResponse> UserDatabaseSystem::UnequipItemAsync(EquipItemPayload payload) {
    return RpcCallAsync(rpcs::UnequipBattleItem, std::move(payload));
}

tasks::Task<UseItemResponse> UserDatabaseSystem::UseItemAsync(UseItemPayload payload) {
    log::Info("try to use item named: " + payload.ItemId.Str() + " / " + payload.MonsterId.Str());
    return RpcCallAsync(rpcs::UseItem, std::move(payload));
}

tasks::Task<OpenItemResponse> UserDatabaseSystem::OpenItemAsync(UseItemPayload payload) {
    return RpcCallAsync(rpcs::OpenItem, std::move(payload));
}

tasks::Task<OpenItemResponse> UserDatabaseSystem::CraftItemAsync(UseItemPayload payload) {
    return RpcCallAsync(rpcs::CraftItem, std::move(payload));
}

tasks::Task<UpdateMonsterResponse> UserDatabaseSystem::ResetDnaAsync(UseItemPayload payload) {
    return RpcCallAsync(rpcs::RedistributePoints, std::move(payload));
}

tasks::Task<UpdateMonsterResponse> UserDatabaseSystem::RechargeEnergyAsync(UseItemPayload payload) {
    return RpcCallAsync(rpcs::RechargeEnergy, std::move(payload));
}

}  // namespace gorvane
