#pragma once
// Bus events of the catalogue, the player data and the purchases.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Backend/Dbos/AbilityDbo.h"
#include "Backend/Dbos/BattleTeamDbo.h"
#include "Backend/Dbos/ChangeLogDbo.h"
#include "Backend/Dbos/ItemDbo.h"
#include "Backend/Dbos/ItemStackDbo.h"
#include "Backend/Dbos/MonsterDbo.h"
#include "Backend/Dbos/RaceDbo.h"
#include "Backend/Struct/ProductWheelOfFortune.h"
#include "Backend/Types/LootPotType.h"
#include "Platform/Json/Types.h"

namespace gorvane {

namespace purchasing {
class Product;
}

// The catalogue's abilities were loaded (by ability id). Raised only by the
// catalogue service, which locks it.
struct AbilitiesChangedEvent {
    std::shared_ptr<const json::OrderedMap<std::string, AbilityDbo>> Abilities;
};

// The catalogue's items were loaded (by item id). Raised only by the
// catalogue service, which locks it.
struct ItemsChangedEvent {
    std::shared_ptr<const json::OrderedMap<std::string, ItemDbo>> Items;
};

// The catalogue's races were loaded (by race id). Raised only by the
// catalogue service, which locks it.
struct RacesChangedEvent {
    std::shared_ptr<const json::OrderedMap<std::string, RaceDbo>> Races;
};

// The catalogue's start-up loading has finished (the ability service is
// created on it). Raised by the catalogue service. Not locked.
struct AfterStartGlobalIniatilizationEvent {};

// The roster was fetched. Raised only by the player data service, which
// locks it.
struct MonstersChangedEvent {
    std::shared_ptr<const std::vector<MonsterDbo>> Monsters;
};

// The roster must be loaded again (after a monster was generated). Raised by
// the player data service. Not locked.
struct MonsterCompleteReloadEvent {};

// The item stacks were fetched (by item id). Raised only by the player data
// service, which locks it.
struct ItemStacksChangedEvent {
    std::shared_ptr<const json::OrderedMap<std::string, ItemStackDbo>> ItemStacks;
};

// The battle teams were fetched. Raised only by the player data service,
// which locks it.
struct BattleTeamsChangedEvent {
    std::shared_ptr<const std::vector<BattleTeamDbo>> BattleTeams;
};

// The token balance changed. Not locked.
struct UpdateWalletEvent {
    std::int32_t GVT = 0;

    explicit UpdateWalletEvent(std::int32_t gvt) : GVT(gvt) {}
};

// The reserved loot pot was read. Not locked.
struct UpdateUserReservedPotEvent {
    gorvane::LootPotType LootPotType{};
};

// Nothing raises or hears it.
struct SetLootPotEvent {
    gorvane::LootPotType LootPotType{};
};

// Opens the release notes of a version. Not locked.
struct ChangeLogEvent {
    std::shared_ptr<ChangeLogDbo> ChangeLog;
};

// The server validated a purchase. Not locked.
struct AfterValidatePurchaseEvent {
    json::Text ProductName;
    std::shared_ptr<purchasing::Product> IapProduct;
};

// Nothing raises or hears it.
struct PurchaseValidationEvent {
    std::shared_ptr<purchasing::Product> Product;
};

// Roulette tickets were bought (analytics hears it). Not locked.
struct AfterBuyWheelTicketEvent {
    std::shared_ptr<ProductWheelOfFortune> _product;
};

// Roulette tickets were bought: the tickets now owned. Not locked.
struct UpdateSpinButtonEvent {
    std::int32_t Tickets = 0;
};

// A stamina item was used on a monster. Not locked.
struct StaminaPotionEvent {
    float Magnitude = 0;

    // From the item's stat value text (device number format): the value / 100.
    // Throws std::invalid_argument when the text is not a number.
    explicit StaminaPotionEvent(std::string_view statValue);
};

// The player confirmed using an item on a monster. Not locked.
struct ConfirmItemUseEvent {
    json::Text MonsterId;
    json::Text ItemId;

    ConfirmItemUseEvent(json::Text itemId, json::Text monsterId)
        : MonsterId(std::move(monsterId)), ItemId(std::move(itemId)) {}
};

// A monster was taken out of a battle-team slot. Not locked.
struct RemoveMonsterEvent {
    std::int32_t Index = 0;
};

// Nothing raises or hears it.
struct RemoveMonstersFromBattleEvent {};

// Releases the remote content of the given labels. Nothing raises it.
struct UnloadAssetsEvent {
    std::vector<std::string> AssetLabelReferences;
};

}  // namespace gorvane
