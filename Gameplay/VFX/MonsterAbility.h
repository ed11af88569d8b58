#pragma once
// The effects' record of one battle monster: its side and slot, its cast origins in world space
// and its pending hit (the server's record after the action, with magnitude, critical flag and
// feedback lines), applied once at the effect's feedback moment.
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Backend/Dbos/DamageFeedbackInfosDbo.h"
#include "Backend/Dbos/MonsterDbo.h"
#include "Backend/Types/AbilityGroups.h"
#include "Gameplay/Monsters/IMonster.h"
#include "Gameplay/VFX/VfxTypes.h"
#include "Platform/Engine/Math.h"

namespace gorvane {

using CastOriginMap = std::map<VfxOriginType, engine::Vector3>;

// The world position of `local` under `transform` (its and its parents' position, rotation and
// scale applied), so a mirrored monster gets mirrored points.
engine::Vector3 TransformPoint(const engine::Transform& transform, engine::Vector3 local);

class MonsterAbility {
public:
    MonsterAbility(std::shared_ptr<IMonster> monster, IndexSpawned index, bool isAlly);

    bool IsAlly = false;
    IndexSpawned IndexSpawn = IndexSpawned::Default;
    std::shared_ptr<IMonster> MonsterInfo;

    engine::Vector3 Position() const { return _position; }
    const std::string& Id() const { return _id; }
    const MonsterDbo& MyMonsterDbo() const { return _myMonsterDbo; }
    const std::vector<DamageFeedbackInfosDbo>& MyDamageFeedbackInfosDbos() const {
        return _myDamageFeedbackInfosDbos;
    }
    float Magnitude() const { return _magnitude; }
    bool IsCritical() const { return _isCritical; }
    bool CanTakeDamage() const { return _canTakeDamage; }

    // The stored world position of the point, else the monster's position at record time.
    engine::Vector3 GetOriginPosition(VfxOriginType originType) const;
    // Adds the world positions of the monster-local origins (ScreenCenter excepted) that the
    // record does not have yet.
    void SetOriginPositions(const CastOriginMap& monsterCastOrigins);
    void SetDamage(const MonsterDbo& monsterDbo, float magnitude, bool isCritical,
                   std::vector<DamageFeedbackInfosDbo> feedback);
    void ClearDamage();
    // Applies the pending hit by the ability's groups (one group only; others do nothing) and
    // clears it.
    void MonsterFeedback(AbilityGroups groups);

private:
    engine::Vector3 _position;
    std::string _id;
    CastOriginMap _originsType;
    MonsterDbo _myMonsterDbo;
    std::vector<DamageFeedbackInfosDbo> _myDamageFeedbackInfosDbos;
    float _magnitude = 0;
    bool _isCritical = false;
    bool _canTakeDamage = false;
};

// Monster records by id in the order they were filed (filing an id again replaces its record
// in place).
class MonsterAbilityMap {
public:
    using Entry = std::pair<std::string, std::shared_ptr<MonsterAbility>>;

    void Set(const std::string& id, std::shared_ptr<MonsterAbility> record);
    std::shared_ptr<MonsterAbility> Find(const std::string& id) const;
    void Clear() { _entries.clear(); }
    bool Empty() const { return _entries.empty(); }
    std::size_t Size() const { return _entries.size(); }
    auto begin() const { return _entries.begin(); }
    auto end() const { return _entries.end(); }

private:
    std::vector<Entry> _entries;
};

}  // namespace gorvane
