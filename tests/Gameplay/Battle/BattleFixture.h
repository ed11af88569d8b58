/*
 * Surrounds the battle with in-memory doubles whose tasks are already finished when returned, so
 * time passes only through the battle's own waits and the frames a test runs. BattleDoubles owns
 * them together with one journal, which the roster hands by reference to each monster it creates;
 * the reactions of both sides therefore stand in one list, in call order. A test calls
 * RegisterDoubles before the battle looks up its services, builds a message with Loading, runs
 * frames and compares texts. The journal must outlive the monsters that write to it.
 */
#pragma once
// A battle without a scene: the battle service and loader on doubles of the roster, the spawn
// service, the effects, the ability and item services and the player data. Every monster
// reaction is written to one journal with the game time in milliseconds, so a test reads what
// was played, by whom and when.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Backend/Services/IUserDatabaseService.h"
#include "Gameplay/Abilities/IAbilityService.h"
#include "Gameplay/Battle/BattleSystem.h"
#include "Gameplay/Battle/BattleVisualEffectsSystem.h"
#include "Gameplay/Items/IItemService.h"
#include "Gameplay/Monsters/IMonsterSpawnService.h"
#include "Gameplay/Monsters/MonsterAnimationStateMachine.h"
#include "Gameplay/Monsters/MonsterComponents.h"
#include "Platform/Render2D/RenderTexture.h"
#include "Platform/Services/ServiceLocator.h"
#include "Platform/Tasks/Scheduler.h"
#include "tests/Support/CatalogueDoubles.h"
#include "tests/Support/MonsterDoubles.h"
#include "tests/Support/UserDataFakes.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane::testing {

// Frames of 50 ms: the 250 ms spacing is five frames.
inline constexpr float kBattleFrame = 0.05f;

// Rounds to the nearest millisecond, because summed frame times are not exact: 249.99 ms is
// written as 250, where a plain cast would give 249. A scheduler must be current.
inline int NowMs() {
    return static_cast<int>(std::lround(tasks::Scheduler::Current()->Time() * 1000.0));
}

using Journal = std::vector<std::string>;

// A monster that writes each reaction as "<id>.<reaction>(<arguments>)@<ms>" and carries an
// animation state machine, whose queue shows the animations asked of it.
class JournalMonster : public RecordMonster {
public:
    // The id is moved into the base class first, so the object's name is built from Id() and not
    // from the emptied parameter.
    JournalMonster(std::string id, Journal& journal)
        : RecordMonster(std::move(id)), _journal(journal) {
        object = engine::GameObject::Create("Monster-" + Id());
        components = object->AddComponent<gorvane::MonsterComponents>();
        // The state machine is assigned by hand, since no prefab fills the field; Requested reads
        // it without a null check.
        components->_animationStateMachine = object->AddComponent<MonsterAnimationStateMachine>();
    }
    std::shared_ptr<engine::GameObject> object;
    std::shared_ptr<gorvane::MonsterComponents> components;
    // The NFT id the monster carried at each photo, in the order the photos were taken.
    std::vector<std::string> dressedAs;

    // This method hides the type of the same name inside the class, so the type has to be written
    // with its namespace here.
    std::shared_ptr<gorvane::MonsterComponents> MonsterComponents() const override {
        return components;
    }
    engine::Transform* GetMonsterTransform() const override { return &object->transform(); }
    // Returns the live queue. The reactions below only write to the journal, so what stands in it
    // was asked for by other code through the components.
    const std::deque<AnimActionType>& Requested() const {
        return components->_animationStateMachine->pendingAnimations();
    }

