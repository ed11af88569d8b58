#pragma once
// The game catalogue: the read-only game data the server publishes for every player (races,
// abilities, items, store entries, roulette offers and prizes, avatars, bundles, tips,
// leaderboard prizes, DNA definitions, leaderboard tabs), the end of the running tournament and
// the server's version. One instance per login; it starts loading everything at once when it is
// created.
//
// Every operation answers at once from memory and none waits for a load. The maps are handed
// out as live read-only views: a view shows a collection once its load has finished and is
// emptied when the service is disposed. Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Backend/Dbos/AbilityDbo.h"
#include "Backend/Dbos/AvatarDbo.h"
#include "Backend/Dbos/BundleDbo.h"
#include "Backend/Dbos/DnaDbo.h"
#include "Backend/Dbos/ItemDbo.h"
#include "Backend/Dbos/ItemShopDbo.h"
#include "Backend/Dbos/OfferDbo.h"
#include "Backend/Dbos/PrizeDbo.h"
#include "Backend/Dbos/RaceDbo.h"
#include "Backend/Dbos/RewardDbo.h"
#include "Backend/Dbos/TabDbo.h"
#include "Backend/Dbos/TipDbo.h"
#include "Platform/Json/Types.h"

namespace gorvane {

class IGlobalDatabaseService {
public:
    template <class V>
    using View = std::shared_ptr<const json::OrderedMap<std::string, V>>;

    virtual ~IGlobalDatabaseService() = default;

    virtual View<RaceDbo> FetchRaces() = 0;
    virtual View<AbilityDbo> FetchAbilities() = 0;
    virtual View<ItemDbo> FetchItems() = 0;
    virtual View<BundleDbo> FetchBundles() = 0;
    // With `latestVersion` the store entries are first reloaded in the background; the view
    // returned shows the map as it is now and shows the reload once it has arrived.
    virtual View<ItemShopDbo> FetchShopItems(bool latestVersion) = 0;
    virtual View<OfferDbo> FetchOffers() = 0;
    virtual View<PrizeDbo> FetchPrizes() = 0;
    // The store entry of `id`, by value. Throws std::out_of_range when it is not loaded.
    virtual ItemShopDbo FetchSingleItemShop(const std::string& id) = 0;
    virtual View<AvatarDbo> FetchAvatars() = 0;
    virtual View<TipDbo> FetchTips() = 0;
    virtual View<RewardDbo> FetchRewards() = 0;
    // The end of the active period of "LEADERBOARD_TOURNAMENT" (seconds since 1970-01-01 UTC);
    // 0 until it has been read.
    virtual std::int32_t FetchTournamentExpire() = 0;
    virtual View<DnaDbo> FetchDna() = 0;
    // The server's version split at each '.'; none until it has been read.
    virtual std::optional<std::vector<std::string>> FetchServerVersion() = 0;
    virtual View<TabDbo> FetchTabs() = 0;

    // Ends the instance: its listeners, locks, locator entry and most of its maps.
    virtual void Dispose() = 0;
};

}  // namespace gorvane
