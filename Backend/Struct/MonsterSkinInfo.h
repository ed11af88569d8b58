#pragma once
#include <cstdint>
#include <tuple>

#include "Backend/Types/ItemRarity.h"
#include "Backend/Types/MonsterLayer.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// One skin of one layer. Value record: copied when handed on.
struct MonsterSkinInfo {
    // Skin id.
    json::Text Id;
    json::Text Name;
    json::Text Description;
    gorvane::ItemRarity Rarity{};
    // The layer the skin belongs to.
    gorvane::MonsterLayer Layer{};
    // Colour codes of the skin.
    json::List<json::Text> HexColor;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&MonsterSkinInfo::Id, "Id"},
            json::Field{&MonsterSkinInfo::Name, "Name"},
            json::Field{&MonsterSkinInfo::Description, "Description"},
            json::Field{&MonsterSkinInfo::Rarity, "Rarity"},
            json::Field{&MonsterSkinInfo::Layer, "Layer"},
            json::Field{&MonsterSkinInfo::HexColor, "HexColor"},
        };
    }
};

}  // namespace gorvane
