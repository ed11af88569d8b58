#pragma once
// The player's monsters on the client: the roster by NFT id in a fixed order, the selected
// monster, the three-slot battle team and the favourites. Records come from the player data
// service; nothing is stored on the device.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Backend/Dbos/MonsterDbo.h"
#include "Platform/Json/Map.h"
#include "Platform/Services/Action.h"
#include "Platform/Tasks/Task.h"

namespace gorvane {

// A monster as the screens see it (the monster object in a scene once monsters are spawned).
class IMonster {
public:
    virtual ~IMonster() = default;
    // The NFT id of the monster's record.
    virtual std::string nftId() const = 0;
};

class IMonsterPersistence {
public:
    using MonsterMap = json::OrderedMap<std::string, MonsterDbo>;
    using BattleTeam = std::array<MonsterDbo, 3>;
    // Called with the battle-team slot (0 to 2) each time a slot is written.
    using ChangeValueHandler = services::Action<std::int32_t>;

    virtual ~IMonsterPersistence() = default;

    virtual ChangeValueHandler& OnTeamMembersChange() = 0;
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
    // The live three-slot battle team (a slot with an empty NftId is empty).
    virtual const BattleTeam& MonsterBattleTeam() const = 0;
    // The record at the selected position (position 0 when that is past the end); an all-empty
    // record when the roster is empty.
    virtual MonsterDbo GetCurrentIndexMonsterDbo() const = 0;
    // The live roster.
    virtual const MonsterMap& MonsterDboDictionary() const = 0;
    // The current monster (the selected one, the first of the roster when the selection lies
    // outside it); none without a roster.
    virtual std::shared_ptr<IMonster> GetCurrentIndexImonster() = 0;
};

}  // namespace gorvane
