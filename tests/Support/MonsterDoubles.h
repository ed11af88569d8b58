#pragma once
// Doubles of the monster object and the roster: every operation does nothing and gives an
// empty value; tests override what they need.
#include <memory>
#include <string>
#include <vector>

#include "Backend/Services/IUserDatabaseService.h"
#include "Gameplay/MonsterPersistence/IMonsterPersistence.h"
#include "Gameplay/Monsters/IMonsterSpawnService.h"
#include "Gameplay/Monsters/MonsterLook.h"
#include "tests/Support/UserDataFakes.h"

namespace gorvane::testing {

// A monster that only holds a record.
class RecordMonster : public IMonster {
public:
    // Sets just the id; the other fields keep the defaults of MonsterDbo until a test assigns them
    // through record.
    explicit RecordMonster(std::string id = {}) { record.NftId = std::move(id); }
    // Public and read anew by each getter that uses it, so an edit shows in the next call. No
    // change handler is raised by such an edit.
    MonsterDbo record;

    // The four handlers are members returned by reference, so subscribers stay attached to this
    // object. None of its methods raises them.
    MonsterDataChangedHandler& OnDataChanged() override { return _data; }
    MonsterTargetHandler& OnMonsterTarget() override { return _target; }
    MonsterHealthChangedHandler& OnHealthChanged() override { return _health; }
    MonsterAbilityPointsChangedHandler& OnAbilityPointsChanged() override { return _points; }
    std::string Id() const override { return record.NftId.Str(); }
    std::string RaceId() const override { return record.RaceId.Str(); }
    std::string Nickname() const override { return record.Nickname.Str(); }
    // Zero whatever the record says, while CurrentHealth follows it: with CurrentHealthPoints at
    // 30 the pair reads 30 of 0. Code that divides by the maximum needs an override.
    float MaxHealth() const override { return 0; }
    float CurrentHealth() const override { return record.CurrentHealthPoints; }
    float EnergyAttribute() const override { return 0; }
    float CurrentAbilityPoints() const override { return record.CurrentAbilityPoints; }
    std::uint32_t Level() const override { return record.Level; }
    std::uint32_t Xp() const override { return record.Xp; }
    std::uint32_t NextLvl() const override { return record.NextLvl; }
    std::int32_t TotalWins() const override { return 0; }
    bool IsStaked() const override { return false; }
    MonsterMatchHistory MatchHistory() const override { return {}; }
    // Empty even if the record holds abilities, as are the items and attributes below; these
    // getters do not consult it.
    std::vector<AbilitySlotDbo> Abilities() const override { return {}; }
    std::vector<ItemSlotDbo> Items() const override { return {}; }
    // A reference into record, so it sees later edits and is valid as long as this monster lives.
    const MonsterBodyPartDbo& MonsterBodyParts() const override { return record.MonsterBodyPart; }
    AttributeDbo SpeedAttribute() const override { return {}; }
    AttributeDbo PowerAttribute() const override { return {}; }
    AttributeDbo DexterityAttribute() const override { return {}; }
    AttributeDbo FocusAttribute() const override { return {}; }
    AttributeDbo StrengthAttribute() const override { return {}; }
    AttributeDbo HealthAttribute() const override { return {}; }
    std::vector<Genesis> TypeGenesis() const override { return {}; }
    engine::Vector3 MeshSize() const override { return {}; }
    engine::Vector3 Position() const override { return {}; }
    engine::Vector3 Scale() const override { return {}; }
    // The namespace is spelled out because the method has the same name as the type and hides it
    // inside the class. Tier below needs it for the same reason.
    std::shared_ptr<gorvane::MonsterComponents> MonsterComponents() const override {
        return nullptr;
    }
    // Null, as are the components and the render texture, so code that moves or draws the monster
    // needs an override.
    engine::Transform* GetMonsterTransform() const override { return nullptr; }
    std::shared_ptr<render2d::RenderTexture> FetchRenderTexture() override { return nullptr; }
    void Attack(const MonsterDbo&, Genesis, AnimActionType) override {}
    // Neither the given record nor the damage is applied: health changes only when the test edits
    // record. The other battle calls below leave it alone in the same way.
    void TakeDamage(const MonsterDbo&, float, bool, const FeedbackList&, bool) override {}
    void DefenseAbility(const MonsterDbo&, float, bool, const FeedbackList&) override {}
    void ControlAbility(const MonsterDbo&, float, bool, const FeedbackList&) override {}
    void SupportAbility(const MonsterDbo&, float, bool, const FeedbackList&) override {}
    void UseItem(const MonsterDbo&, float, const FeedbackList&) override {}
    void RegenHealth(const MonsterDbo&, float, const FeedbackList&) override {}
    void RegenAbilityPoints(const MonsterDbo&, float) override {}
    void ResetMonster(const MonsterDbo&) override {}
    void Win() override {}
    void ChangeSize(float, float) override {}
    gorvane::Tier Tier() const override { return record.Tier; }
    std::string nftId() const override { return record.NftId.Str(); }
    std::string ImageRef() const override { return record.ImageRef.Str(); }
    // Follows the record strictly above zero: 0.5 health points count as alive, 0 and negative
    // values do not.
    bool IsAlive() const override { return record.CurrentHealthPoints > 0; }
    CurrentSkin GetMonsterCurrentSkin(const MonsterBodyPartDbo&, MonsterLayer layer) override {
        // Echoes the layer that was asked for, so a caller can match the answer to its request,
        // with nothing else filled in.
        return CurrentSkin{layer, {}, nullptr, false};
    }
    void UpdateActive(bool) override {}
    tasks::Task<std::shared_ptr<render2d::RenderTexture>> SinglePhotoTextureAsync() override {
        return tasks::FromResult(std::shared_ptr<render2d::RenderTexture>());
    }

private:
    MonsterDataChangedHandler _data;
    MonsterTargetHandler _target;
    MonsterHealthChangedHandler _health;
    MonsterAbilityPointsChangedHandler _points;
};

// A roster without monsters.
class IdleMonsterPersistence : public IMonsterPersistence {
public:
    // Owned by the roster and returned by reference. No method here raises it or the team handler
    // below, since nothing in this roster changes.
    MonsterIdexChangedHandler& OnIndexChanged() override { return _index; }
    ChangeValueHandler& OnTeamMembersChange() override { return _change; }
    std::shared_ptr<IMonster> HandleSelectLeftButtonClick(
        const std::shared_ptr<IMonster>&) override {
        // Null rather than the monster passed in, so a caller that selects a neighbour must cope
        // with having none.
        return nullptr;
    }
    std::shared_ptr<IMonster> HandleSelectRightButtonClick(
        const std::shared_ptr<IMonster>&) override {
        return nullptr;
    }
    bool CheckMonsterIsFavorite(const std::string&) const override { return false; }
    std::vector<MonsterDbo> MonsterDboList() const override { return {}; }
    // Reports success although nothing was updated, so callers take their success path. A test of
    // a failed update overrides it.
    tasks::Task<bool> UpdateMonstersDbo(bool) override { return tasks::FromResult(true); }
    tasks::Task<void> HandleUpdateMonsters(std::vector<MonsterDbo>) override {
        return tasks::CompletedTask();
    }
    void UpdateDefaultIndexMonster(const std::string&) override {}
    // Index 0 does not mean that a monster is there: the list is empty and GetCurrentIndexImonster
    // gives null, so the index must not be used on the list unchecked.
    int DefaultMonsterIndex() const override { return 0; }
    const BattleTeam& MonsterBattleTeam() const override { return _team; }
    void UpdateMonsterSelectedTeam(const MonsterDbo&, int) override {}
    tasks::Task<void> UpdateSingleMonster(std::string) override { return tasks::CompletedTask(); }
    tasks::Task<void> UpdateResetDnaMonster(MonsterDbo) override { return tasks::CompletedTask(); }
    std::shared_ptr<IMonster> GetCurrentIndexImonster() override { return nullptr; }
    MonsterDbo GetCurrentIndexMonsterDbo() const override { return {}; }
    // The monsters come in by non-const reference, but the vector is left as it was. The result is
    // an empty list, not a list of null monsters.
    tasks::Task<MonsterList> SpawnTheMonsters(
        std::vector<MonsterDbo>&, std::vector<std::shared_ptr<MonsterSpawnSystemSettings>>,
        std::vector<std::shared_ptr<SpawnPoints>>,
        std::vector<std::shared_ptr<SpawnPoints>>) override {
        return tasks::FromResult(MonsterList{});
    }
    std::shared_ptr<IMonster> SetupMonster(const MonsterDbo&) override { return nullptr; }
    const MonsterMap& MonsterDboDictionary() const override { return _map; }
    // Shares one empty list with MonstersInBattle, so both return a reference to the same object.
    // That works as long as nothing fills _none.
    const MonsterList& SpawnedMonsters() const override { return _none; }
    const MonsterList& MonstersInBattle() const override { return _none; }
    tasks::Task<std::shared_ptr<IMonster>> SpawnMonstersInBattleAsync(bool, MonsterDbo, int,
                                                                      int) override {
        return tasks::FromResult(std::shared_ptr<IMonster>());
    }
    tasks::Task<std::shared_ptr<IMonster>> SpawnMonsterToTakePicture() override {
        return tasks::FromResult(std::shared_ptr<IMonster>());
    }
    void SetupBattle() override {}
    std::shared_ptr<IMonster> SetMonsterIndex(int) override { return nullptr; }

private:
    MonsterIdexChangedHandler _index;
    ChangeValueHandler _change;
    // Value-initialized by the braces, so MonsterBattleTeam has a defined value to refer to from
    // the start.
    BattleTeam _team{};
    MonsterMap _map;
    MonsterList _none;
};

// A spawn service that spawns and dresses nothing; tests override what they watch.
class IdleMonsterSpawnService : public IMonsterSpawnService {
public:
    // The task succeeds with a null monster, so awaiting it does not throw and the caller has to
    // test the pointer. The other spawn calls here do the same.
    tasks::Task<std::shared_ptr<IMonster>> SpawnMonster(int) override {
        return tasks::FromResult(std::shared_ptr<IMonster>());
    }
    tasks::Task<std::shared_ptr<IMonster>> SpawnNearMonster(std::optional<MonsterDbo>, int,
                                                            int) override {
        return tasks::FromResult(std::shared_ptr<IMonster>());
    }
    tasks::Task<std::shared_ptr<IMonster>> SpawnFarMonster(std::optional<MonsterDbo>, int,
                                                           int) override {
        return tasks::FromResult(std::shared_ptr<IMonster>());
    }
    // The monster is not given the data: a RecordMonster passed in keeps its old record. A test
    // that needs the data to arrive overrides this.
    tasks::Task<void> SetMonsterData(std::shared_ptr<IMonster>, MonsterDbo, bool) override {
        return tasks::CompletedTask();
    }
    tasks::Task<void> DestroyAllMonsters() override { return tasks::CompletedTask(); }
    void SetSpawnPointsAndSettings(std::vector<std::shared_ptr<MonsterSpawnSystemSettings>>,
                                   std::vector<std::shared_ptr<SpawnPoints>>,
                                   std::vector<std::shared_ptr<SpawnPoints>>) override {}
    void UpdateMonsterTransform(const std::shared_ptr<IMonster>&, int, int) override {}
    void RemoveMonster(const std::shared_ptr<IMonster>&) override {}
    tasks::Task<std::shared_ptr<IMonster>> SpawnMonsterToTakePicture() override {
        return tasks::FromResult(std::shared_ptr<IMonster>());
    }
};

// A player data service that answers the roster's calls from memory: the monsters, the
// favourites and the last team as set; default-monster choices are recorded.
class RosterDatabase : public FakeMonsterRoster, public FakeBattleTeam {
public:
    // Set by the test and read at the time of each call, so they can be changed between two
    // fetches.
    std::vector<MonsterDbo> monsters;
    std::vector<MonsterReferenceDbo> favorites;
    GetLastBattleTeamResponse lastTeam;
    // One id per SetDefaultMonsterAsync call, in call order and with repeats kept, so a test can
    // check the count as well as the last choice.
    std::vector<std::string> defaults;

    tasks::Task<ReadOnlyList<MonsterDbo>> FirstLoadFetchMonstersAsync(bool) override {
        // The vector is copied into a new shared one, so a list already handed out does not change
        // when the test edits monsters later. FetchFavoritesMonsters does the same with favorites.
        return tasks::FromResult(
            ReadOnlyList<MonsterDbo>(std::make_shared<const std::vector<MonsterDbo>>(monsters)));
    }
    tasks::Task<GetLastBattleTeamResponse> GetLastBattleTeamRpc() override {
        return tasks::FromResult(lastTeam);
    }
    ReadOnlyList<MonsterReferenceDbo> FetchFavoritesMonsters() override {
        return std::make_shared<const std::vector<MonsterReferenceDbo>>(favorites);
    }
    tasks::Task<UserResponse> SetDefaultMonsterAsync(IdPayload payload) override {
        // Recorded before the finished task is returned, so the id is there even if the caller
        // never awaits it. The id is not looked up in monsters, so an unknown one is recorded too.
        defaults.push_back(payload.Id.Str());
        return tasks::FromResult(UserResponse{});
    }
};

}  // namespace gorvane::testing
