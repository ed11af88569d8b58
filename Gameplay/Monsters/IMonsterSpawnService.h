#pragma once
// Puts monster objects into the current scene at spawn points and announces them.
#include <memory>
#include <optional>
#include <vector>

#include "Backend/Dbos/MonsterDbo.h"
#include "Gameplay/Monsters/IMonster.h"
#include "Gameplay/Monsters/SpawnPoints.h"
#include "Platform/Tasks/Task.h"

namespace gorvane {

class IMonsterSpawnService {
public:
    virtual ~IMonsterSpawnService() = default;

    // An own-side monster without data (home and lobby screens).
    virtual tasks::Task<std::shared_ptr<IMonster>> SpawnMonster(int positionIndex) = 0;
    // An own-side battle monster, dressed with `dbo` when one is passed.
    virtual tasks::Task<std::shared_ptr<IMonster>> SpawnNearMonster(std::optional<MonsterDbo> dbo,
                                                                    int index, int layerOrder) = 0;
    // An enemy battle monster (mirrored), dressed with `dbo` when one is passed.
    virtual tasks::Task<std::shared_ptr<IMonster>> SpawnFarMonster(std::optional<MonsterDbo> dbo,
                                                                   int index, int layerOrder) = 0;
    // Re-dresses a monster; completes once it has dressed itself.
    virtual tasks::Task<void> SetMonsterData(std::shared_ptr<IMonster> monster, MonsterDbo dbo,
                                             bool isActiveAnimation = false) = 0;
    virtual tasks::Task<void> DestroyAllMonsters() = 0;
    virtual void SetSpawnPointsAndSettings(
        std::vector<std::shared_ptr<MonsterSpawnSystemSettings>> settings,
        std::vector<std::shared_ptr<SpawnPoints>> nearSpawnPoints,
        std::vector<std::shared_ptr<SpawnPoints>> farSpawnPoints) = 0;
    virtual void UpdateMonsterTransform(const std::shared_ptr<IMonster>& monster, int settingsIndex,
                                        int positionIndex) = 0;
    virtual void RemoveMonster(const std::shared_ptr<IMonster>& monster) = 0;
    // The picture monster, far outside the visible area, with its animator off.
    virtual tasks::Task<std::shared_ptr<IMonster>> SpawnMonsterToTakePicture() = 0;
};

}  // namespace gorvane
