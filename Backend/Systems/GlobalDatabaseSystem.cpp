/*
 * Fills shared in-memory maps from the system user's storage collections and answers catalogue
 * reads from them. Provide constructs an instance and starts InitializeAsync, which launches the
 * loads and waits only for the abilities and the server version. Abilities and items have loaders
 * of their own because they can be asked for again; the other collections go through
 * LoadCollectionAsync. Each loader builds a local map and assigns it into the shared one, after
 * checking that the scope has not ended during a wait.
 */
#include "Backend/Systems/GlobalDatabaseSystem.h"

#include <exception>
#include <stdexcept>
#include <utility>

#include "Backend/Events/CatalogueEvents.h"
#include "Backend/Events/SessionEvents.h"
#include "Backend/Logging/FixedLogTexts.h"
#include "Backend/Responses/GetServerVersionResponse.h"
#include "Backend/Rpc/SessionRpcs.h"
#include "Backend/Services/ServiceScopes.h"
#include "Backend/Settings/DatabaseSettings.h"
#include "Backend/Types/LeaderboardBattleModeType.h"
#include "Platform/Device/Device.h"
#include "Platform/Json/Json.h"
#include "Platform/Log/Log.h"
#include "Platform/Services/ServiceLocator.h"
#include "Platform/Tasks/Awaitables.h"
#include "Platform/Tasks/Try.h"
#include "Platform/Text/Strings.h"

