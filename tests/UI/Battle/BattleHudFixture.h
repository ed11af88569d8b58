/*
 * Gives battle HUD tests a world in which every service answers at once from memory. BattleHudTest
 * registers the doubles with the locator, so HUD code finds them there, and keeps a pointer to
 * each so a test can prepare data before an action and inspect it afterwards. Their tasks are
 * already complete when returned, so code awaiting them needs no stepped frames on their account.
 * The battle double starts empty, and its Setup must run before anything reads its sides. The free
 * helpers build the slots and round messages that drive the HUD.
 */
#pragma once
// Doubles of the services the battle HUD talks to, and a world with them
// registered: a catalogue of abilities, the player's equipment, a match
// service that records what is sent and a battle service with two sides.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Backend/Services/IGlobalDatabaseService.h"
#include "Backend/Services/IMatchService.h"
#include "Backend/Services/IUserDatabaseService.h"
#include "Gameplay/Abilities/AbilityReferences.h"
#include "Gameplay/Abilities/IAbilityService.h"
#include "Gameplay/Battle/IBattleService.h"
#include "Gameplay/Items/IItemService.h"
#include "Gameplay/Items/ItemData.h"
#include "UI/Battle/BattleHudEvents.h"
#include "tests/Support/CatalogueDoubles.h"
#include "tests/Support/MonsterDoubles.h"
#include "tests/Support/UserDataFakes.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane::testing {

// The catalogue with abilities added by the tests.
class HudCatalogue : public CatalogueDouble {
public:
    void Add(const std::string& id, AbilityGroups groups, AbilityTargetingType targeting,
             std::uint32_t cost = 1, bool selectable = true) {
        AbilityDbo ability;
        ability.Id = id;
        ability.Groups = groups;
        ability.TargetingType = targeting;
        ability.Cost = cost;
        ability.IsTargetSelectable = selectable;
        // Adding an id a second time replaces the earlier ability, so a test can change one by
        // adding it again.
        abilities->insert_or_assign(id, ability);
    }
};

class HudEquipment : public testing::FakeInventory {
public:
    // Both fetch methods hand out this same map, not a copy, so a later Equip is also seen by code
    // that already holds the result.
    std::shared_ptr<ItemSlotMap> equipped = std::make_shared<ItemSlotMap>();

    void Equip(ItemSlotId slot, const std::string& itemId) {
        ItemSlotDbo dbo;
        dbo.SlotId = slot;
        dbo.ItemId = itemId;
        dbo.Quantity = 1;
        // A slot holds one entry, so equipping into a used slot replaces the item there.
        equipped->insert_or_assign(slot, dbo);
    }
    tasks::Task<std::shared_ptr<ItemSlotMap>> FetchEquippedItemsAsync() override {
        return tasks::FromResult(equipped);
    }
    std::shared_ptr<ItemSlotMap> FetchEquippedItems() override { return equipped; }
};

class RecordingMatch : public IMatchService {
public:
    // Payloads in the order they were sent. Only SendInputAsync adds to it; the message that the
    // player is done leaves no trace here.
    std::vector<ActionInputPayload> sent;
    int quits = 0;

    tasks::Task<void> SendInputAsync(ActionInputPayload payload) override {
        sent.push_back(std::move(payload));
        return tasks::CompletedTask();
    }
    tasks::Task<void> SendInputPlayerIsDone(std::string) override { return tasks::CompletedTask(); }
    tasks::Task<void> QuitMatch() override {
        ++quits;
        return tasks::CompletedTask();
    }
    tasks::Task<void> PingMatch() override { return tasks::CompletedTask(); }
    // There is no match object behind this double, so code under test must cope with null here.
    std::shared_ptr<gameserver::Match> FetchMatch() const override { return nullptr; }
    std::int32_t FetchBattleMode() const override { return 2; }
    tasks::Task<void> SendRequestToReceiveNewLoadMessage() override {
        return tasks::CompletedTask();
    }
    void Dispose() override {}
};

// Two sides of monsters named "a0".. (the player's) and "e0".. (the opponent's).
class TwoSidedBattle : public IBattleService {
public:
    // The monsters in `data`, `monsters`, `self` and `enemy` are the same shared objects. The
    // records in `data` are copies, so a change to a monster's own record doesn't reach them.
    BattleMonstersData data;
    MonsterMap monsters;
    std::vector<std::shared_ptr<RecordMonster>> self, enemy;

