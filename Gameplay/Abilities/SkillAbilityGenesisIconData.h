#pragma once
// The energy icons of the six elements (editor-set references to remote content).
#include <memory>
#include <optional>
#include <string_view>

#include "Backend/Types/Genesis.h"
#include "Platform/Content/AssetReference.h"
#include "Platform/Engine/Assets.h"

namespace gorvane {

namespace content {
class ContentSystem;
}

class SkillAbilityGenesisIconData : public engine::DataAsset {
public:
    static constexpr std::string_view AssetType = "SkillAbilityGenesisIconData";

    // Makes `content` read catalogue entries of this type: {"darkMatterEnergyReference": "<key>",
    // "earthEnergyReference": ..., "fireEnergyReference": ..., "iceEnergyReference": ...,
    // "toxicEnergyReference": ..., "waterEnergyReference": ...} (an earlier decoder stays).
    static void RegisterDecoder(content::ContentSystem& content);

    content::AssetReference darkMatterEnergyReference;
    content::AssetReference earthEnergyReference;
    content::AssetReference fireEnergyReference;
    content::AssetReference iceEnergyReference;
    content::AssetReference toxicEnergyReference;
    content::AssetReference waterEnergyReference;

    // The icon of one element; none for None and for combinations of flags.
    std::optional<content::AssetReference> GetIconReference(Genesis genesis) const {
        switch (genesis) {
            case Genesis::Fire:
                return fireEnergyReference;
            case Genesis::Water:
                return waterEnergyReference;
            case Genesis::Toxic:
                return toxicEnergyReference;
            case Genesis::Earth:
                return earthEnergyReference;
            case Genesis::Ice:
                return iceEnergyReference;
            case Genesis::DarkMatter:
                return darkMatterEnergyReference;
            default:
                return std::nullopt;
        }
    }
};

}  // namespace gorvane
