#pragma once
// The roster component (IMonsterPersistence). It belongs to the pregame screen's scene, which
// sets it up once the monster assets are preloaded; from then on its object survives scene
// loads and it lives until the player logs out.
//
// It listens to MonstersChangedEvent (merge reload), MonsterCompleteReloadEvent (full reload,
// then the last team once more), AfterLeaveMatchEvent (removes the battle's monsters),
// RemoveMonsterEvent (empties a lobby slot) and LogoutEvent (removes its spawned monsters,
// disposes and destroys its object). It keeps the spawn service it finds at set-up; when none
// is registered yet it takes the first one registered later. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "Backend/Dbos/MonsterReferenceDbo.h"
#include "Gameplay/MonsterPersistence/IMonsterPersistence.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Services/EventBus.h"
#include "Platform/Services/ScopedService.h"
#include "Platform/Services/ServiceLocator.h"

namespace gorvane {

class IBattleTeamData;
class IMonsterRosterData;
class IMonsterSpawnService;

class MonsterPersistence : public engine::Component,
                           public IMonsterPersistence,
                           public services::ScopedService<MonsterPersistence> {
public:
    // Keeps the object across scene loads and selects position 0; when the event bus and the
    // player data service are both registered, registers as IMonsterPersistence (before it
    // returns), listens to its events, copies the favourites and takes the spawn service.
    // Completes at once.
    tasks::Task<void> SetupAsync();
    // Removes every bus and locator listener it added and gives up its locator slot.
    void Dispose() { services::ScopeCore::Dispose(); }

    MonsterIdexChangedHandler& OnIndexChanged() override { return _onIndexChanged; }
    ChangeValueHandler& OnTeamMembersChange() override { return _onTeamMembersChange; }
    std::shared_ptr<IMonster> HandleSelectLeftButtonClick(
        const std::shared_ptr<IMonster>& monster) override;
    std::shared_ptr<IMonster> HandleSelectRightButtonClick(
        const std::shared_ptr<IMonster>& monster) override;
    bool CheckMonsterIsFavorite(const std::string& id) const override;
    std::vector<MonsterDbo> MonsterDboList() const override;
    tasks::Task<bool> UpdateMonstersDbo(bool optimize) override;
    tasks::Task<void> HandleUpdateMonsters(std::vector<MonsterDbo> monList) override;
    void UpdateDefaultIndexMonster(const std::string& monsterId) override;
    int DefaultMonsterIndex() const override { return _defaultMonsterIndex; }
    const BattleTeam& MonsterBattleTeam() const override { return _monsterBattleTeam; }
    void UpdateMonsterSelectedTeam(const MonsterDbo& monster, int position) override;
    tasks::Task<void> UpdateSingleMonster(std::string monsterId) override;
    tasks::Task<void> UpdateResetDnaMonster(MonsterDbo monsterDbo) override;
    std::shared_ptr<IMonster> GetCurrentIndexImonster() override;
    MonsterDbo GetCurrentIndexMonsterDbo() const override;
    tasks::Task<MonsterList> SpawnTheMonsters(
        std::vector<MonsterDbo>& monsterDbo,
        std::vector<std::shared_ptr<MonsterSpawnSystemSettings>> settings,
        std::vector<std::shared_ptr<SpawnPoints>> nearSpawnPoints,
        std::vector<std::shared_ptr<SpawnPoints>> farSpawnPoints) override;
    std::shared_ptr<IMonster> SetupMonster(const MonsterDbo& monsterDbo) override;
    const MonsterMap& MonsterDboDictionary() const override { return _monsterDboDictionary; }
    const MonsterList& SpawnedMonsters() const override { return _spawnedMonsters; }
    const MonsterList& MonstersInBattle() const override { return _monstersInBattle; }
    tasks::Task<std::shared_ptr<IMonster>> SpawnMonstersInBattleAsync(
        bool isNear, MonsterDbo monsterDbo, int monsterIndex, int monsterLayerIndex) override;
    tasks::Task<std::shared_ptr<IMonster>> SpawnMonsterToTakePicture() override;
    void SetupBattle() override;
    std::shared_ptr<IMonster> SetMonsterIndex(int value) override;

    int MonsterIndex() const { return _monsterIndex; }
    const std::shared_ptr<IMonster>& PictureMonster() const { return _pictureMonster; }

private:
    tasks::Task<void> FillLastBattleTeam();
    tasks::Task<void> CompleteReload();
    void RemoveBattleMonsters();
    void ClearLobbySlot(int index);
    void HandleLogout();
    void TakeSpawnService(std::shared_ptr<IMonsterSpawnService> service);
    std::shared_ptr<IMonsterSpawnService> SpawnService() const;
    MonsterDbo RecordAt(std::size_t position) const;

    MonsterIdexChangedHandler _onIndexChanged;
    ChangeValueHandler _onTeamMembersChange;
    MonsterMap _monsterDboDictionary;
    std::vector<MonsterReferenceDbo> _monstersFavorites;
    BattleTeam _monsterBattleTeam{};
    int _monsterIndex = 0;
    int _defaultMonsterIndex = 0;
    MonsterList _spawnedMonsters;
    MonsterList _monstersInBattle;
    std::shared_ptr<IMonster> _pictureMonster;
    std::shared_ptr<IMonsterRosterData> _userDatabaseService;
    std::shared_ptr<IBattleTeamData> _battleTeamData;
    std::weak_ptr<IMonsterSpawnService> _monsterSpawnService;
};

}  // namespace gorvane