    // Rebuilds both sides from nothing, so it can be called again with other sizes. Setup(2, 2)
    // gives a0 and a1 against e0 and e1, each with 10 health. Pointers and references taken from
    // an earlier call no longer belong to the current battle.
    void Setup(int allies, int enemies) {
        data = {};
        self.clear();
        enemy.clear();
        monsters.clear();
        std::vector<IMonsterWithPhoto> selfSide, enemySide;
        std::vector<MonsterDbo> selfDbo;
        for (int i = 0; i < allies; ++i) {
            auto monster = std::make_shared<RecordMonster>("a" + std::to_string(i));
            // Set before the record is copied into the player's list below; afterwards the copy
            // would keep its old health.
            monster->record.CurrentHealthPoints = 10;
            self.push_back(monster);
            selfSide.push_back({monster, nullptr});
            selfDbo.push_back(monster->record);
            monsters[monster->Id()] = monster;
        }
        for (int i = 0; i < enemies; ++i) {
            auto monster = std::make_shared<RecordMonster>("e" + std::to_string(i));
            monster->record.CurrentHealthPoints = 10;
            enemy.push_back(monster);
            enemySide.push_back({monster, nullptr});
            monsters[monster->Id()] = monster;
        }
        data.SelfMonsters = selfSide;
        data.SelfMonstersDbo = selfDbo;
        data.EnemyMonsters = enemySide;
        // The opponent's record list is present but empty: the monsters of that side are known
        // only through their objects.
        data.EnemyMonsterDbo = std::vector<MonsterDbo>{};
    }
    // The record of the player's monster `index` as the battle service keeps it.
    MonsterDbo& SelfRecord(int index) { return (*data.SelfMonstersDbo)[index]; }

    std::optional<bool> IsWinner() const override { return std::nullopt; }
    // The earned and the needed experience share one list, so writing through one accessor changes
    // what the other returns. The two mission lists below share theirs in the same way.
    std::vector<float>& expEarned() override { return _floats; }
    std::vector<float>& expToNextLevel() override { return _floats; }
    float& LootpotWon() override { return _loot; }
    std::vector<MissionDbo>& postBattleMissionData() override { return _missions; }
    std::vector<MissionDbo>& preBattleMissionData() override { return _missions; }
    void SetupResultBattleScreenQuit() override {}
    tasks::Task<BattleMonstersData> SetupMonstersAsync(LoadingInfoMessage) override {
        return tasks::FromResult(data);
    }
    std::string& EnemyName() override { return _name; }
    std::shared_ptr<UserPresence>& Enemy() override { return _enemy; }
    const std::vector<RoundResult>& RoundResults() const override { return _rounds; }
    BattleMonstersData BattleMonsters() const override { return data; }
    AnimationSetMap& MonsterAnimationSets() override { return _animations; }
    const MonsterMap& Monsters() const override { return monsters; }
    const std::vector<MonsterDbo>& UpdatedMonsters() const override { return _updated; }

private:
    // The interface returns these by reference, so they must live as long as the double and can't
    // be locals of the accessors.
    std::vector<float> _floats;
    float _loot = 0;
    std::vector<MissionDbo> _missions;
    std::string _name;
    std::shared_ptr<UserPresence> _enemy;
    std::vector<RoundResult> _rounds;
    AnimationSetMap _animations;
    std::vector<MonsterDbo> _updated;
};

// Ability slots: the immutable ones first, then the others.
inline json::List<AbilitySlotDbo> Slots(std::vector<std::string> immutable,
                                        std::vector<std::string> others) {
    std::vector<AbilitySlotDbo> slots;
    for (auto& id : immutable) {
        AbilitySlotDbo slot;
        slot.Immutable = true;
        slot.AbilityId = id;
        slots.push_back(slot);
    }
    for (auto& id : others) {
        AbilitySlotDbo slot;
        // The immutable flag is left at its default here; only the first loop sets it.
        // Slots({"basic"}, {}) therefore gives a single immutable slot.
        slot.AbilityId = id;
        slots.push_back(slot);
    }
    return json::List<AbilitySlotDbo>(std::move(slots));
}

