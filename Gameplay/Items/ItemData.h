#pragma once
// The presentation of one item: a designer-made data asset in the remote content (type
// "ItemData"), found under a key derived from the item id. Everything the client shows about an
// item comes from it; the server knows items only by id.
//
// Fields are the asset's, filled when it is read; callers treat them as read-only. Remote-content
// references are catalogue keys.
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>

#include "Platform/Engine/Assets.h"
#include "Platform/Json/Enum.h"

namespace gorvane {

namespace content {
class ContentSystem;
}

GORVANE_JSON_ENUM(ItemStatType, Heal = 0, Protect = 1, Strength = 2, Dexterity = 3, Focus = 4,
                  Speed = 5, Regeneration = 6, Power = 7, Energy = 8, XP = 9, Stamina = 10,
                  None = 11)
GORVANE_JSON_ENUM(ItemEffectType, BattleConsumable = 0, Ability = 1, Openble = 2, EditName = 3,
                  Fragment = 4, Usable = 5, RedistributePoints = 6, RecoverEnergy = 7, None = 11)
// The number is the percentage.
GORVANE_JSON_ENUM(HasDiscount, None = 0, TenPercent = 10, FifteenPercent = 15,
                  TwentyFivePercent = 25)
GORVANE_JSON_ENUM(MonsterBone, None = 0, Mouth = 1, Root = 2, Arm = 3)
GORVANE_JSON_ENUM(EnvironmentVFX, None = 0, CameraShake = 1)
GORVANE_JSON_ENUM(DnaType, Dexterity = 0, Focus = 1, Health = 2, Power = 3, Speed = 4, Strength = 5)

class ItemData : public engine::DataAsset {
public:
    static constexpr std::string_view AssetType = "ItemData";

    // Read by no operation.
    std::array<float, 3> FarMonsterFlipValue{};
    std::array<float, 3> Offset{};
    std::string VfxReference;
    // The item's icon, and its deactivated variant (also the masked picture of a fragment).
    std::string NormalIconReference;
    std::string DeactivatedIconReference;
    // Read by no operation.
    gorvane::MonsterBone SourceBone = gorvane::MonsterBone::None;
    gorvane::MonsterBone TargetBone = gorvane::MonsterBone::None;
    gorvane::EnvironmentVFX EnvironmentVFX = gorvane::EnvironmentVFX::None;
    // The name shown (also the product name handed to the store for credit packs).
    std::string Name;
    std::string ItemDescription;
    // The stat the item changes, what using it does, and the amount as text (the stamina
    // percentage an energy item recovers, for instance).
    gorvane::ItemStatType ItemStatType = gorvane::ItemStatType::None;
    gorvane::ItemEffectType ItemEffectType = gorvane::ItemEffectType::None;
    std::string ItemStatValue;
    bool _isAbility = false;
    bool _isFragment = false;
    // The product's id in the in-app purchase store, for credit packs.
    std::string StoreID;
    gorvane::HasDiscount HasDiscount = gorvane::HasDiscount::None;

    // Reads an asset file; throws json::JsonError when it does not read.
    static std::shared_ptr<ItemData> FromJson(std::string name, std::string_view text);
    // Makes `content` read catalogue entries of type "ItemData" (an earlier decoder stays).
    static void RegisterDecoder(content::ContentSystem& content);
};

}  // namespace gorvane
