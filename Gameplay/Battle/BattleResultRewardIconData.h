#pragma once
// The result screen's reward icons: one content reference per reward kind. Editor-set.
#include <optional>
#include <string_view>

#include "Backend/Types/CoinType.h"
#include "Platform/Content/AssetReference.h"
#include "Platform/Engine/Assets.h"

namespace gorvane {

namespace data {
class DataAssets;
}

class BattleResultRewardIconData : public engine::DataAsset {
public:
    static constexpr std::string_view AssetType = "BattleResultRewardIconData";

    content::AssetReference missionRewardsIcon;
    content::AssetReference coinRewardIcon;
    content::AssetReference nrgRewardIcon;
    content::AssetReference woodRewardIcon;
    content::AssetReference stoneRewardIcon;
    content::AssetReference radovadRewardIcon;
    content::AssetReference casionTicketsRewardIcon;
    content::AssetReference creditsRewardIcon;
    content::AssetReference monstersLotRewardIcon;
    content::AssetReference monstersRollRewardIcon;
    content::AssetReference coalRewardIcon;

    // The icon of a reward coin; none for the kinds the result screen shows no icon for.
    std::optional<content::AssetReference> GetIconReference(CoinType coinType) const;

    // data/BattleResultRewardIconData/<name>.json: one content key per field name. None (and an
    // error line) when it is missing or not valid.
    static std::shared_ptr<BattleResultRewardIconData> Load(const data::DataAssets& assets,
                                                            std::string_view name);
};

}  // namespace gorvane
