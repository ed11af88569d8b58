#pragma once
// The presentation asset of one status effect (the icon of Burn, Paralyze, ...), stored in the
// remote content under the effect id followed by "EffectData" (type "EffectData"):
//   {"_iconReference": "Effects/IC_Burn.png"}
#include <string_view>

#include "Platform/Content/AssetReference.h"
#include "Platform/Engine/Assets.h"

namespace gorvane {

class EffectData : public engine::DataAsset {
public:
    static constexpr std::string_view ContentType = "EffectData";
    static constexpr std::string_view KeySuffix = "EffectData";

    content::AssetReference _iconReference;
    const content::AssetReference& IconReference() const { return _iconReference; }
};

// Two data asset types of the ability editor that carry no behaviour.
class AbilityData : public engine::DataAsset {};

}  // namespace gorvane
