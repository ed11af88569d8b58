#pragma once
// The fixed tables of a monster's look: which layers are coloured, striped or spotted, where
// each coloured part's gradient keys sit, and the stripe and spot tints.
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Backend/Types/MonsterLayer.h"
#include "Platform/Content/AssetReference.h"
#include "Platform/Engine/Assets.h"
#include "Platform/Engine/Math.h"

namespace gorvane {

// One layer entry of a body-part record with its chosen sprite.
struct CurrentSkin {
    MonsterLayer Category{};
    std::string Label;
    std::shared_ptr<engine::Sprite> Sprite;
    bool SpecificAnimation = false;
};

struct SwapEntry {
    std::string Label;
    std::shared_ptr<engine::Sprite> Sprite;
};

struct SwapGroup {
    std::string Category;
    std::vector<SwapEntry> SwapEntries;
};

// The positions of the six colour keys of one body part's gradient (the first is always 0).
class BodyPartsColorBase {
public:
    virtual ~BodyPartsColorBase() = default;
    float FirstGradientPositionColor = 0;
    virtual float SecondGradientPositionColor() const = 0;
    virtual float ThirdGradientPositionColor() const = 0;
    virtual float FourthGradientPositionColor() const = 0;
    virtual float FifthGradientPositionColor() const = 0;
    virtual float SixthGradientPositionColor() const = 0;
    // The five positions after the first, in order.
    std::array<float, 5> Positions() const {
        return {SecondGradientPositionColor(), ThirdGradientPositionColor(),
                FourthGradientPositionColor(), FifthGradientPositionColor(),
                SixthGradientPositionColor()};
    }
    // The member serving the layer of that name.
    static const BodyPartsColorBase& ForLayer(std::string_view layerName);
};

// A tint colour (stripes and spots).
class StripeColorsBase {
public:
    virtual ~StripeColorsBase() = default;
    virtual engine::Color StripeColor() const = 0;
    engine::Color GetColor() const { return StripeColor(); }
    // The member serving a stripe variant.
    static const StripeColorsBase& ForVariant(std::string_view variant);
};

class SpotColorBase {
public:
    virtual ~SpotColorBase() = default;
    virtual engine::Color StripeColor() const = 0;
    engine::Color GetColor() const { return StripeColor(); }
    // The member serving a spot variant.
    static const SpotColorBase& ForVariant(std::string_view variant);
};

// The content references of a monster's look (one per template).
struct MonsterSerializerData {
    content::AssetReference _atlasBaseMonsterAssetRef{"AT_BaseMonster_01"};
    content::AssetReference _atlasBackAccessoriesAssetRef{"AT_BackAccessories_01"};
    content::AssetReference _atlasBodyAccessoriesAssetRef{"AT_BodyAccessories_01"};
    content::AssetReference _atlasFaceAccessoriesAssetRef{"AT_FaceAccessories_01"};
    content::AssetReference _atlasHandsAssetRef{"AT_HandsAccessories_01"};
    content::AssetReference _atlasHeadAccessoriesAssetRef{"AT_HeadAccessories_01"};
    content::AssetReference _atlasPatternsAssetRef{"AT_Patterns_01"};
    content::AssetReference _atlasSpikesAssetRef{"AT_Spikes_01"};
    content::AssetReference _atlasEyesAssetRef{"AT_Eyes_01"};
    content::AssetReference _atlasSpotsAssetRef{"AT_Spots_01"};
    content::AssetReference _atlasf2pFaceAccessoriesAssetRef{"GAT_FaceAccessories"};
    content::AssetReference _atlasf2pBackAccessoriesAssetRef{"GAT_BackAccessories"};
    content::AssetReference _atlasf2pPupilsAssetRef{"GAT_Pupils"};
    content::AssetReference _atlasf2pSpikesAssetRef{"GAT_Spikes"};
    content::AssetReference _atlasSclerasMaskAssetRef{"AT_SclerasMask"};
    content::AssetReference _monsterMaterialAssetRef{"MonColorMat"};

    // The fifteen atlas references in load order.
    std::array<const content::AssetReference*, 15> AtlasReferences() const {
        return {&_atlasBaseMonsterAssetRef,
                &_atlasBackAccessoriesAssetRef,
                &_atlasBodyAccessoriesAssetRef,
                &_atlasFaceAccessoriesAssetRef,
                &_atlasHandsAssetRef,
                &_atlasHeadAccessoriesAssetRef,
                &_atlasPatternsAssetRef,
                &_atlasSpikesAssetRef,
                &_atlasEyesAssetRef,
                &_atlasSpotsAssetRef,
                &_atlasf2pFaceAccessoriesAssetRef,
                &_atlasf2pBackAccessoriesAssetRef,
                &_atlasf2pPupilsAssetRef,
                &_atlasf2pSpikesAssetRef,
                &_atlasSclerasMaskAssetRef};
    }
};

inline constexpr std::array<MonsterLayer, 10> kBodyColorRef{
    MonsterLayer::Body,    MonsterLayer::RightArm,  MonsterLayer::LeftArm,  MonsterLayer::RightLeg,
    MonsterLayer::LeftLeg, MonsterLayer::RightFeet, MonsterLayer::LeftFeet, MonsterLayer::Mouth,
    MonsterLayer::Eyelid,  MonsterLayer::EyelidHalf};
inline constexpr std::array<MonsterLayer, 9> kStripesRef{
    MonsterLayer::BodyPattern,     MonsterLayer::MouthPattern,     MonsterLayer::EyelidPattern,
    MonsterLayer::LeftArmPattern,  MonsterLayer::LeftFeetPattern,  MonsterLayer::LeftLegPattern,
    MonsterLayer::RightArmPattern, MonsterLayer::RightFeetPattern, MonsterLayer::RightLegPattern};
inline constexpr std::array<MonsterLayer, 6> kSpotsRef{
    MonsterLayer::BodySpots,    MonsterLayer::MouthSpots,    MonsterLayer::LeftArmSpots,
    MonsterLayer::LeftLegSpots, MonsterLayer::RightArmSpots, MonsterLayer::RightLegSpots};
inline constexpr std::array<MonsterLayer, 12> kAccessoriesRef{
    MonsterLayer::BackAccessory,     MonsterLayer::BodyAccessory,
    MonsterLayer::FaceAccessory,     MonsterLayer::HeadAccessory,
    MonsterLayer::MouthAccessory,    MonsterLayer::WaistAccessory,
    MonsterLayer::LeftArmAccessory,  MonsterLayer::LeftLegAccessory,
    MonsterLayer::RightArmAccessory, MonsterLayer::LeftHandAccessory,
    MonsterLayer::RightLegAccessory, MonsterLayer::RightHandAccessory};

// The member name of a layer ("Body", "LeftFeet", ...), empty for a number outside 0 to 44.
std::string_view LayerName(MonsterLayer layer);

}  // namespace gorvane
