/*
 * Holds one store entry and lists the JSON key for each data member. The price options sit behind
 * a shared pointer while the other members are plain values, so a copied entry still points to the
 * same PriceOptions object as its source.
 */
#pragma once
#include <cstdint>
#include <memory>
#include <tuple>

#include "Backend/Struct/PriceOptions.h"
#include "Backend/Types/Genesis.h"
#include "Backend/Types/ItemRarity.h"
#include "Backend/Types/ItemShopCategory.h"
#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// One store entry. Value record: copied when handed on.
struct ItemShopDbo {
    using Marker = IDbo;

    // The item (or bundle) sold.
    json::Text ItemId;
    gorvane::ItemShopCategory Category{};
    // Null until assigned, so test it before use. A change made through one copy of the entry
    // shows in the other copies.
    std::shared_ptr<gorvane::PriceOptions> PriceOptions;
    gorvane::ItemRarity Rarity{};
    gorvane::Genesis Genesis{};
    std::int32_t Level = 0;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&ItemShopDbo::ItemId, "itemId"},
            json::Field{&ItemShopDbo::Category, "category"},
            json::Field{&ItemShopDbo::PriceOptions, "priceOptions"},
            json::Field{&ItemShopDbo::Rarity, "rarity"},
            json::Field{&ItemShopDbo::Genesis, "genesis"},
            json::Field{&ItemShopDbo::Level, "level"},
        };
    }
};

}  // namespace gorvane
