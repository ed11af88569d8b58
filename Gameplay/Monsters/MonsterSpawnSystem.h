#pragma once
// The scene service that puts monster objects into the current scene (IMonsterSpawnService):
// it instantiates the monster template at a spawn point, scales and faces it, dresses it with
// its record and announces it with MonsterSpawnedEvent, then LateMonsterSpawnedEvent (which
// only it may raise). When another spawn service registers, it lets go of the two events.
// Main thread only.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Gameplay/Monsters/IMonsterSpawnService.h"
#include "Platform/Services/ScopedService.h"
#include "Platform/Services/ServiceLocator.h"
#include "core/Core/SceneSystem.h"

namespace gorvane {

class Monster;

class MonsterSpawnSystem : public SceneSystem,
                           public IMonsterSpawnService,
                           public services::ScopedService<MonsterSpawnSystem> {
public:
    static constexpr int OutOfBoundsX = 1500;
    static constexpr int OutOfBoundsY = 1500;
    static constexpr const char* BlackMonster = "BlackMonster";
    static constexpr const char* NoMovementState = "MGA_MonsterNoMovement_01Base";

    // Editor-set.
    std::vector<std::shared_ptr<MonsterSpawnSystemSettings>> _settings;
    std::vector<std::shared_ptr<SpawnPoints>> _nearSpawnPoints;
    std::vector<std::shared_ptr<SpawnPoints>> _farSpawnPoints;

    void Setup() override;
    // Ends the system: releases its monsters, its event locks and its locator slot.
    void Dispose() override { services::ScopeCore::Dispose(); }

    tasks::Task<std::shared_ptr<IMonster>> SpawnMonster(int positionIndex) override;
    tasks::Task<std::shared_ptr<IMonster>> SpawnNearMonster(std::optional<MonsterDbo> dbo,
                                                            int index, int layerOrder) override;
    tasks::Task<std::shared_ptr<IMonster>> SpawnFarMonster(std::optional<MonsterDbo> dbo, int index,
                                                           int layerOrder) override;
    tasks::Task<void> SetMonsterData(std::shared_ptr<IMonster> monster, MonsterDbo dbo,
                                     bool isActiveAnimation = false) override;
    tasks::Task<void> DestroyAllMonsters() override;
    void SetSpawnPointsAndSettings(
        std::vector<std::shared_ptr<MonsterSpawnSystemSettings>> settings,
        std::vector<std::shared_ptr<SpawnPoints>> nearSpawnPoints,
        std::vector<std::shared_ptr<SpawnPoints>> farSpawnPoints) override;
    void UpdateMonsterTransform(const std::shared_ptr<IMonster>& monster, int settingsIndex,
                                int positionIndex) override;
    void RemoveMonster(const std::shared_ptr<IMonster>& monster) override;
    tasks::Task<std::shared_ptr<IMonster>> SpawnMonsterToTakePicture() override;

    // The monsters spawned, in the order spawning completed (those destroyed since may remain
    // until the next spawn).
    const std::vector<std::shared_ptr<IMonster>>& Monsters() const { return _monsters; }
    // Whether the monster is an off-screen picture monster (SpawnMonsterToTakePicture).
    bool IsPictureMonster(const std::shared_ptr<IMonster>& monster) const;

private:
    struct SpawnRequest {
        std::optional<MonsterDbo> dbo;
        int spawnIndex = 0;
        bool belongsToLocalPlayer = true;
        std::vector<engine::Vector3> positions;
        int sortingOrder = 0;
        int settingsIndex = 0;
        engine::Vector3 scale = engine::Vector3::One();
        bool isInBattle = false;
        bool forPicture = false;
    };
    tasks::Task<std::shared_ptr<IMonster>> SpawnMonsterAsync(SpawnRequest request);
    // An own-side (near) or enemy battle monster.
    SpawnRequest BattleRequest(std::optional<MonsterDbo> dbo, int index, int layerOrder,
                               bool near) const;
    static std::vector<engine::Vector3> PositionsOf(
        const std::vector<std::shared_ptr<SpawnPoints>>& sets);
    const MonsterSpawnSystemSettings& Settings(std::size_t index) const;
    void UnlockEvents();
    void OnScopeEnd() override;

    std::vector<std::shared_ptr<IMonster>> _monsters;
    std::vector<std::weak_ptr<IMonster>> _pictureMonsters;
    std::map<int, std::shared_ptr<IMonster>> _spawnCanvasNearMonsters;
    bool _holdsLock = false;
};

}  // namespace gorvane