    // Both enums are written as numbers, for instance "a.Attack(1,4)@250". The record passed in is
    // not written, here or in the reactions below, apart from the reset.
    void Attack(const MonsterDbo&, Genesis genesis, AnimActionType type) override {
        Write("Attack(" + std::to_string(static_cast<int>(genesis)) + "," +
              std::to_string(static_cast<int>(type)) + ")");
    }
    // A flag that is off is written as "-", so the number of fields stays the same: 12 points,
    // critical, without animation gives "TakeDamage(12,crit,-)".
    void TakeDamage(const MonsterDbo&, float magnitude, bool critical, const FeedbackList&,
                    bool animation) override {
        Write("TakeDamage(" + Number(magnitude) + "," + (critical ? "crit" : "-") + "," +
              (animation ? "anim" : "-") + ")");
    }
    // The critical flag is left out of the text here and in ControlAbility, so a test can't tell
    // its value from the journal.
    void DefenseAbility(const MonsterDbo&, float magnitude, bool, const FeedbackList&) override {
        Write("Defense(" + Number(magnitude) + ")");
    }
    void ControlAbility(const MonsterDbo&, float magnitude, bool, const FeedbackList&) override {
        Write("Control(" + Number(magnitude) + ")");
    }
    void UseItem(const MonsterDbo&, float magnitude, const FeedbackList&) override {
        Write("UseItem(" + Number(magnitude) + ")");
    }
    void RegenHealth(const MonsterDbo&, float magnitude, const FeedbackList&) override {
        Write("RegenHealth(" + Number(magnitude) + ")");
    }
    void RegenAbilityPoints(const MonsterDbo&, float magnitude) override {
        Write("RegenPoints(" + Number(magnitude) + ")");
    }
    // The new record is kept as well as written, so a later photo or check sees the state after
    // the reset.
    void ResetMonster(const MonsterDbo& dbo) override {
        record = dbo;
        Write("Reset(" + Number(dbo.CurrentHealthPoints) + ")");
    }
    void Win() override { Write("Win"); }

    // The photo monster: every photo is one render of its 1024 x 512 target.
    tasks::Task<std::shared_ptr<render2d::RenderTexture>> SinglePhotoTextureAsync() override {
        // The id is read at the time of the photo, so SetMonsterData has to dress the monster
        // before the photo is asked for.
        dressedAs.push_back(record.NftId.Str());
        return tasks::FromResult(std::make_shared<render2d::RenderTexture>(1024, 512, 24));
    }

private:
    // Cuts off the fraction: 12.9 is written as "12". Tests that must notice a small difference
    // need whole numbers.
    static std::string Number(float value) { return std::to_string(static_cast<int>(value)); }
    void Write(const std::string& what) {
        _journal.push_back(Id() + "." + what + "@" + std::to_string(NowMs()));
    }
    Journal& _journal;
};

using FakeCatalogue = CatalogueDouble;

// One object plays both the monster roster and the progress data, adding the monster bodies and
// the missions to what its two bases provide.
class FakeUserDatabase : public testing::FakeMonsterRoster, public testing::FakeProgress {
public:
    // When unset, the fetched value keeps its default missions; when set, even to an empty vector,
    // it carries a list. A test can thus tell no missions from none left.
    std::optional<std::vector<MissionDbo>> missions;
    // The monsters come back as they were given, with nothing filled in.
    tasks::Task<std::vector<MonsterDbo>> SetupMonstersBodyDbo(
        std::vector<MonsterDbo> monsters) override {
        return tasks::FromResult(std::move(monsters));
    }
    tasks::Task<MissionValue> FetchMissions() override {
        MissionValue value;
        if (missions)
            value.Missions = json::List<MissionDbo>(*missions);
        return tasks::FromResult(value);
    }
};

// Ability data by id: the record and the attack animation of its effect.
class FakeAbilityService : public IAbilityService {
public:
    std::map<std::string, std::shared_ptr<AbilityReferences>> abilities;
    // One entry per call of SetupEffectsData, so a test sees how often effects were prepared and
    // with which specs.
    std::vector<std::vector<AbilityEffectSpecDbo>> preparedSpecs;

    void Add(const AbilityDbo& dbo, AnimActionType attack) {
        auto references = std::make_shared<AbilityReferences>(dbo);
        auto vfx = std::make_shared<VfxCoreData>();
        vfx->_animationType = attack;
        // The effect description normally comes from content; the test hands it over directly.
        const_cast<std::shared_ptr<VfxCoreData>&>(references->VfxReference()) = vfx;
        // Adding the same id again replaces the earlier ability.
        abilities[dbo.Id.Str()] = references;
    }
    // An id that was not added yields a null pointer in a finished task, not a failed task.
    tasks::Task<std::shared_ptr<AbilityReferences>> GetAbilityDataAsync(std::string id) override {
        const auto found = abilities.find(id);
        return tasks::FromResult(found == abilities.end() ? nullptr : found->second);
    }
    // Effect data is null for any id; only the ability's own effect description, set in Add, is
    // available.
    tasks::Task<std::shared_ptr<EffectData>> GetEffectDataAsync(std::string) override {
        return tasks::FromResult(std::shared_ptr<EffectData>());
    }
    std::string GetAbilityEffectId(const AbilityEffectSpecDbo&) override { return {}; }
    tasks::Task<void> SetupEffectsData(std::vector<AbilityEffectSpecDbo> specs) override {
        preparedSpecs.push_back(std::move(specs));
        return tasks::CompletedTask();
    }
};

