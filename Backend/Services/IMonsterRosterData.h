#pragma once
// The player's monsters: the roster cache and its loads, body parts, the in-game
// selection, names, favourites and the default monster.
// One area of the player data service (see UserDataViews.h for its caches and threads).

#include <optional>
#include <string>
#include <vector>

#include "Backend/Dbos/MonsterBodyPartDbo.h"
#include "Backend/Dbos/MonsterDbo.h"
#include "Backend/Dbos/MonsterReferenceDbo.h"
#include "Backend/Payloads/IdPayload.h"
#include "Backend/Payloads/RenameMonsterPayload.h"
#include "Backend/Payloads/SelectedMonstersInGamePayload.h"
#include "Backend/Responses/GetNFTsResponse.h"
#include "Backend/Responses/RenameMonsterResponse.h"
#include "Backend/Responses/UserResponse.h"
#include "Backend/Services/UserDataViews.h"
#include "Platform/Tasks/Task.h"

namespace gorvane {

class IMonsterRosterData : public UserDataViews {
public:
    using MonsterMap = json::OrderedMap<std::string, MonsterDbo>;
    using BodyPartMap = json::OrderedMap<std::string, MonsterBodyPartDbo>;

    virtual ~IMonsterRosterData() = default;

    // Adds or removes a favourite monster and writes the list ("Favorites"/"FavoriteMonsters").
    virtual tasks::Task<void> FavoriteMonsterAsync(MonsterReferenceDbo payload) = 0;
    // The monster cache (NFT id to monster), live; the flag is not used.
    virtual ReadOnlyMap<std::string, MonsterDbo> GetMonsters(bool latestVersion = false) = 0;
    // "renameMonsterRpc"; on success reloads the roster (awaited).
    virtual tasks::Task<RenameMonsterResponse> RenameMonster(RenameMonsterPayload payload) = 0;
    // Reloads the roster: the named monsters, or the in-game monsters when `monstersIds` is
    // absent; optionally sorted by NFT id and announced with MonstersChangedEvent.
    virtual tasks::Task<ReadOnlyList<MonsterDbo>> FetchMonstersAsync(
        std::optional<std::vector<std::string>> monstersIds, bool sendSpawnEvent,
        bool sortMonsters) = 0;
    // Reloads one monster; the cache then holds it alone.
    virtual tasks::Task<MonsterDbo> FetchSingleMonstersAsync(std::string monsterId,
                                                             bool sendSpawnEvent) = 0;
    // The first roster load of a session: the wallet roster in NFT id order with body parts.
    virtual tasks::Task<ReadOnlyList<MonsterDbo>> FirstLoadFetchMonstersAsync(
        bool latestVersion = false) = 0;
    // Starts a refresh of the favourites and returns the live list as it is now.
    virtual ReadOnlyList<MonsterReferenceDbo> FetchFavoritesMonsters() = 0;
    // The ids of the player's free-to-play monsters (account metadata).
    virtual tasks::Task<ReadOnlyList<std::string>> GetFreeToPlayIDs() = 0;
    // Attaches body parts to `monsters` and makes them the monster cache; completes with
    // the same monsters carrying their body parts.
    virtual tasks::Task<std::vector<MonsterDbo>> SetupMonstersBodyDbo(
        std::vector<MonsterDbo> monsters) = 0;
    // Reads body parts ("MonsterBodyParts"), one entry per requested id.
    virtual tasks::Task<BodyPartMap> FetchMonsterBodyPartsAsync(
        std::vector<std::string> monsterDboNftId) = 0;
    // "setDefaultMonsterRpc".
    virtual tasks::Task<UserResponse> SetDefaultMonsterAsync(IdPayload payload) = 0;
    // "getDefaultMonsterRpc".
    virtual tasks::Task<UserResponse> GetDefaultMonsterAsync() = 0;
    // The player's in-game (not NFT) monsters, without body parts.
    virtual tasks::Task<std::vector<MonsterDbo>> FetchUserInGameMonsters() = 0;
    // "setUserIngameMonstersRpc" with the ids; the answer as monsters (none on failure).
    virtual tasks::Task<std::optional<std::vector<MonsterDbo>>> SetUserInGameMonsters(
        std::vector<std::string> monsterIds) = 0;
    // "setUserIngameMonstersRpc"; raises MonsterCompleteReloadEvent on success.
    virtual tasks::Task<void> UpdateMonstersSelectedInGameAsync(
        SelectedMonstersInGamePayload payload) = 0;
    // "getNFTsFromWalletRpc": the player's monsters as the server lists them.
    virtual tasks::Task<GetNFTsResponse> GetUserMonsters() = 0;
};

}  // namespace gorvane
