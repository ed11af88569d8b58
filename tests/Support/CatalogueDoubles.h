/*
 * Serves catalogue reads from maps in memory. Five collections are public shared maps that a test
 * fills and the matching fetches hand out; the others are built empty by Empty() on each call.
 * Nothing is loaded, so no call order is needed before fetching.
 */
#pragma once
// A game catalogue double: every collection empty; tests fill the ones they need.
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Backend/Services/IGlobalDatabaseService.h"

namespace gorvane::testing {

class CatalogueDouble : public IGlobalDatabaseService {
public:
    // These maps start empty but not null, so a test can insert at once. A replacement for shop
    // must not be null either, because FetchSingleItemShop dereferences it.
    std::shared_ptr<json::OrderedMap<std::string, AbilityDbo>> abilities = Empty<AbilityDbo>();
    std::shared_ptr<json::OrderedMap<std::string, ItemDbo>> items = Empty<ItemDbo>();
    std::shared_ptr<json::OrderedMap<std::string, AvatarDbo>> avatars = Empty<AvatarDbo>();
    // The store: its entries by item id and its bundles.
    std::shared_ptr<json::OrderedMap<std::string, ItemShopDbo>> shop = Empty<ItemShopDbo>();
    std::shared_ptr<json::OrderedMap<std::string, BundleDbo>> bundles = Empty<BundleDbo>();

    View<RaceDbo> FetchRaces() override { return Empty<RaceDbo>(); }
    View<AbilityDbo> FetchAbilities() override { return abilities; }
    View<ItemDbo> FetchItems() override { return items; }
    View<BundleDbo> FetchBundles() override { return bundles; }
    // The flag is ignored: true and false both give the whole shop map.
    View<ItemShopDbo> FetchShopItems(bool) override { return shop; }
    View<OfferDbo> FetchOffers() override { return Empty<OfferDbo>(); }
    View<PrizeDbo> FetchPrizes() override { return Empty<PrizeDbo>(); }
    // Throws std::out_of_range for an item the store does not sell.
    ItemShopDbo FetchSingleItemShop(const std::string& id) override { return shop->at(id); }
    View<AvatarDbo> FetchAvatars() override { return avatars; }
    View<TipDbo> FetchTips() override { return Empty<TipDbo>(); }
    View<RewardDbo> FetchRewards() override { return Empty<RewardDbo>(); }
    std::int32_t FetchTournamentExpire() override { return 0; }
    View<DnaDbo> FetchDna() override { return Empty<DnaDbo>(); }
    // No version at all, which differs from a version list that is empty.
    std::optional<std::vector<std::string>> FetchServerVersion() override { return std::nullopt; }
    View<TabDbo> FetchTabs() override { return Empty<TabDbo>(); }
    void Dispose() override {}

protected:
    template <class V>
    static std::shared_ptr<json::OrderedMap<std::string, V>> Empty() {
        // A new map for each call, so two collections never share entries.
        return std::make_shared<json::OrderedMap<std::string, V>>();
    }
};

}  // namespace gorvane::testing
