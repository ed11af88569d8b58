/*
 * Reads the reward icon keys from a data file into content references and picks one of them by
 * coin type. Load parses the file into IconFile, a plain text mirror of the asset, then wraps each
 * key in a reference; GetIconReference only selects and loads no content.
 */
#include "Gameplay/Battle/BattleResultRewardIconData.h"

#include <tuple>

#include "Gameplay/Battle/BattleDataFile.h"
#include "Platform/Json/Json.h"
#include "Platform/Log/Log.h"

namespace gorvane {

namespace {

// The JSON names match the field names exactly, spelling included, and are part of the file
// format. A new icon needs a field here, an entry in JsonMembers, a member in the asset and a line
// in Load.
struct IconFile {
    json::Text missionRewardsIcon, coinRewardIcon, nrgRewardIcon, woodRewardIcon, stoneRewardIcon,
        radovadRewardIcon, casionTicketsRewardIcon, creditsRewardIcon, monstersLotRewardIcon,
        monstersRollRewardIcon, coalRewardIcon;
    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&IconFile::missionRewardsIcon, "missionRewardsIcon"},
            json::Field{&IconFile::coinRewardIcon, "coinRewardIcon"},
            json::Field{&IconFile::nrgRewardIcon, "nrgRewardIcon"},
            json::Field{&IconFile::woodRewardIcon, "woodRewardIcon"},
            json::Field{&IconFile::stoneRewardIcon, "stoneRewardIcon"},
            json::Field{&IconFile::radovadRewardIcon, "radovadRewardIcon"},
            json::Field{&IconFile::casionTicketsRewardIcon, "casionTicketsRewardIcon"},
            json::Field{&IconFile::creditsRewardIcon, "creditsRewardIcon"},
            json::Field{&IconFile::monstersLotRewardIcon, "monstersLotRewardIcon"},
            json::Field{&IconFile::monstersRollRewardIcon, "monstersRollRewardIcon"},
            json::Field{&IconFile::coalRewardIcon, "coalRewardIcon"},
        };
    }
};

}  // namespace

std::optional<content::AssetReference> BattleResultRewardIconData::GetIconReference(
    CoinType coinType) const {
    // Five of the eleven icons can be reached by coin type. The wood, stone, coal, radovad and two
    // monster icons have no case and are read through their fields.
    switch (coinType) {
        case CoinType::GVT:
            return coinRewardIcon;
        case CoinType::NRG:
            return nrgRewardIcon;
        case CoinType::CASINO_TICKET:
            return casionTicketsRewardIcon;
        case CoinType::CREDITS:
            return creditsRewardIcon;
        case CoinType::MISSIONCOIN:
            return missionRewardsIcon;
        // No value means the type has no case; a returned reference says nothing about whether its
        // content can be loaded.
        default:
            return std::nullopt;
    }
}

std::shared_ptr<BattleResultRewardIconData> BattleResultRewardIconData::Load(
    const data::DataAssets& assets, std::string_view name) {
    // The asset is built only after the whole file has parsed, so callers get either a filled
    // object or null.
    const auto file = LoadBattleDataFile<IconFile>(assets, AssetType, name);
    if (!file)
        return nullptr;
    auto icons = std::make_shared<BattleResultRewardIconData>();
    icons->SetName(std::string(name));
    const auto ref = [](const json::Text& key) { return content::AssetReference(key.Str()); };
    icons->missionRewardsIcon = ref(file->missionRewardsIcon);
    icons->coinRewardIcon = ref(file->coinRewardIcon);
    icons->nrgRewardIcon = ref(file->nrgRewardIcon);
    icons->woodRewardIcon = ref(file->woodRewardIcon);
    icons->stoneRewardIcon = ref(file->stoneRewardIcon);
    icons->radovadRewardIcon = ref(file->radovadRewardIcon);
    icons->casionTicketsRewardIcon = ref(file->casionTicketsRewardIcon);
    icons->creditsRewardIcon = ref(file->creditsRewardIcon);
    icons->monstersLotRewardIcon = ref(file->monstersLotRewardIcon);
    icons->monstersRollRewardIcon = ref(file->monstersRollRewardIcon);
    icons->coalRewardIcon = ref(file->coalRewardIcon);
    return icons;
}

}  // namespace gorvane
