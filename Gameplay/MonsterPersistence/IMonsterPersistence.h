#pragma once
// The player's monsters on the client: the roster by NFT id in a fixed order, the selected
// monster, the three-slot battle team, the favourites and the monster objects spawned for
// screens, battles and photos. Records come from the player data service; nothing is stored on
// the device.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Backend/Dbos/MonsterDbo.h"
#include "Gameplay/Monsters/IMonster.h"
#include "Gameplay/Monsters/SpawnPoints.h"
#include "Platform/Json/Map.h"
#include "Platform/Services/Action.h"
#include "Platform/Tasks/Task.h"

namespace gorvane {

class IMonsterPersistence {
public:
    using MonsterMap = json::OrderedMap<std::string, MonsterDbo>;
    using BattleTeam = std::array<MonsterDbo, 3>;
    using MonsterList = std::vector<std::shared_ptr<IMonster>>;
    // Called with the new selected position.
    using MonsterIdexChangedHandler = services::Action<std::int32_t>;
    // Called with the battle-team slot (0 to 2) each time a slot is written.
    using ChangeValueHandler = services::Action<std::int32_t>;

    virtual ~IMonsterPersistence() = default;

    virtual MonsterIdexChangedHandler& OnIndexChanged() = 0;
    virtual ChangeValueHandler& OnTeamMembersChange() = 0;
    // Select the previous (from 0: the last) or next (from the last: 0) position.
    virtual std::shared_ptr<IMonster> HandleSelectLeftButtonClick(
        const std::shared_ptr<IMonster>& monster) = 0;
    virtual std::shared_ptr<IMonster> HandleSelectRightButtonClick(
        const std::shared_ptr<IMonster>& monster) = 0;
    // Whether a favourite has this (non-empty) id.
    virtual bool CheckMonsterIsFavorite(const std::string& id) const = 0;
    // A new list of the roster's records in roster order.
    virtual std::vector<MonsterDbo> MonsterDboList() const = 0;
    // The full reload: empties the roster, loads the player's monsters (the first record of an
    // NFT id wins), then fills the battle team from the server's last team. Gives true; any
    // failure fails the task.
    virtual tasks::Task<bool> UpdateMonstersDbo(bool optimize) = 0;
    // The merge reload: loads the player's monsters and stores each under its NFT id (replacing
    // in place or appending); records the server no longer returns stay.
    virtual tasks::Task<void> HandleUpdateMonsters(std::vector<MonsterDbo> monList) = 0;
    // Makes the roster's monster of that id (else position 0) the default and selected one and
    // tells the server.
    virtual void UpdateDefaultIndexMonster(const std::string& monsterId) = 0;
    virtual int DefaultMonsterIndex() const = 0;
    // The live three-slot battle team (a slot with an empty NftId is empty).
    virtual const BattleTeam& MonsterBattleTeam() const = 0;
    // Puts a copy of `monster` into slot `position` (an empty record empties it); nothing when
    // some slot already holds that monster.
    virtual void UpdateMonsterSelectedTeam(const MonsterDbo& monster, int position) = 0;
    virtual tasks::Task<void> UpdateSingleMonster(std::string monsterId) = 0;
    virtual tasks::Task<void> UpdateResetDnaMonster(MonsterDbo monsterDbo) = 0;
    // Re-dresses spawned monster 0 with the selected record and gives it.
    virtual std::shared_ptr<IMonster> GetCurrentIndexImonster() = 0;
    // The record at the selected position (position 0 when that is past the end); an all-empty
    // record when the roster is empty.
    virtual MonsterDbo GetCurrentIndexMonsterDbo() const = 0;
    // Lays out a screen's monsters: spawned monster k shows monsterDbo[k].
    virtual tasks::Task<MonsterList> SpawnTheMonsters(
        std::vector<MonsterDbo>& monsterDbo,
        std::vector<std::shared_ptr<MonsterSpawnSystemSettings>> settings,
        std::vector<std::shared_ptr<SpawnPoints>> nearSpawnPoints,
        std::vector<std::shared_ptr<SpawnPoints>> farSpawnPoints) = 0;
    virtual std::shared_ptr<IMonster> SetupMonster(const MonsterDbo& monsterDbo) = 0;
    // The live roster.
    virtual const MonsterMap& MonsterDboDictionary() const = 0;
    virtual const MonsterList& SpawnedMonsters() const = 0;
    virtual const MonsterList& MonstersInBattle() const = 0;
    virtual tasks::Task<std::shared_ptr<IMonster>> SpawnMonstersInBattleAsync(
        bool isNear, MonsterDbo monsterDbo, int monsterIndex, int monsterLayerIndex) = 0;
    virtual tasks::Task<std::shared_ptr<IMonster>> SpawnMonsterToTakePicture() = 0;
    // Removes the previous battle's monsters.
    virtual void SetupBattle() = 0;
    virtual std::shared_ptr<IMonster> SetMonsterIndex(int value) = 0;
};

}  // namespace gorvane
