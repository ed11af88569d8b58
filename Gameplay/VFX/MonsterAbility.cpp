/*
 * Keeps one battle monster's effect data: its world cast origins and the hit waiting to be shown.
 * SetOriginPositions converts local offsets to world points, which GetOriginPosition then serves.
 * SetDamage stores a hit, and MonsterFeedback later takes it out and passes it to the monster as
 * the reaction its ability group calls for. MonsterAbilityMap finds these records by id and keeps
 * them in insertion order.
 */
#include "Gameplay/VFX/MonsterAbility.h"

#include <cmath>

namespace gorvane {
namespace {

constexpr float kDegToRad = 0.017453292f;

// Euler angles applied in the engine's order: z, then x, then y.
engine::Vector3 Rotate(engine::Vector3 euler, engine::Vector3 p) {
    // A zero angle is skipped as it would change nothing. A z angle of 90 turns {1, 0, 0} into
    // about {0, 1, 0}.
    if (euler.z != 0) {
        const float c = std::cos(euler.z * kDegToRad), s = std::sin(euler.z * kDegToRad);
        p = {p.x * c - p.y * s, p.x * s + p.y * c, p.z};
    }
    if (euler.x != 0) {
        const float c = std::cos(euler.x * kDegToRad), s = std::sin(euler.x * kDegToRad);
        p = {p.x, p.y * c - p.z * s, p.y * s + p.z * c};
    }
    if (euler.y != 0) {
        const float c = std::cos(euler.y * kDegToRad), s = std::sin(euler.y * kDegToRad);
        p = {p.x * c + p.z * s, p.y, -p.x * s + p.z * c};
    }
    return p;
}

}  // namespace

// Climbs from the given transform to the root, applying scale, then rotation, then translation at
// each level; another order would give a different point. With scale 2, no rotation, position {3,
// 1, 0} and no parent, local {0, 0.5, 0} becomes {3, 2, 0}.
engine::Vector3 TransformPoint(const engine::Transform& transform, engine::Vector3 local) {
    engine::Vector3 p = local;
    for (const engine::Transform* t = &transform; t;) {
        p = Rotate(t->localEulerAngles, Scale(p, t->localScale)) + t->localPosition;
        engine::GameObject* parent = t->parent();
        t = parent ? &parent->transform() : nullptr;
    }
    return p;
}

MonsterAbility::MonsterAbility(std::shared_ptr<IMonster> monster, IndexSpawned index, bool isAlly)
    : IsAlly(isAlly), IndexSpawn(index), MonsterInfo(std::move(monster)) {
    if (MonsterInfo) {
        // Position and id are copied once, so later movement of the monster does not change them
        // here.
        _position = MonsterInfo->Position();
        _id = MonsterInfo->Id();
    }
}

engine::Vector3 MonsterAbility::GetOriginPosition(VfxOriginType originType) const {
    auto found = _originsType.find(originType);
    // A type without a stored origin falls back to the position taken at construction.
    return found != _originsType.end() ? found->second : _position;
}

void MonsterAbility::SetOriginPositions(const CastOriginMap& monsterCastOrigins) {
    const engine::Transform* transform = MonsterInfo ? MonsterInfo->GetMonsterTransform() : nullptr;
    for (const auto& [type, offset] : monsterCastOrigins) {
        // ScreenCenter is a point of the screen, not of the body. A type already stored keeps its
        // first value, so calling this again after the monster moves does not refresh it.
        if (type == VfxOriginType::ScreenCenter || _originsType.contains(type))
            continue;
        // Without a transform the offset is simply added, with no scale or rotation.
        _originsType.emplace(type,
                             transform ? TransformPoint(*transform, offset) : _position + offset);
    }
}

// Overwrites a hit still waiting; hits do not add up.
void MonsterAbility::SetDamage(const MonsterDbo& monsterDbo, float magnitude, bool isCritical,
                               std::vector<DamageFeedbackInfosDbo> feedback) {
    _myMonsterDbo = monsterDbo;
    _magnitude = magnitude;
    _isCritical = isCritical;
    _myDamageFeedbackInfosDbos = std::move(feedback);
    _canTakeDamage = true;
}

void MonsterAbility::ClearDamage() {
    _myMonsterDbo = MonsterDbo{};
    _myDamageFeedbackInfosDbos.clear();
    _magnitude = 0;
    _isCritical = false;
    _canTakeDamage = false;
}

void MonsterAbility::MonsterFeedback(AbilityGroups groups) {
    // Taken out first: a reaction may mark this record again.
    const MonsterDbo record = std::move(_myMonsterDbo);
    const std::vector<DamageFeedbackInfosDbo> feedback = std::move(_myDamageFeedbackInfosDbos);
    const float magnitude = _magnitude;
    const bool critical = _isCritical;
    // Runs before the null check, so the hit is used up even when there is no monster. Clearing
    // after the reaction would wipe a hit that the reaction itself had stored.
    ClearDamage();
    if (!MonsterInfo)
        return;
    switch (groups) {
        case AbilityGroups::Offense:
            MonsterInfo->TakeDamage(record, magnitude, critical, feedback, true);
            break;
        case AbilityGroups::Defense:
            MonsterInfo->DefenseAbility(record, magnitude, critical, feedback);
            break;
        case AbilityGroups::Control:
            MonsterInfo->ControlAbility(record, magnitude, critical, feedback);
            break;
        case AbilityGroups::Support:
            MonsterInfo->SupportAbility(record, magnitude, critical, feedback);
            break;
        // Other groups cause no reaction, though the hit is already cleared.
        default:
            break;
    }
}

// Replacing a record keeps its place: setting "a", "b" and then "a" again leaves the order a, b. A
// new id goes to the end.
void MonsterAbilityMap::Set(const std::string& id, std::shared_ptr<MonsterAbility> record) {
    for (auto& entry : _entries) {
        if (entry.first == id) {
            entry.second = std::move(record);
            return;
        }
    }
    _entries.emplace_back(id, std::move(record));
}

// Returns null for an unknown id. The search is linear.
std::shared_ptr<MonsterAbility> MonsterAbilityMap::Find(const std::string& id) const {
    for (const auto& entry : _entries)
        if (entry.first == id)
            return entry.second;
    return nullptr;
}

}  // namespace gorvane