// Records the effects asked for: "<source>-><target>[group size]@ms".
class FakeVfxController : public IVfxControllerService {
public:
    Journal played;
    int instantiated = 0;
    void UpdateMonsterPositions(MonsterAbility&) override {}
    // Not recorded: only effects asked for through PlayEffectsAsync reach the list.
    void PlayEffects(std::shared_ptr<RoundAbility>) override {}
    // An effect from a to b in a group of two at half a second is written "a->b[2]@500". No group
    // and an empty group both give "[0]".
    tasks::Task<void> PlayEffectsAsync(std::shared_ptr<ActionOutputDbo> output,
                                       std::optional<ActionOutputList> group) override {
        played.push_back(
            output->SourceMonster.NftId.Str() + "->" + output->TargetMonster.NftId.Str() + "[" +
            std::to_string(group ? group->size() : 0) + "]@" + std::to_string(NowMs()));
        return tasks::CompletedTask();
    }
    tasks::Task<void> InstantiateVfxAsync(std::optional<std::vector<IMonsterWithPhoto>>,
                                          std::optional<std::vector<IMonsterWithPhoto>>) override {
        // Only the calls are counted; the two sides handed over are not kept.
        ++instantiated;
        return tasks::CompletedTask();
    }
};

class FakeBattleEffects : public IBattleVisualEffectsService {
public:
    Journal played;
    tasks::Task<void> PlayItemEffectAsync(std::shared_ptr<engine::GameObject> sourceBone,
                                          std::shared_ptr<engine::GameObject>, bool,
                                          std::shared_ptr<ItemData>) override {
        // Only the name of the source bone is kept, or "none" when there is none. The entry
        // carries no time, unlike those of the journal.
        played.push_back(sourceBone ? sourceBone->name() : "none");
        return tasks::CompletedTask();
    }
};

class FakeItems : public IItemService {
public:
    // Each lookup makes a new, non-null item, so two lookups of one id do not share an object.
    tasks::Task<std::shared_ptr<ItemData>> GetItemDataAsync(std::string) override {
        return tasks::FromResult(std::make_shared<ItemData>());
    }
    tasks::Task<std::shared_ptr<ItemData>> GetItemDataByExactlyIdAsync(std::string) override {
        return tasks::FromResult(std::make_shared<ItemData>());
    }
    std::string StaminaPotionItemId() const override { return {}; }
    void Dispose() override {}
};

// The roster's battle spawning and photo monster, and the spawn service's dressing of it.
class FakeRoster : public IdleMonsterPersistence, public IMonsterSpawnService {
public:
    // Keeps a reference to the journal and passes it on to each monster made below.
    explicit FakeRoster(Journal& journal) : _journal(journal) {}
    std::vector<std::shared_ptr<JournalMonster>> spawned;
    std::shared_ptr<JournalMonster> picture;
    bool removedPicture = false;
    int battleSetups = 0;

    // The NFT id becomes the monster's id and so the start of its journal lines. The list keeps
    // the order of spawning; the side and the two numbers are ignored.
    tasks::Task<std::shared_ptr<IMonster>> SpawnMonstersInBattleAsync(bool, MonsterDbo dbo, int,
                                                                      int) override {
        auto monster = std::make_shared<JournalMonster>(dbo.NftId.Str(), _journal);
        monster->record = dbo;
        spawned.push_back(monster);
        return tasks::FromResult(std::shared_ptr<IMonster>(monster));
    }
    // The photo monster is kept apart from the spawned ones, under the fixed id "picture", so its
    // journal lines can't be taken for a fighter's. A second call replaces it.
    tasks::Task<std::shared_ptr<IMonster>> SpawnMonsterToTakePicture() override {
        picture = std::make_shared<JournalMonster>("picture", _journal);
        return tasks::FromResult(std::shared_ptr<IMonster>(picture));
    }
    void SetupBattle() override { ++battleSetups; }