namespace gorvane {

namespace {

// Passed as the owner in both listing loops, so they read the catalogue's objects and not the
// player's.
const std::string kSystemUser(DatabaseSettings::SystemUserId);

// Null becomes "no key", which LoadCollectionAsync treats as an error. A text that is empty but
// not null still counts as a key.
std::optional<std::string> TextKey(const json::Text& text) {
    if (text.IsNull())
        return std::nullopt;
    return text.Str();
}

// The key functions share the KeyOf signature so that they can be passed as plain function
// pointers, even where one of the two arguments is not needed.
template <class V>
std::optional<std::string> IdKey(const V& record, const gameserver::StorageObject&) {
    return TextKey(record.Id);
}
std::optional<std::string> ShopKey(const ItemShopDbo& record, const gameserver::StorageObject&) {
    return TextKey(record.ItemId);
}
std::optional<std::string> OfferKey(const OfferDbo& record, const gameserver::StorageObject&) {
    return TextKey(record.Type);
}
std::optional<std::string> PrizeKey(const PrizeDbo& record, const gameserver::StorageObject&) {
    return TextKey(record.Key);
}
std::optional<std::string> DnaKey(const DnaDbo& record, const gameserver::StorageObject&) {
    return TextKey(record.Name);
}
// For records filed under their storage key, such as rewards and tabs. It always yields a key, so
// the missing-key error cannot arise for them.
template <class V>
std::optional<std::string> ObjectKey(const V&, const gameserver::StorageObject& object) {
    return object.Key;
}

}  // namespace

// ---- lifetime -----------------------------------------------------------------------------

std::shared_ptr<IGlobalDatabaseService> GlobalDatabaseSystem::Provide(
    std::shared_ptr<gameserver::IClient> client, std::shared_ptr<gameserver::ISession> session) {
    // shared_from_this has no owner to refer to while the constructor runs, so start-up work
    // belongs in Initialize, once make_shared has returned.
    auto system = std::make_shared<GlobalDatabaseSystem>(std::move(client), std::move(session));
    system->Initialize();
    return system;
}

// The maps start empty rather than null, so reads work before the first load arrives. The start-up
// task begins as completed, so waiting on it also ends when Initialize returns early.
GlobalDatabaseSystem::GlobalDatabaseSystem(std::shared_ptr<gameserver::IClient> client,
                                           std::shared_ptr<gameserver::ISession> session)
    : _client(std::move(client)),
      _session(std::move(session)),
      _races(std::make_shared<json::OrderedMap<std::string, RaceDbo>>()),
      _abilities(std::make_shared<json::OrderedMap<std::string, AbilityDbo>>()),
      _items(std::make_shared<json::OrderedMap<std::string, ItemDbo>>()),
      _shopItems(std::make_shared<json::OrderedMap<std::string, ItemShopDbo>>()),
      _offers(std::make_shared<json::OrderedMap<std::string, OfferDbo>>()),
      _prizes(std::make_shared<json::OrderedMap<std::string, PrizeDbo>>()),
      _avatars(std::make_shared<json::OrderedMap<std::string, AvatarDbo>>()),
      _bundles(std::make_shared<json::OrderedMap<std::string, BundleDbo>>()),
      _tips(std::make_shared<json::OrderedMap<std::string, TipDbo>>()),
      _rewards(std::make_shared<json::OrderedMap<std::string, RewardDbo>>()),
      _dna(std::make_shared<json::OrderedMap<std::string, DnaDbo>>()),
      _tabs(std::make_shared<json::OrderedMap<std::string, TabDbo>>()),
      _initialization(tasks::CompletedTask()) {}

GlobalDatabaseSystem::~GlobalDatabaseSystem() = default;

void GlobalDatabaseSystem::Initialize() {
    if (!Bus())
        return;  // nothing is loaded without an event bus
    // Locked before the loading starts, because the loaders raise these events with this
    // instance's key.
    LockEvent<RacesChangedEvent>();
    LockEvent<AbilitiesChangedEvent>();
    LockEvent<ItemsChangedEvent>();
    EndWith<LoginScope>();
    ClaimSlot<IGlobalDatabaseService>();

    // Kept instead of forgotten, so that InitializationTask can hand it to callers who want to
    // wait.
    _initialization = InitializeAsync();
}

void GlobalDatabaseSystem::OnScopeEnd() {
    // Cleared in place: whoever holds the same map object sees it become empty.
    _races->clear();
    _abilities->clear();
    _items->clear();
    _shopItems->clear();
    _offers->clear();
    _prizes->clear();
    _avatars->clear();
    _tips->clear();
    _rewards->clear();
    _dna->clear();
}

void GlobalDatabaseSystem::ErrorResponse(const std::string& errorMessage) {
    ErrorReportOptions options;
    options.bus = Bus();
    options.key = &Key();
    options.session = _session;
    ReportResponseError(options, "GlobalDatabaseSystem  errorMessage: ", errorMessage, {});
}

// ---- reads from memory --------------------------------------------------------------------

IGlobalDatabaseService::View<ItemShopDbo> GlobalDatabaseSystem::FetchShopItems(bool latestVersion) {
    // The refresh is not awaited. The caller gets the map as it stands, and the new entries are
    // assigned into it when the load ends. After disposal no load is started.
    if (latestVersion && !IsDisposed())
        LoadShopItemsAsync().Forget();
    return _shopItems;
}

// The id must already be in the map, since nothing is fetched here. The record is returned by
// value and so does not change with a later reload.
ItemShopDbo GlobalDatabaseSystem::FetchSingleItemShop(const std::string& id) {
    return _shopItems->at(id);
}

// ---- loading ------------------------------------------------------------------------------

tasks::Task<void> GlobalDatabaseSystem::InitializeAsync() {
    // An exception from one of the two awaited steps is logged below and suppresses the closing
    // event. Loads already sent off with Forget are not awaited, so their outcome does not affect
    // this sequence.
    try {
        LoadRacesAsync().Forget();
        auto abilities = LoadAbilitiesAsync(0);
        // Everything below waits for the abilities. If this load throws, the remaining collections
        // and the server version are not requested at all; only the races were started earlier.
        co_await abilities;
        LoadItemsAsync().Forget();
        LoadShopItemsAsync().Forget();
        LoadCollectionAsync<OfferDbo>(OffersCollection, _offers, &OfferKey, Insert::Strict)
            .Forget();
        LoadCollectionAsync<PrizeDbo>(PrizesCollection, _prizes, &PrizeKey, Insert::Strict)
            .Forget();
        LoadCollectionAsync<AvatarDbo>(AvatarsCollection, _avatars, &IdKey<AvatarDbo>,
                                       Insert::Strict)
            .Forget();
        // FirstWins lets the collection load in spite of a repeated id, where Strict would reject
        // all of it.
        LoadCollectionAsync<BundleDbo>(BundlesCollection, _bundles, &IdKey<BundleDbo>,
                                       Insert::FirstWins)
            .Forget();
        LoadCollectionAsync<TipDbo>(TipsCollection, _tips, &IdKey<TipDbo>, Insert::Strict).Forget();
        LoadCollectionAsync<RewardDbo>(RewardsCollection, _rewards, &ObjectKey<RewardDbo>,
                                       Insert::Strict)
            .Forget();
        ReadTournamentExpireAsync().Forget();
        LoadDnaAsync().Forget();
        LoadCollectionAsync<TabDbo>(TabsCollection, _tabs, &ObjectKey<TabDbo>, Insert::FirstWins)
            .Forget();
        auto version = ReadServerVersionAsync();
        // A failed version call is reported inside and returns normally, so the closing event
        // still follows. An answer that cannot be read, or a successful one without a version,
        // throws and skips it.
        co_await version;
    } catch (const std::exception& e) {
        log::Error("GlobalDatabaseSystem: the catalogue's start-up loading ended: {}", e.what());
        co_return;
    }
    if (IsDisposed())
        co_return;
    if (services::EventBus* bus = Bus())
        bus->Invoke(AfterStartGlobalIniatilizationEvent{}, &Key());
}

// The empty cursor asks for the first page, and an empty cursor in an answer marks the last.
// Answers with cursors "a", "b" and "" therefore take three requests. The objects gather in a
// local vector, so a failure on the third page discards the first two as well.
tasks::Task<std::vector<gameserver::StorageObject>> GlobalDatabaseSystem::ListAllAsync(
    std::string collection) {
    if (!_client)
        throw std::runtime_error("There is no game-server client");
    std::vector<gameserver::StorageObject> objects;
    std::string cursor;
    do {
        auto listing = _client->ListStorageObjectsAsync(_session, collection, kSystemUser,
                                                        DatabaseSettings::ObjectListLimit, cursor);
        gameserver::StorageObjectList page = co_await listing;
        for (auto& object : page.Objects)
            objects.push_back(std::move(object));
        cursor = std::move(page.Cursor);
    } while (!cursor.empty());
    co_return objects;
}

// Lists, reads and then replaces, returning false if any of these stages stops it. The result
// tells callers such as LoadRacesAsync whether there is a change to announce.
template <class V>
tasks::Task<bool> GlobalDatabaseSystem::LoadCollectionAsync(std::string collection, MapPtr<V> map,
                                                            KeyOf<V> keyOf, Insert mode,
                                                            const char* noListingLog) {
    const tasks::Outcome<std::vector<gameserver::StorageObject>> objects =
        co_await tasks::Try(ListAllAsync(collection));
    if (!objects) {
        // Listing failures go to the shared error report, whereas objects that cannot be read are
        // only logged further down.
        ErrorResponse(objects.Message(kUnknownError));
        if (noListingLog)
            log::Info(noListingLog);
        co_return false;
    }
    json::OrderedMap<std::string, V> loaded;
    try {
        for (const auto& object : *objects) {
            V record = json::FromJson<V>(object.Value);
            std::optional<std::string> key = keyOf(record, object);
            if (!key)
                throw std::runtime_error("the object \"" + object.Key + "\" has no key");
            // For the keys A, B, A, FirstWins keeps the first A and ends with two entries. Strict
            // throws at the third object, and the shared map keeps its former content.
            if (loaded.contains(*key)) {
                if (mode == Insert::FirstWins)
                    continue;
                throw std::runtime_error("the key \"" + *key + "\" is repeated");
            }
            loaded.insert_or_assign(*key, std::move(record));
        }
    } catch (const std::exception& e) {
        log::Error("GlobalDatabaseSystem: the \"{}\" collection could not be read: {}", collection,
                   e.what());
        co_return false;
    }
    // Without this check a listing that ends after disposal would refill a map OnScopeEnd has
    // emptied. The assignment below replaces the content and not the pointer, so holders of the
    // map see the new entries.
    if (IsDisposed())
        co_return false;
    *map = std::move(loaded);
    co_return true;
}

tasks::Task<void> GlobalDatabaseSystem::LoadRacesAsync() {
    auto loading =
        LoadCollectionAsync<RaceDbo>(RacesCollection, _races, &IdKey<RaceDbo>, Insert::Strict);
    const bool loaded = co_await loading;
    if (!loaded)
        co_return;
    // Raised after the replacement, so listeners read the new races. The key is needed because the
    // event is locked.
    if (services::EventBus* bus = Bus())
        bus->Invoke(RacesChangedEvent{_races}, &Key());
}

tasks::Task<void> GlobalDatabaseSystem::LoadDnaAsync() {
    auto loading = LoadCollectionAsync<DnaDbo>(DnaCollection, _dna, &DnaKey, Insert::Strict,
                                               "DNA Fetching Async: Object List Null");
    // The result is dropped because no event depends on it; failures have been reported or logged
    // by then.
    co_await loading;
}

tasks::Task<void> GlobalDatabaseSystem::LoadShopItemsAsync() {
    auto loading =
        LoadCollectionAsync<ItemShopDbo>(ShopItemsCollection, _shopItems, &ShopKey, Insert::Strict);
    co_await loading;
}

// Calls ListAllAsync directly, so that a failure travels up to the awaiting InitializeAsync
// instead of ending in a false result.
tasks::Task<void> GlobalDatabaseSystem::LoadAbilitiesAsync(int reloads) {
    auto listing = ListAllAsync(AbilitiesCollection);
    std::vector<gameserver::StorageObject> objects = co_await listing;
    json::OrderedMap<std::string, AbilityDbo> loaded;
    for (const auto& object : objects) {
        AbilityDbo ability = json::FromJson<AbilityDbo>(object.Value);
        if (ability.Id.IsNull())
            throw std::runtime_error("the ability object \"" + object.Key + "\" has no id");
        std::string id = ability.Id.Str();
        // The first object with an id wins; later ones are passed over without an error.
        if (loaded.contains(id))
            continue;
        loaded.insert_or_assign(id, std::move(ability));
    }
    if (IsDisposed())
        co_return;
    *_abilities = std::move(loaded);
    // Also raised for an empty map, so listeners can hear an empty result first and a filled one
    // after a reload.
    if (services::EventBus* bus = Bus())
        bus->Invoke(AbilitiesChangedEvent{_abilities}, &Key());
    // Starting from 0, empty results lead to reloads 1, 2 and 3; at 3 the comparison fails, which
    // makes four loads at most. The reload is spawned and not awaited, so the start-up sequence
    // does not wait out the pauses.
    if (_abilities->empty() && reloads < AbilityReloadLimit)
        Spawn(ReloadAbilitiesLaterAsync(reloads + 1));
}

tasks::Task<void> GlobalDatabaseSystem::ReloadAbilitiesLaterAsync(int reloads) {
    auto pause = tasks::DelaySeconds(AbilityReloadPauseSeconds);
    co_await pause;
    // The count is passed along so that the limit holds over the whole chain of reloads.
    auto loading = LoadAbilitiesAsync(reloads);
    co_await loading;
}

// Pages are read here and not through ListAllAsync so that a failed page can be repeated while the
// items gathered so far are kept.
tasks::Task<void> GlobalDatabaseSystem::LoadItemsAsync() {
    json::OrderedMap<std::string, ItemDbo> loaded;
    std::string cursor;
    bool anyPage = false;
    // Counts failures over the whole load and is not reset when a page succeeds.
    int retries = 0;
    while (true) {
        // Wrapping the client check in Try gives a missing client and a failed request the same
        // error path.
        tasks::Outcome<gameserver::StorageObjectList> page = co_await tasks::Try([&] {
            if (!_client)
                throw std::runtime_error("There is no game-server client");
            return _client->ListStorageObjectsAsync(_session, ItemsCollection, kSystemUser,
                                                    DatabaseSettings::ObjectListLimit, cursor);
        });
        // The cursor has not moved, so continuing asks for the same page again. A failure on the
        // first page ends the load at once. With the limit of 3, the fourth failure ends it and
        // the gathered items are dropped.
        if (!page) {
            ErrorResponse(page.Message(kUnknownError));
            // Without a page held there is nothing to go on from.
            if (!anyPage || ++retries > ItemPageRetryLimit || IsDisposed())
                co_return;
            auto pause = tasks::DelaySeconds(ItemPageRetryPauseSeconds);
            co_await pause;
            // Checked again because the scope may have ended during the pause.
            if (IsDisposed())
                co_return;
            continue;
        }
        anyPage = true;
        try {
            for (const auto& object : page->Objects) {
                ItemDbo item = json::FromJson<ItemDbo>(object.Value);
                if (item.Id.IsNullOrEmpty())
                    log::Info("aa");
                // An empty id has only been logged and goes on as a key, while a null one abandons
                // the load and leaves the shared items unchanged.
                if (item.Id.IsNull())
                    throw std::runtime_error("the item object \"" + object.Key + "\" has no id");
                // Copied out first, because the item itself is moved into the map below.
                std::string id = item.Id.Str();
                if (!loaded.contains(id))
                    loaded.insert_or_assign(id, std::move(item));
            }
        } catch (const std::exception& e) {
            log::Error("GlobalDatabaseSystem: the \"{}\" collection could not be read: {}",
                       ItemsCollection, e.what());
            co_return;
        }
        if (page->Cursor.empty())
            break;
        cursor = page->Cursor;
    }
    if (IsDisposed())
        co_return;
    *_items = std::move(loaded);
    if (services::EventBus* bus = Bus())
        bus->Invoke(ItemsChangedEvent{_items}, &Key());
}

tasks::Task<void> GlobalDatabaseSystem::ReadTournamentExpireAsync() {
    const std::string tournamentId(
        json::EnumName(LeaderboardBattleModeType::LEADERBOARD_TOURNAMENT));
    gameserver::TournamentList list;
    // Caught here because the task is forgotten by its caller; a failure leaves the expiry value
    // untouched.
    try {
        if (!_client)
            throw std::runtime_error("There is no game-server client");
        auto listing = _client->ListTournamentsAsync(_session, 0, 10, std::nullopt, std::nullopt, 1,
                                                     std::string());
        list = co_await listing;
    } catch (const std::exception& e) {
        log::Error("GlobalDatabaseSystem: the tournaments could not be listed: {}", e.what());
        co_return;
    }
    if (IsDisposed())
        co_return;
    // The name of the enum value serves as the tournament id. Without a match the earlier value
    // stays, which is 0 at first.
    for (const auto& tournament : list.Tournaments)
        if (tournament.Id == tournamentId)
            _tournamentExpire = static_cast<std::int32_t>(tournament.EndActive);
}

tasks::Task<void> GlobalDatabaseSystem::ReadServerVersionAsync() {
    const tasks::Outcome<gameserver::ApiRpc> answer = co_await tasks::Try([&] {
        if (!_client)
            throw std::runtime_error("There is no game-server client");
        return gameserver::rpc::Send(*_client, _session, rpcs::GetServerVersion);
    });
    if (!answer) {
        ErrorResponse(answer.Message(kUnknownError));
        co_return;
    }
    // No payload, a null answer or one without success leaves the version unset and lets the
    // start-up continue.
    if (!answer->Payload)
        co_return;
    // Not caught: an answer that does not read ends the start-up sequence. A null answer holds
    // no record.
    auto response = json::FromJson<std::shared_ptr<GetServerVersionResponse>>(*answer->Payload);
    if (!response || !response->Success)
        co_return;
    if (response->Response.IsNull())
        throw std::runtime_error("The server's version answer holds no version");
    log::Info(logtexts::ServerVersion + device::ApplicationVersion() + " " +
              response->Response.Str());
    if (IsDisposed())
        co_return;
    // Kept in parts: "1.4.2" becomes "1", "4" and "2".
    _serverVersion = text::Split(response->Response.Str(), '.');
}

}  // namespace gorvane
