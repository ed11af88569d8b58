/*
 * Hands out the state of a single held record, `_dbo`, through small inline getters, so a caller
 * sees new values as soon as that record is replaced. Most getters return copies, while `Dbo` and
 * `MonsterBodyParts` return references into the record and change with it. Optional parts of the
 * record are tested before they are read, so a missing one gives a neutral answer instead of a
 * null access. The four change handlers belong to this object and are lent out by reference for
 * subscribers. The battle reactions all take the new record as their first argument.
 */
#pragma once
// The monster object on the template's root (IMonster): it holds the copy of the server's
// record that the scene shows and answers every question from it; battle reactions announce
// the difference between the held and the given record, request an animation and mostly keep
// the given record. It decides nothing. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "Backend/Dbos/MonsterHealth.h"
#include "Gameplay/Monsters/IMonster.h"
#include "Gameplay/Monsters/MonsterLook.h"
#include "Platform/Render2D/Bounds.h"

namespace gorvane {

class Monster : public engine::Component, public IMonster {
public:
    static constexpr int HealthBaseValue = monsterhealth::HealthBaseValue;
    static constexpr int HealthMultiplyValue = monsterhealth::HealthMultiplyValue;
    static constexpr int MaxLevelCap = monsterhealth::MaxLevelCap;
    static constexpr float TiredEnergyValue = 0.1f;

    // Editor-set.
    std::shared_ptr<render2d::MeshFilter> _meshFilter;

    void Setup(engine::Vector3 scale, bool flipHorizontal);
    tasks::Task<void> SetData(MonsterDbo dbo, bool flipHorizontally, int sortingOrder,
                              bool isInBattle);
    // Refers to the live member, not a snapshot. Code that needs the old values after a reaction,
    // or across a `co_await`, must copy them first.
    const MonsterDbo& Dbo() const { return _dbo; }
    std::vector<std::string> Likes() const;
    std::vector<std::string> Dislikes() const;

    // This and the next three return the member itself rather than a copy, so a subscriber
    // registers on this monster's own handler. The reference must not outlive the monster.
    MonsterDataChangedHandler& OnDataChanged() override { return _onDataChanged; }
    MonsterTargetHandler& OnMonsterTarget() override { return _onMonsterTarget; }
    MonsterHealthChangedHandler& OnHealthChanged() override { return _onHealthChanged; }
    MonsterAbilityPointsChangedHandler& OnAbilityPointsChanged() override {
        return _onAbilityPointsChanged;
    }