    // IMonsterSpawnService: only what the loader uses.
    tasks::Task<std::shared_ptr<IMonster>> SpawnMonster(int) override {
        // Null here and in the near and far variants: the monsters of a battle come from
        // SpawnMonstersInBattleAsync instead.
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
    tasks::Task<void> SetMonsterData(std::shared_ptr<IMonster> monster, MonsterDbo dbo,
                                     bool) override {
        // Only journal monsters take the record; another kind is left as it is. After the picture
        // has been given the record of "a", its next photo adds "a" to dressedAs.
        if (auto journal = std::dynamic_pointer_cast<JournalMonster>(monster))
            journal->record = dbo;
        return tasks::CompletedTask();
    }
    tasks::Task<void> DestroyAllMonsters() override { return tasks::CompletedTask(); }
    void SetSpawnPointsAndSettings(std::vector<std::shared_ptr<MonsterSpawnSystemSettings>>,
                                   std::vector<std::shared_ptr<SpawnPoints>>,
                                   std::vector<std::shared_ptr<SpawnPoints>>) override {}
    void UpdateMonsterTransform(const std::shared_ptr<IMonster>&, int, int) override {}
    void RemoveMonster(const std::shared_ptr<IMonster>& monster) override {
        // Once set, the flag stays set, so removing other monsters afterwards does not hide that
        // the picture was removed.
        removedPicture = removedPicture || monster == picture;
    }

private:
    Journal& _journal;
};

// Registers every double; `Install()` creates the battle service as a join would.
class BattleDoubles {
public:
    // Declared first, so it exists before the roster below takes a reference to it and is
    // destroyed after the other members.
    Journal journal;
    std::shared_ptr<FakeCatalogue> catalogue = std::make_shared<FakeCatalogue>();
    std::shared_ptr<FakeUserDatabase> userDatabase = std::make_shared<FakeUserDatabase>();
    std::shared_ptr<FakeAbilityService> abilities = std::make_shared<FakeAbilityService>();
    std::shared_ptr<FakeVfxController> vfx = std::make_shared<FakeVfxController>();
    std::shared_ptr<FakeBattleEffects> effects = std::make_shared<FakeBattleEffects>();
    std::shared_ptr<FakeItems> items = std::make_shared<FakeItems>();
    std::shared_ptr<FakeRoster> roster = std::make_shared<FakeRoster>(journal);

    void RegisterDoubles() {
        services::RegisterService<IGlobalDatabaseService>(catalogue);
        RegisterUserData(userDatabase);
        services::RegisterService<IAbilityService>(abilities);
        services::RegisterService<IVfxControllerService>(vfx);
        services::RegisterService<IBattleVisualEffectsService>(effects);
        services::RegisterService<IItemService>(items);
        // The same roster is registered under two interfaces, and the casts pick which one. The
        // photo monster spawned through the first is therefore the very object dressed and removed
        // through the second.
        services::RegisterService<IMonsterPersistence>(
            std::static_pointer_cast<IMonsterPersistence>(roster));
        services::RegisterService<IMonsterSpawnService>(
            std::static_pointer_cast<IMonsterSpawnService>(roster));
    }
};

// The items are an empty list and not null, so code that walks through them finds nothing to do.
// With the default health, a reset is written as "Reset(100)".
inline MonsterDbo Monster(const std::string& id, float health = 100) {
    MonsterDbo dbo;
    dbo.NftId = id;
    dbo.CurrentHealthPoints = health;
    dbo.Items = json::List<ItemSlotDbo>::Empty();
    return dbo;
}

// A loading message with the given sides (an absent side stays null).
inline LoadingInfoMessage Loading(const std::vector<std::string>& self,
                                  const std::vector<std::string>& enemy, bool withEnemy = true) {
    LoadingInfoMessage message;
    message.SelfUserBattleInfo.Nickname = "Player";
    message.SelfUserBattleInfo.AvatarId = "Avatar_1";
    message.EnemyUserBattleInfo.Nickname = "Rival";
    // Set to an empty list before the loop, so a side given without ids still has a list; only a
    // side left out altogether has none.
    message.SelfUserBattleInfo.Monsters = json::List<MonsterDbo>::Empty();
    for (const auto& id : self)
        message.SelfUserBattleInfo.Monsters.push_back(Monster(id));
    // Loading({"a"}, {}) gives the enemy an empty list, while Loading({"a"}, {}, false) leaves it
    // null. The rival's nickname is set in both cases.
    if (withEnemy) {
        message.EnemyUserBattleInfo.Monsters = json::List<MonsterDbo>::Empty();
        for (const auto& id : enemy)
            message.EnemyUserBattleInfo.Monsters.push_back(Monster(id));
    }
    // The two indices differ, so a mix-up of background and sound shows in a test.
    message.BackgroundIndex = 2;
    message.SoundIndex = 1;
    message.BattleTime = 30;
    message.PreloadMatchEffectSpecs = json::List<AbilityEffectSpecDbo>::Empty();
    return message;
}

}  // namespace gorvane::testing
