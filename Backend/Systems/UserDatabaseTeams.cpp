// What the player chose about the roster: saved and current battle teams, the last battle
// team, the default monster and the favourite monsters.
#include <algorithm>
#include <stdexcept>
#include <utility>

#include <nlohmann/json.hpp>

#include "Backend/Dbos/FavoriteMonstersDbo.h"
#include "Backend/Events/CatalogueEvents.h"
#include "Backend/Rpc/PlayerDataRpcs.h"
#include "Backend/Systems/UserDatabaseProtocol.h"
#include "Platform/Json/Document.h"

namespace gorvane {

namespace {

// The metadata entries that name a current battle team, in the order they are kept.
constexpr const char* kCurrentTeamEntries[] = {
    "currentBattleTeam",
    "currentBattleTeamModeOne",
    "currentBattleTeamModeTwo",
    "currentBattleTeamModeThree",
};

// The current teams named in the account metadata: each of the team entries that holds an
// object, read as a BattleTeamDbo. Other shapes (absent, null, not an object) are skipped; an
// object that does not read as a team fails the whole metadata.
std::vector<BattleTeamDbo> CurrentTeamsOf(const std::string& metadataText) {
    const json::Document metadata = json::Document::Parse(metadataText);
    std::vector<BattleTeamDbo> teams;
    // The result follows the order of the table, not of the metadata, and skipped entries leave no
    // gap. If only currentBattleTeamModeTwo holds an object, its team sits at index 0, so a
    // position in the result does not tell which entry it came from.
    for (const char* name : kCurrentTeamEntries) {
        std::optional<json::Document> found = metadata.Find(name);
        if (!found || !found->IsObject())
            continue;
        teams.push_back(json::FromJson<BattleTeamDbo>(found->Dump()));
    }
    return teams;
}

}  // namespace

// ---- saved and current battle teams -------------------------------------------------------

tasks::Task<void> UserDatabaseSystem::FetchBattleTeamsAsync() {
    auto listing = FetchDatabaseObjectsAsync<BattleTeamDbo>(BattleTeamsCollection, PageLimit);
    // The cached list is replaced only after the listing has completed, and the event follows the
    // replacement so that listeners find the new teams.
    std::vector<BattleTeamDbo> teams = co_await listing;
    *_battleTeams = std::move(teams);
    if (services::EventBus* bus = Bus())
        bus->Invoke(BattleTeamsChangedEvent{_battleTeams}, &Key());
}

// An empty optional means the account request failed and was reported; an empty vector means the
// account was read but names no team.
tasks::Task<std::optional<std::vector<BattleTeamDbo>>>
UserDatabaseSystem::FetchCurrentBattleTeamsAsync() {
    // Try turns a missing client and a failed request into the same failed Outcome, so both are
    // reported in one place below.
    tasks::Outcome<gameserver::Account> account = co_await tasks::Try([&] {
        if (!_client)
            throw std::runtime_error("There is no game-server client");
        return _client->GetAccountAsync(_session);
    });
    if (!account) {
        ErrorResponse(account.Message(kUnknownError));
        co_return std::nullopt;
    }
    // This parsing runs outside Try, so metadata that cannot be read ends the task with an
    // exception instead of an empty optional.
    co_return CurrentTeamsOf(account->User.Metadata);
}

tasks::Task<IUserDatabaseService::ReadOnlyList<BattleTeamDbo>>
UserDatabaseSystem::FetchCurrentBattleTeamAsync() {
    auto reading = FetchCurrentBattleTeamsAsync();
    std::optional<std::vector<BattleTeamDbo>> teams = co_await reading;
    // A failed request and an account without teams both leave the previous list in place, so the
    // returned list may be older than this call.
    if (teams && !teams->empty())
        *_currentBattleTeams = std::move(*teams);
    co_return _currentBattleTeams;
}

tasks::Task<SetBattleMonstersResponse> UserDatabaseSystem::SetBattleMonstersAsync(
    SetBattleMonstersPayload payload) {
    // Not a coroutine: the task from RpcCallAsync goes straight to the caller, who awaits it.
    return RpcCallAsync(rpcs::SetBattleMonsters, std::move(payload));
}

tasks::Task<SetBattleTeamsToBattleResponse> UserDatabaseSystem::SetBattleTeamToBattleAsync(
    SetBattleTeamsToBattlePayload payload) {
    return RpcCallAsync(rpcs::SetBattleTeamToBattle, std::move(payload));
}

tasks::Task<SetBattleTeamResponse> UserDatabaseSystem::SetBattleTeamAsync(
    SetBattleTeamPayload payload) {
    return RpcCallAsync(rpcs::SetBattleTeam, std::move(payload));
}

tasks::Task<GetLastBattleTeamResponse> UserDatabaseSystem::GetLastBattleTeamRpc() {
    return RpcCallAsync(rpcs::GetLastBattleTeam);
}

// ---- default monster ----------------------------------------------------------------------

tasks::Task<UserResponse> UserDatabaseSystem::SetDefaultMonsterAsync(IdPayload payload) {
    return RpcCallAsync(rpcs::SetDefaultMonster, std::move(payload));
}

tasks::Task<UserResponse> UserDatabaseSystem::GetDefaultMonsterAsync() {
    return RpcCallAsync(rpcs::GetDefaultMonster);
}

// ---- favourites ---------------------------------------------------------------------------

tasks::Task<void> UserDatabaseSystem::FavoriteMonsterAsync(MonsterReferenceDbo payload) {
    // Works as a toggle on the cached list, matched by Id. With A and B cached, passing B leaves
    // A, while passing C gives A, B, C. The cache changes before the write is awaited.
    auto& favorites = *_favoriteMonsters;
    auto found = std::find_if(favorites.begin(), favorites.end(),
                              [&](const MonsterReferenceDbo& m) { return m.Id == payload.Id; });
    if (found != favorites.end())
        favorites.erase(found);
    else
        favorites.push_back(std::move(payload));

    FavoriteMonstersDbo stored;
    // The whole list is written under one key, so a removal is stored the same way as an addition.
    stored.MonstersReference = json::List<MonsterReferenceDbo>(favorites);
    auto writing =
        WriteDatabaseObject(FavoritesCollection, FavoriteMonstersCollectionKey, std::move(stored));
    co_await writing;
}

IUserDatabaseService::ReadOnlyList<MonsterReferenceDbo>
UserDatabaseSystem::FetchFavoritesMonsters() {
    // The refresh is started but not awaited, so the list returned here may still hold the earlier
    // favourites. Code that needs the fresh ones must await FetchFavoritesMonstersAsync.
    FetchFavoritesMonstersAsync().Forget();
    return _favoriteMonsters;
}

tasks::Task<void> UserDatabaseSystem::FetchFavoritesMonstersAsync() {
    tasks::Outcome<gameserver::StorageObjectList> page = co_await tasks::Try([&] {
        // The session is checked as well as the client because its UserId is read for the request
        // below.
        if (!_client || !_session)
            throw std::runtime_error("There is no game-server session");
        // One page: the collection holds the one object this service writes.
        return _client->ListStorageObjectsAsync(_session, FavoritesCollection, _session->UserId(),
                                                PageLimit, std::string());
    });
    if (!page) {
        ErrorResponse(page.Message(kUnknownError));
        co_return;
    }
    // Collected apart from the cache, so an exception while reading keeps the old favourites. When
    // no object has the expected key, the cache ends up empty.
    std::vector<MonsterReferenceDbo> favorites;
    for (const auto& object : page->Objects) {
        if (object.Key != FavoriteMonstersCollectionKey)
            continue;
        FavoriteMonstersDbo stored = json::FromJson<FavoriteMonstersDbo>(object.Value);
        // A null list is an error, unlike an empty one, which simply means no favourites.
        if (stored.MonstersReference.IsNull())
            throw std::runtime_error("The stored favourites hold no reference list");
        for (const auto& reference : stored.MonstersReference)
            favorites.push_back(reference);
    }
    *_favoriteMonsters = std::move(favorites);
}

}  // namespace gorvane