// Only the acting monster is filled in; the rest of the message keeps its defaults.
inline BeginRoundMessageReceivedEvent BeginRound(const std::string& actor) {
    BeginRoundMessage message;
    message.CurrentMonsterAction = actor;
    return BeginRoundMessageReceivedEvent(std::move(message));
}

// Turns the JSON texts into plain strings in the same order, so a test can compare them with an
// ordinary vector.
inline std::vector<std::string> Ids(const json::List<json::Text>& ids) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < ids.size(); ++i)
        out.push_back(ids[i].Str());
    return out;
}

// Presentation data for every ability id at once: icons named "<id> on" and "<id> off".
class HudAbilities : public IAbilityService {
public:
    bool missing = false;  // no data for any id
    tasks::Task<std::shared_ptr<AbilityReferences>> GetAbilityDataAsync(std::string id) override {
        // Missing data is a finished task holding null, not a failed task. The flag is read on
        // every call, so a test can turn it on after some buttons have already loaded.
        if (missing)
            return tasks::FromResult(std::shared_ptr<AbilityReferences>());
        AbilityDbo dbo;
        dbo.Id = json::Text(id);
        auto data = std::make_shared<AbilityReferences>(dbo);
        // The sprites have no texture and are told apart by name: ability "A" gets "A on" and "A
        // off".
        data->SetIconsReference(
            std::make_shared<engine::Sprite>(id + " on", nullptr, engine::Rect{}),
            std::make_shared<engine::Sprite>(id + " off", nullptr, engine::Rect{}));
        return tasks::FromResult(data);
    }
    tasks::Task<std::shared_ptr<EffectData>> GetEffectDataAsync(std::string) override {
        return tasks::FromResult(std::shared_ptr<EffectData>());
    }
    std::string GetAbilityEffectId(const AbilityEffectSpecDbo&) override { return {}; }
    tasks::Task<void> SetupEffectsData(std::vector<AbilityEffectSpecDbo>) override {
        return tasks::CompletedTask();
    }
};

// Item data for every id at once, named after it; `iconKey` is each item's icon.
class HudItems : public IItemService {
public:
    std::string iconKey;
    tasks::Task<std::shared_ptr<ItemData>> GetItemDataAsync(std::string id) override {
        // A new object for each call, so a test that changes one item's data doesn't change the
        // next answer.
        auto data = std::make_shared<ItemData>();
        data->Name = id;
        data->NormalIconReference = iconKey;
        return tasks::FromResult(data);
    }
    tasks::Task<std::shared_ptr<ItemData>> GetItemDataByExactlyIdAsync(std::string id) override {
        return GetItemDataAsync(std::move(id));
    }
    std::string StaminaPotionItemId() const override { return {}; }
    void Dispose() override {}
};

class BattleHudTest : public WorldTest {
protected:
    // Runs before the constructor of a derived fixture, so the services are already registered
    // when that fixture builds its HUD.
    BattleHudTest() {
        locator().Register<IAbilityService>(abilities);
        locator().Register<IItemService>(items);
        locator().Register<IGlobalDatabaseService>(catalogue);
        RegisterUserData(locator(), equipment);
        locator().Register<IMatchService>(match);
        locator().Register<IBattleService>(battle);
        picking = std::make_shared<std::vector<bool>>();
        // The handler holds its own pointer to the list instead of capturing the fixture, so the
        // list stays valid for as long as the handler does.
        auto record = picking;
        pickingListener = bus().Connect<AbilityTargetSelectEnableEvent>(
            [record](const AbilityTargetSelectEnableEvent& e) {
                record->push_back(e.IsEnemyTarget);
            });
    }

    // These are created before the constructor's body runs, which is what lets the body register
    // them.
    std::shared_ptr<HudAbilities> abilities = std::make_shared<HudAbilities>();
    std::shared_ptr<HudItems> items = std::make_shared<HudItems>();
    std::shared_ptr<HudCatalogue> catalogue = std::make_shared<HudCatalogue>();
    std::shared_ptr<HudEquipment> equipment = std::make_shared<HudEquipment>();
    std::shared_ptr<RecordingMatch> match = std::make_shared<RecordingMatch>();
    std::shared_ptr<TwoSidedBattle> battle = std::make_shared<TwoSidedBattle>();
    // One entry for each event that turns target picking on or off, holding that event's enemy
    // flag.
    std::shared_ptr<std::vector<bool>> picking;
    services::Subscription pickingListener;
};

}  // namespace gorvane::testing
