#pragma once
// A game catalogue that has loaded nothing: every collection is empty and the server version
// has not arrived. Tests derive from it and override what they fill.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Backend/Services/IGlobalDatabaseService.h"

namespace gorvane::testing {

class IdleCatalogue : public IGlobalDatabaseService {
public:
    View<TipDbo> FetchTips() override { return {}; }
    View<RaceDbo> FetchRaces() override { return {}; }
    View<AbilityDbo> FetchAbilities() override { return {}; }
    View<ItemDbo> FetchItems() override { return {}; }
    View<BundleDbo> FetchBundles() override { return {}; }
    View<ItemShopDbo> FetchShopItems(bool) override { return {}; }
    View<OfferDbo> FetchOffers() override { return {}; }
    View<PrizeDbo> FetchPrizes() override { return {}; }
    ItemShopDbo FetchSingleItemShop(const std::string&) override { return {}; }
    View<AvatarDbo> FetchAvatars() override { return {}; }
    View<RewardDbo> FetchRewards() override { return {}; }
    std::int32_t FetchTournamentExpire() override { return 0; }
    View<DnaDbo> FetchDna() override { return {}; }
    std::optional<std::vector<std::string>> FetchServerVersion() override { return {}; }
    View<TabDbo> FetchTabs() override { return {}; }
    void Dispose() override {}
};

}  // namespace gorvane::testing
