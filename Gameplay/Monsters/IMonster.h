/*
 * Lets callers drive and watch a spawned monster without knowing its concrete class. A caller
 * hands a battle reaction the new server record, and the implementation raises the matching
 * callbacks with old and new values. Listeners should take their numbers from the callback
 * arguments, since the getters can still answer from the earlier record while a callback runs. The
 * two spawn events share one payload through inherited constructors and differ only in type, so a
 * handler picks the early or the late announcement by the type it listens to.
 */
#pragma once
// The monster object in a scene as battle, effect and screen code see it: read-only views of
// the held server record, four change callbacks, the battle reactions and photos.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Backend/Dbos/DamageFeedbackInfosDbo.h"
#include "Backend/Dbos/MonsterDbo.h"
#include "Backend/Types/AnimActionType.h"
#include "Backend/Types/Genesis.h"
#include "Backend/Types/MonsterLayer.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Math.h"
#include "Platform/Render2D/RenderTexture.h"
#include "Platform/Services/Action.h"
#include "Platform/Tasks/Task.h"

namespace gorvane {

class MonsterComponents;
// Only declared here although GetMonsterCurrentSkin returns it by value, so code that calls that
// method must include the full definition.
struct CurrentSkin;

using FeedbackList = std::vector<DamageFeedbackInfosDbo>;
using MonsterDataChangedHandler = services::Action<>;
using MonsterTargetHandler = services::Action<>;
// (oldValue, newValue, magnitude, isCritical, feedback)
using MonsterHealthChangedHandler =
    services::Action<float, float, float, bool, const FeedbackList&>;
// (oldValue, newValue, magnitude)
using MonsterAbilityPointsChangedHandler = services::Action<float, float, float>;

class IMonster {
public:
    virtual ~IMonster() = default;

    // The four callbacks are handed out as mutable references so that listeners can add themselves
    // to the monster's own handler.
    virtual MonsterDataChangedHandler& OnDataChanged() = 0;
    virtual MonsterTargetHandler& OnMonsterTarget() = 0;
    virtual MonsterHealthChangedHandler& OnHealthChanged() = 0;
    virtual MonsterAbilityPointsChangedHandler& OnAbilityPointsChanged() = 0;

    virtual std::string Id() const = 0;
    virtual std::string RaceId() const = 0;
    virtual std::string Nickname() const = 0;
    // Computed from the health attribute's base value and the level, so it can change when a new
    // record arrives.
    virtual float MaxHealth() const = 0;
    virtual float CurrentHealth() const = 0;
    virtual float EnergyAttribute() const = 0;
    virtual float CurrentAbilityPoints() const = 0;
    virtual std::uint32_t Level() const = 0;
    virtual std::uint32_t Xp() const = 0;
    virtual std::uint32_t NextLvl() const = 0;
    virtual std::int32_t TotalWins() const = 0;
    virtual bool IsStaked() const = 0;
    virtual MonsterMatchHistory MatchHistory() const = 0;
    virtual std::vector<AbilitySlotDbo> Abilities() const = 0;
    virtual std::vector<ItemSlotDbo> Items() const = 0;
    // Returned by reference while the lists around it are copies; copy it if it has to outlive the
    // monster.
    virtual const MonsterBodyPartDbo& MonsterBodyParts() const = 0;
    virtual AttributeDbo SpeedAttribute() const = 0;
    virtual AttributeDbo PowerAttribute() const = 0;
    virtual AttributeDbo DexterityAttribute() const = 0;
    virtual AttributeDbo FocusAttribute() const = 0;
    virtual AttributeDbo StrengthAttribute() const = 0;
    virtual AttributeDbo HealthAttribute() const = 0;
    virtual std::vector<Genesis> TypeGenesis() const = 0;
    virtual engine::Vector3 MeshSize() const = 0;
    virtual engine::Vector3 Position() const = 0;
    virtual engine::Vector3 Scale() const = 0;
    // The type is written with its namespace because the method's own name hides it inside this
    // class; the same goes for Tier below.
    virtual std::shared_ptr<gorvane::MonsterComponents> MonsterComponents() const = 0;
    virtual engine::Transform* GetMonsterTransform() const = 0;
    // Null when the monster's object carries no canvas renderer, so check the result.
    virtual std::shared_ptr<render2d::RenderTexture> FetchRenderTexture() = 0;

    virtual void Attack(const MonsterDbo& dbo, Genesis genesis, AnimActionType attackType) = 0;
    // With doAnimation false the hit itself stays unanimated, but a monster left without health
    // still plays its death.
    virtual void TakeDamage(const MonsterDbo& dbo, float magnitude, bool isCritical,
                            const FeedbackList& feedback, bool doAnimation) = 0;
    virtual void DefenseAbility(const MonsterDbo& dbo, float magnitude, bool isCritical,
                                const FeedbackList& feedback) = 0;
    virtual void ControlAbility(const MonsterDbo& dbo, float magnitude, bool isCritical,
                                const FeedbackList& feedback) = 0;
    virtual void SupportAbility(const MonsterDbo& dbo, float magnitude, bool isCritical,
                                const FeedbackList& feedback) = 0;
    // Takes no critical flag; listeners get false for it, as they do for RegenHealth.
    virtual void UseItem(const MonsterDbo& dbo, float magnitude, const FeedbackList& feedback) = 0;
    virtual void RegenHealth(const MonsterDbo& dbo, float magnitude,
                             const FeedbackList& feedback) = 0;
    virtual void RegenAbilityPoints(const MonsterDbo& dbo, float magnitude) = 0;
    virtual void ResetMonster(const MonsterDbo& dbo) = 0;
    virtual void Win() = 0;
    virtual void ChangeSize(float value, float duration) = 0;

    virtual gorvane::Tier Tier() const = 0;
    // The record's NFT id (the same as Id).
    virtual std::string nftId() const = 0;
    virtual std::string ImageRef() const = 0;
    virtual bool IsAlive() const = 0;
    // Looks up the skin for the body parts passed in, which need not be those of the held record.
    virtual CurrentSkin GetMonsterCurrentSkin(const MonsterBodyPartDbo& bodyPartDbo,
                                              MonsterLayer layer) = 0;
    virtual void UpdateActive(bool value) = 0;
    // Fails with std::logic_error when there is no canvas renderer, where FetchRenderTexture gives
    // null.
    virtual tasks::Task<std::shared_ptr<render2d::RenderTexture>> SinglePhotoTextureAsync() = 0;
};

// What the two spawn events carry.
struct MonsterSpawnNotice {
    // Shared ownership: a handler that copies this pointer keeps the monster object in memory for
    // as long as it holds the copy.
    std::shared_ptr<IMonster> Monster;
    // The spawn index the caller asked for.
    std::int32_t Index = 0;
    bool BelongsToLocalPlayer = false;
    MonsterSpawnNotice(std::shared_ptr<IMonster> monster, std::int32_t index,
                       bool belongsToLocalPlayer)
        : Monster(std::move(monster)), Index(index), BelongsToLocalPlayer(belongsToLocalPlayer) {}
};

// A spawned monster (raised by the spawn system only, which locks it).
struct MonsterSpawnedEvent : MonsterSpawnNotice {
    using MonsterSpawnNotice::MonsterSpawnNotice;
};

// Raised right after MonsterSpawnedEvent for the same monster (locked the same way).
struct LateMonsterSpawnedEvent : MonsterSpawnNotice {
    using MonsterSpawnNotice::MonsterSpawnNotice;
};

}  // namespace gorvane