    std::string Id() const override { return _dbo.NftId.Str(); }
    std::string RaceId() const override { return _dbo.RaceId.Str(); }
    std::string Nickname() const override { return _dbo.Nickname.Str(); }
    float MaxHealth() const override;
    float CurrentHealth() const override { return _dbo.CurrentHealthPoints; }
    // Gives the `Percentage` member of the energy record, not an amount of points, unlike the
    // health and ability getters beside it.
    float EnergyAttribute() const override { return _dbo.CurrentEnergyPoints.Percentage; }
    float CurrentAbilityPoints() const override { return _dbo.CurrentAbilityPoints; }
    std::uint32_t Level() const override { return _dbo.Level; }
    std::uint32_t Xp() const override { return _dbo.Xp; }
    std::uint32_t NextLvl() const override { return _dbo.NextLvl; }
    // A record without a match history counts as 0 wins.
    std::int32_t TotalWins() const override {
        return _dbo.MatchHistory ? _dbo.MatchHistory->wins : 0;
    }
    // The pointer test comes first, so a record with no staking part reads as not staked.
    bool IsStaked() const override { return _dbo.Staking && _dbo.Staking->IsStaked; }
    // Returned by value because the fallback is a temporary; a reference to it would dangle.
    MonsterMatchHistory MatchHistory() const override {
        return _dbo.MatchHistory ? *_dbo.MatchHistory : MonsterMatchHistory{};
    }
    std::vector<AbilitySlotDbo> Abilities() const override;
    std::vector<ItemSlotDbo> Items() const override;
    const MonsterBodyPartDbo& MonsterBodyParts() const override { return _dbo.MonsterBodyPart; }
    // The six getters from here to `HealthAttribute` rest on a fixed order in the record: speed 0,
    // power 1, dexterity 2, focus 3, strength 4, health 5. Changing an index here without the data
    // changing too would swap attributes silently.
    AttributeDbo SpeedAttribute() const override { return AttributeAt(0); }
    AttributeDbo PowerAttribute() const override { return AttributeAt(1); }
    AttributeDbo DexterityAttribute() const override { return AttributeAt(2); }
    AttributeDbo FocusAttribute() const override { return AttributeAt(3); }
    AttributeDbo StrengthAttribute() const override { return AttributeAt(4); }
    AttributeDbo HealthAttribute() const override { return AttributeAt(5); }
    std::vector<Genesis> TypeGenesis() const override;
    engine::Vector3 MeshSize() const override;
    engine::Vector3 Position() const override;
    engine::Vector3 Scale() const override;
    // The return type needs its `gorvane::` prefix because inside this class the plain name means
    // the method. `Tier` below has the same constraint.
    std::shared_ptr<gorvane::MonsterComponents> MonsterComponents() const override {
        return _monsterComponents;
    }
    // Borrowed pointer, null until the member has been assigned; callers must not delete it.
    engine::Transform* GetMonsterTransform() const override { return _transform; }
    std::shared_ptr<render2d::RenderTexture> FetchRenderTexture() override;

    void Attack(const MonsterDbo& dbo, Genesis genesis, AnimActionType attackType) override;
    void TakeDamage(const MonsterDbo& dbo, float magnitude, bool isCritical,
                    const FeedbackList& feedback, bool doAnimation) override;
    void DefenseAbility(const MonsterDbo& dbo, float magnitude, bool isCritical,
                        const FeedbackList& feedback) override;
    void ControlAbility(const MonsterDbo& dbo, float magnitude, bool isCritical,
                        const FeedbackList& feedback) override;
    void SupportAbility(const MonsterDbo& dbo, float magnitude, bool isCritical,
                        const FeedbackList& feedback) override;
    void UseItem(const MonsterDbo& dbo, float magnitude, const FeedbackList& feedback) override;
    void RegenHealth(const MonsterDbo& dbo, float magnitude, const FeedbackList& feedback) override;
    void RegenAbilityPoints(const MonsterDbo& dbo, float magnitude) override;
    void ResetMonster(const MonsterDbo& dbo) override;
    void Win() override;
    void ChangeSize(float value, float duration) override;

    gorvane::Tier Tier() const override { return _dbo.Tier; }
    std::string nftId() const override { return _dbo.NftId.Str(); }
    std::string ImageRef() const override { return _dbo.ImageRef.Str(); }
    // Strictly above zero: 0.5 health points is still alive, while 0 or a negative value is not.
    bool IsAlive() const override { return _dbo.CurrentHealthPoints > 0; }
    CurrentSkin GetMonsterCurrentSkin(const MonsterBodyPartDbo& bodyPartDbo,
                                      MonsterLayer layer) override;
    void UpdateActive(bool value) override;
    tasks::Task<std::shared_ptr<render2d::RenderTexture>> SinglePhotoTextureAsync() override;

protected:
    void OnDestroy() override;

private:
    AttributeDbo AttributeAt(std::size_t index) const;
    void Request(AnimActionType type);

    MonsterDataChangedHandler _onDataChanged;
    MonsterTargetHandler _onMonsterTarget;
    MonsterHealthChangedHandler _onHealthChanged;
    MonsterAbilityPointsChangedHandler _onAbilityPointsChanged;
    // Value-initialised so that the getters can be called before any record has been given.
    MonsterDbo _dbo{};
    engine::Transform* _transform = nullptr;
    std::shared_ptr<gorvane::MonsterComponents> _monsterComponents;
};

}  // namespace gorvane
