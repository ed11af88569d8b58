#pragma once
// Two small designer-made data assets that map a stat kind to its icon (remote-content keys):
// ConsumableItemsEffectsData for the stats items change, DnaEffectsIconData for the six DNA
// attributes. Both are data files under data/<Type>/<Name>.json.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Gameplay/Items/ItemData.h"
#include "Platform/Engine/Assets.h"

namespace gorvane {

namespace data {
class DataAssets;
}

class ConsumableItemsEffectsData : public engine::DataAsset {
public:
    static constexpr std::string_view AssetType = "ConsumableItemsEffectsData";

    std::string healthIconReference;
    std::string powerIconReference;
    std::string accuracyIconReference;
    std::string focusIconReference;
    std::string strengthIconReference;
    std::string speedIconReference;
    std::string protectIconReference;

    // The icon of a stat kind: Heal and Regeneration share the health icon, Dexterity shows the
    // accuracy icon; Energy, XP, Stamina and None have none.
    std::optional<std::string> GetIconReference(ItemStatType statType) const;

    // The asset `name` of the data folder; none (logged) when it is missing or does not read.
    static std::shared_ptr<ConsumableItemsEffectsData> Load(const data::DataAssets& assets,
                                                            std::string_view name);
};

class DnaEffectsIconData : public engine::DataAsset {
public:
    static constexpr std::string_view AssetType = "DnaEffectsIconData";

    std::string healthIconReference;
    std::string powerIconReference;
    std::string dexterityIconReference;
    std::string focusIconReference;
    std::string strengthIconReference;
    std::string speedIconReference;

    // The icon of the attribute of the same name; none for any other value.
    std::optional<std::string> GetIconReference(DnaType dnaType) const;

    static std::shared_ptr<DnaEffectsIconData> Load(const data::DataAssets& assets,
                                                    std::string_view name);
};

}  // namespace gorvane
