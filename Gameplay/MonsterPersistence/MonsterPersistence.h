#pragma once
// The roster component (IMonsterPersistence). It belongs to the pregame screen's scene, which
// sets it up once the monster assets are preloaded; from then on its object survives scene
// loads and it lives until the player logs out.
//
// It listens to MonstersChangedEvent (merge reload), MonsterCompleteReloadEvent (full reload,
// then the last team once more) and LogoutEvent (disposes and destroys its object). The monster
// objects in scenes (spawning, dressing, battle monsters) are not part of this roster yet.
// Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "Backend/Dbos/MonsterReferenceDbo.h"
#include "Gameplay/MonsterPersistence/IMonsterPersistence.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Services/EventBus.h"
#include "Platform/Services/ScopedService.h"

namespace gorvane {

class IUserDatabaseService;

class MonsterPersistence : public engine::Component,
                           public IMonsterPersistence,
                           public services::ScopedService<MonsterPersistence> {
public:
    // Keeps the object across scene loads and selects position 0; when the event bus and the
    // player data service are both registered, registers as IMonsterPersistence (before it
    // returns), listens to its events and copies the favourites. Completes at once.
    tasks::Task<void> SetupAsync();
    // Dispose() removes every bus listener it added and leaves the locator (if it still holds
    // this roster); the logout disposes it and destroys its object.

    ChangeValueHandler& OnTeamMembersChange() override { return _onTeamMembersChange; }
    bool CheckMonsterIsFavorite(const std::string& id) const override;
    std::vector<MonsterDbo> MonsterDboList() const override;
    tasks::Task<bool> UpdateMonstersDbo(bool optimize) override;
    tasks::Task<void> HandleUpdateMonsters(std::vector<MonsterDbo> monList) override;
    const BattleTeam& MonsterBattleTeam() const override { return _monsterBattleTeam; }
    MonsterDbo GetCurrentIndexMonsterDbo() const override;
    std::shared_ptr<IMonster> GetCurrentIndexImonster() override;
    const MonsterMap& MonsterDboDictionary() const override { return _monsterDboDictionary; }

    int MonsterIndex() const { return _monsterIndex; }

private:
    tasks::Task<void> FillLastBattleTeam();
    tasks::Task<void> CompleteReload();
    void HandleLogout();

    ChangeValueHandler _onTeamMembersChange;
    MonsterMap _monsterDboDictionary;
    std::vector<MonsterReferenceDbo> _monstersFavorites;
    BattleTeam _monsterBattleTeam{};
    int _monsterIndex = 0;
    std::shared_ptr<IUserDatabaseService> _userDatabaseService;
};

}  // namespace gorvane
