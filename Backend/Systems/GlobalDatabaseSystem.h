#pragma once
// The game catalogue (IGlobalDatabaseService): one instance per login, created by the delivery
// of AfterLoginEvent; it disposes itself on AfterLogoutEvent, StartReautheticationEvent or
// LogoutEvent.
//
// On creation it starts loading every collection of the system user at once, each listed page
// by page (DatabaseSettings::ObjectListLimit per page) until the last page. A collection's map
// is replaced in one step once all of its pages have arrived and every object has been read; a
// failed listing (reported on the shared error path) or an object that does not read (logged)
// leaves the map as it was. AfterStartGlobalIniatilizationEvent follows once the abilities load
// and the server-version read have ended; the other loads may still be running then.
//
// Main thread only. Loads still running when the instance is disposed finish without touching
// its maps or raising anything.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Backend/Services/IGlobalDatabaseService.h"
#include "Backend/Systems/UserDatabaseErrorReport.h"
#include "Platform/GameServer/Client.h"
#include "Platform/Services/EventBus.h"
#include "Platform/Services/ScopedService.h"
#include "Platform/Tasks/Task.h"

namespace gorvane {

struct AfterLoginEvent;

class GlobalDatabaseSystem : public IGlobalDatabaseService,
                             public std::enable_shared_from_this<GlobalDatabaseSystem>,
                             public services::ScopedService<GlobalDatabaseSystem> {
public:
    static constexpr const char* RacesCollection = "Races";
    static constexpr const char* AbilitiesCollection = "Abilities";
    static constexpr const char* ItemsCollection = "Items";
    static constexpr const char* ShopItemsCollection = "ItemsShop";
    static constexpr const char* OffersCollection = "Offers";
    static constexpr const char* PrizesCollection = "WheelPrizes";
    static constexpr const char* AvatarsCollection = "Avatars";
    static constexpr const char* BundlesCollection = "Bundle";
    static constexpr const char* TipsCollection = "Tips";
    static constexpr const char* RewardsCollection = "LeaderboardRewards";
    static constexpr const char* DnaCollection = "DnaCollection";
    static constexpr const char* TabsCollection = "LeaderboardTabs";

    // An empty abilities collection is loaded again, at most this many times, this far apart.
    static constexpr int AbilityReloadLimit = 3;
    static constexpr double AbilityReloadPauseSeconds = 5.0;
    // A failed items page after the first is asked again, at most this many times in one load,
    // this far apart.
    static constexpr int ItemPageRetryLimit = 3;
    static constexpr double ItemPageRetryPauseSeconds = 2.0;

    // A new instance, already loading (nothing is loaded without an event bus).
    static std::shared_ptr<IGlobalDatabaseService> Provide(
        std::shared_ptr<gameserver::IClient> client, std::shared_ptr<gameserver::ISession> session);

    GlobalDatabaseSystem(std::shared_ptr<gameserver::IClient> client,
                         std::shared_ptr<gameserver::ISession> session);
    ~GlobalDatabaseSystem() override;
    GlobalDatabaseSystem(const GlobalDatabaseSystem&) = delete;
    GlobalDatabaseSystem& operator=(const GlobalDatabaseSystem&) = delete;

    // ---- IGlobalDatabaseService ----
    View<RaceDbo> FetchRaces() override { return _races; }
    View<AbilityDbo> FetchAbilities() override { return _abilities; }
    View<ItemDbo> FetchItems() override { return _items; }
    View<BundleDbo> FetchBundles() override { return _bundles; }
    View<ItemShopDbo> FetchShopItems(bool latestVersion) override;
    View<OfferDbo> FetchOffers() override { return _offers; }
    View<PrizeDbo> FetchPrizes() override { return _prizes; }
    ItemShopDbo FetchSingleItemShop(const std::string& id) override;
    View<AvatarDbo> FetchAvatars() override { return _avatars; }
    View<TipDbo> FetchTips() override { return _tips; }
    View<RewardDbo> FetchRewards() override { return _rewards; }
    std::int32_t FetchTournamentExpire() override { return _tournamentExpire; }
    View<DnaDbo> FetchDna() override { return _dna; }
    std::optional<std::vector<std::string>> FetchServerVersion() override { return _serverVersion; }
    View<TabDbo> FetchTabs() override { return _tabs; }
    // At the login's end: releases the locks, removes the listeners, empties every map but the
    // bundles and the tabs, and leaves the locator. Runs once. ReleaseLocks() gives up the locks
    // of the three change events without disposing (a later login's instance takes them over).
    void Dispose() override { ScopedService::Dispose(); }

    // The whole start-up sequence, for callers that want to wait for it.
    tasks::Task<void> InitializationTask() const { return _initialization; }

private:
    template <class V>
    using MapPtr = std::shared_ptr<json::OrderedMap<std::string, V>>;
    // The key of an entry: from the record or the storage object; none when it has none.
    template <class V>
    using KeyOf = std::optional<std::string> (*)(const V& record,
                                                 const gameserver::StorageObject& object);
    // Strict: a repeated key fails the load. FirstWins: a repeated key is skipped.
    enum class Insert { Strict, FirstWins };

    void Initialize();
    void OnScopeEnd() override;
    tasks::Task<void> InitializeAsync();

    // Every object of a catalogue collection, page by page. Nothing is caught.
    tasks::Task<std::vector<gameserver::StorageObject>> ListAllAsync(std::string collection);
    // A collection into `map` (see the file comment); true when the map was replaced.
    template <class V>
    tasks::Task<bool> LoadCollectionAsync(std::string collection, MapPtr<V> map, KeyOf<V> keyOf,
                                          Insert mode, const char* noListingLog = nullptr);
    tasks::Task<void> LoadRacesAsync();
    tasks::Task<void> LoadDnaAsync();
    tasks::Task<void> LoadShopItemsAsync();
    // Not caught: a failed listing or an object that does not read fails the task.
    tasks::Task<void> LoadAbilitiesAsync(int reloads);
    tasks::Task<void> ReloadAbilitiesLaterAsync(int reloads);
    tasks::Task<void> LoadItemsAsync();
    tasks::Task<void> ReadTournamentExpireAsync();
    // A failed call is reported; an answer that does not read fails the task.
    tasks::Task<void> ReadServerVersionAsync();

    void ErrorResponse(const std::string& errorMessage);

    std::shared_ptr<gameserver::IClient> _client;
    std::shared_ptr<gameserver::ISession> _session;

    MapPtr<RaceDbo> _races;
    MapPtr<AbilityDbo> _abilities;
    MapPtr<ItemDbo> _items;
    MapPtr<ItemShopDbo> _shopItems;
    MapPtr<OfferDbo> _offers;
    MapPtr<PrizeDbo> _prizes;
    MapPtr<AvatarDbo> _avatars;
    MapPtr<BundleDbo> _bundles;
    MapPtr<TipDbo> _tips;
    MapPtr<RewardDbo> _rewards;
    MapPtr<DnaDbo> _dna;
    MapPtr<TabDbo> _tabs;
    std::optional<std::vector<std::string>> _serverVersion;
    std::int32_t _tournamentExpire = 0;

    tasks::Task<void> _initialization;
};

}  // namespace gorvane
