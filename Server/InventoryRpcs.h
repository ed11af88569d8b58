#pragma once
// The server side of the player's items, store purchases and loot pot on the embedded game
// server. Each handler checks the caller's session and its payload, answers a refusal as
// "success": false (with a message where the answer has one) and changes the player's data
// only when it succeeds:
//
//   "equipBattleItemRpc"   {itemId, slotId}   puts an owned item into battle slot 0-2:
//                                             {success, itemsEquipped}
//   "unequipBattleItemRpc" {itemId, slotId}   empties the slot holding that item
//   "useItemRpc"           {monsterId, itemId} spends one item: {success, message}; an item of
//                                             effect "AddExperience" adds its modifier's
//                                             magnitude to the monster's experience, one of
//                                             "RechargeEnergy" restores that much energy (per
//                                             cent); both need the monster
//   "openItemRpc"          {monsterId, itemId} opens a crate or a bundle item (type 2 or 1,
//                                             naming a bundle), or crafts from a fragment (an
//                                             item of effect "Fragment"): the first recipe that
//                                             takes it, once every ingredient is owned:
//                                             {success, errorMessage, newItems, itemId, rarity}
//   "craftItemRpc"         {monsterId, itemId} makes one item from its recipe's ingredients
//   "redistributePointsEffectRpc"             spends an item of effect "RedistributePoints" on a
//                                             monster: its attributes go back to their initial
//                                             values: {success, monster, errorMessage}
//   "rechargeEnergyRpc"                       spends an item of effect "RechargeEnergy": the
//                                             monster's energy rises by the item's magnitude (%)
//   "buyItemRpc"           {itemId, quantity} buys from the store ("ItemsShop" price options:
//                                             the price less the discount fraction, each, in
//                                             GVT when "coinType" is true, else in credits)
//   "buyBundleRpc"         {id}               buys a bundle ("Bundle", priced in "ItemsShop"
//                                             under its id or the id of the item naming it)
//   "setLootPotReserverRpc" {lootPot}         reserves 0, 1000, 25000 or 50000 GVT to play for
//                                             ("reserveLootPot"): {success, errorMessage}
//
// The player's "ItemStacks", "EquippedItems" and "reserveLootPot" objects are readable by the
// player and written only here. Recipes are objects of the system user in "CraftingRecipes"
// that players cannot read: {"itemId", "ingredients": [{"targetId", "quantity"}]}.
//
// A new player's first items are the system user's "StarterItems" object "starter"
// ({"items": [{"targetId", "quantity"}]}), given once (the player's own "StarterItems" object
// marks it done).
#include <string>
#include <vector>

#include "Backend/Dbos/ItemSlotDbo.h"

namespace gorvane::gameserver::embedded {
class EmbeddedServer;
}

namespace gorvane {

struct InventoryRpcs {
    static constexpr const char* EquippedItemsCollection = "EquippedItems";
    static constexpr const char* EquippedItemsKey = "battleItems";
    static constexpr const char* ReserveLootPotCollection = "reserveLootPot";
    static constexpr const char* ReserveLootPotKey = "reserved";
    static constexpr const char* RecipesCollection = "CraftingRecipes";
    static constexpr const char* StarterItemsCollection = "StarterItems";
    static constexpr const char* StarterItemsKey = "starter";
    // Most of one item bought at once.
    static constexpr int MaxPurchaseQuantity = 99;

    static void Install(gameserver::embedded::EmbeddedServer& server);
    // Gives a player without monsters the starter items, once.
    static void GrantStarterItems(gameserver::embedded::EmbeddedServer& server,
                                  const std::string& userId);
    // The player's equipped battle items, the one list the lobby, the battle HUD and the
    // battles share: the filled slots, each with as many uses as the slot has left and the
    // player still owns.
    static std::vector<ItemSlotDbo> EquippedBattleItems(
        gameserver::embedded::EmbeddedServer& server, const std::string& userId);
    // One use of an equipped item in a battle: one of the player's items goes, and the slot
    // that holds it has one use less (it is emptied at the last).
    static void SpendEquippedItem(gameserver::embedded::EmbeddedServer& server,
                                  const std::string& userId, const std::string& itemId);
};

}  // namespace gorvane
