// The roster's selection, team and layout rules against a recording spawn service.
#include <gtest/gtest.h>

#include "Backend/Events/CatalogueEvents.h"
#include "Backend/Events/MatchEvents.h"
#include "Backend/Events/SessionEvents.h"
#include "Backend/Services/IUserDatabaseService.h"
#include "Gameplay/MonsterPersistence/MonsterPersistence.h"
#include "Gameplay/Monsters/IMonsterSpawnService.h"
#include "tests/Support/MonsterDoubles.h"
#include "tests/Support/TestSubscriptions.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane {
namespace {

using testing::RecordMonster;

// Tests selection, team slots and monster placement by comparing the exact list of calls that the
// roster makes to its spawn service. The spawner double answers with finished tasks, so calls are
// logged in the order they are made and no loading delays them. The fixture gives the roster three
// monsters, A, B and C, and also records its index and slot announcements. Tests clear these logs
// between steps, so an expected list covers only the step before it.
MonsterDbo Mon(const char* id) {
    MonsterDbo dbo;
    dbo.NftId = id;
    return dbo;
}

using Data = testing::RosterDatabase;

// Records every call; monsters are record doubles named by their spawn index.
class Spawner : public IMonsterSpawnService {
public:
    std::vector<std::string> calls;
    // When set, RemoveMonster throws before it records, so a failed removal leaves no entry in
    // calls.
    bool failRemove = false;
    tasks::Task<std::shared_ptr<IMonster>> SpawnMonster(int index) override {
        calls.push_back("spawn " + std::to_string(index));
        // The name comes from the spawn index and not from the record, so a later "dress m0 with
        // C" shows that the first object was used again.
        return tasks::FromResult(std::shared_ptr<IMonster>(
            std::make_shared<RecordMonster>("m" + std::to_string(index))));
    }
    tasks::Task<std::shared_ptr<IMonster>> SpawnNearMonster(std::optional<MonsterDbo> dbo,
                                                            int index, int layer) override {
        calls.push_back(fmt::format("near {} {} layer {}", dbo->NftId.Str(), index, layer));
        return tasks::FromResult(std::shared_ptr<IMonster>(std::make_shared<RecordMonster>("b")));
    }
    tasks::Task<std::shared_ptr<IMonster>> SpawnFarMonster(std::optional<MonsterDbo> dbo, int index,
                                                           int layer) override {
        calls.push_back(fmt::format("far {} {} layer {}", dbo->NftId.Str(), index, layer));
        // Gives no monster on purpose, so that tests can see how the roster treats a null entry in
        // its battle list.
        return tasks::FromResult(std::shared_ptr<IMonster>());
    }
    tasks::Task<void> SetMonsterData(std::shared_ptr<IMonster> monster, MonsterDbo dbo,
                                     bool) override {
        calls.push_back("dress " + monster->nftId() + " with " + dbo.NftId.Str());
        return tasks::CompletedTask();
    }
    // Leaves no entry in calls, so the expected lists cannot show it.
    tasks::Task<void> DestroyAllMonsters() override { return tasks::CompletedTask(); }
    void SetSpawnPointsAndSettings(std::vector<std::shared_ptr<MonsterSpawnSystemSettings>>,
                                   std::vector<std::shared_ptr<SpawnPoints>>,
                                   std::vector<std::shared_ptr<SpawnPoints>>) override {
        calls.push_back("points");
    }
    void UpdateMonsterTransform(const std::shared_ptr<IMonster>& monster, int settings,
                                int position) override {
        // Only the position is logged; the settings index is not, so tests cannot tell from the
        // log which settings were used.
        calls.push_back(fmt::format("move {} to {}", monster->nftId(), position));
    }
    void RemoveMonster(const std::shared_ptr<IMonster>& monster) override {
        if (failRemove)
            throw std::runtime_error("gone");
        calls.push_back("remove " + monster->nftId());
    }
    tasks::Task<std::shared_ptr<IMonster>> SpawnMonsterToTakePicture() override {
        calls.push_back("picture");
        return tasks::FromResult(std::shared_ptr<IMonster>(std::make_shared<RecordMonster>("p")));
    }
};

class MonsterRosterLayoutTest : public testing::WorldTest {
protected:
    // Subscriptions are made after the set-up but before the load, so slots also holds what the
    // first load announces. Anything the load reads, such as the last team, has to be set before
    // this is called.
    void Start(bool spawnFirst = true) {
        data->monsters = {Mon("A"), Mon("B"), Mon("C")};
        RegisterUserData(locator(), data);
        // With false the roster is set up while no spawn service is registered, which is the
        // late-service case.
        if (spawnFirst)
            locator().Register<IMonsterSpawnService>(spawner);
        roster = engine::GameObject::Create("Roster")->AddComponent<MonsterPersistence>();
        Await(roster->SetupAsync());
        gorvane::testing::KeepForTest(
            roster->OnIndexChanged().Add([this](std::int32_t i) { indexes.push_back(i); }));
        gorvane::testing::KeepForTest(
            roster->OnTeamMembersChange().Add([this](std::int32_t s) { slots.push_back(s); }));
        Await(roster->UpdateMonstersDbo(false));
    }
    std::vector<std::string> Layout(std::vector<MonsterDbo> records) {
        // Cleared first, so the returned list holds only the calls of this one layout.
        spawner->calls.clear();
        Await(roster->SpawnTheMonsters(records, {}, {}, {}));
        return spawner->calls;
    }

    std::shared_ptr<Data> data = std::make_shared<Data>();
    std::shared_ptr<Spawner> spawner = std::make_shared<Spawner>();
    std::shared_ptr<MonsterPersistence> roster;
    std::vector<std::int32_t> indexes, slots;
};

TEST_F(MonsterRosterLayoutTest, LayingOutRedressesMovesThenSpawnsTheRestInOrder) {
    Start();
    EXPECT_EQ(Layout({Mon("A"), Mon("B")}),
              (std::vector<std::string>{"points", "spawn 0", "dress m0 with A", "spawn 1",
                                        "dress m1 with B"}));
    // Two monsters stand from the first layout, so records 0 and 1 dress and move m0 and m1, and
    // records 2 to 4 are spawned. The empty record still takes its place: m1 is dressed with
    // nothing and not removed.
    EXPECT_EQ(
        Layout({Mon("C"), Mon(""), Mon("A"), Mon("B"), Mon("C")}),
        (std::vector<std::string>{"points", "dress m0 with C", "move m0 to 0", "dress m1 with ",
                                  "move m1 to 1", "spawn 2", "dress m2 with A", "spawn 3",
                                  "dress m3 with B", "spawn 4", "dress m4 with C"}));
    EXPECT_EQ(Layout({Mon("A")}).front(), "points");
    // Going from five records to one must drop the four surplus monsters from the list, not just
    // hide them.
    EXPECT_EQ(roster->SpawnedMonsters().size(), 1u);
    // With no records the last monster is removed too, but the points are still set first.
    EXPECT_EQ(Layout({}), (std::vector<std::string>{"points", "remove m0"}));
    EXPECT_TRUE(roster->SpawnedMonsters().empty());
}

TEST_F(MonsterRosterLayoutTest, SelectionWrapsAndClampsAndRedressesTheShownMonster) {
    Start();
    Layout({Mon("A")});
    spawner->calls.clear();
    // The selection starts at 0, so one step left wraps to 2, the last of three. The step right
    // wraps back to 0.
    roster->HandleSelectLeftButtonClick(nullptr);
    EXPECT_EQ(roster->MonsterIndex(), 2) << "left from A selects C";
    roster->HandleSelectRightButtonClick(nullptr);
    EXPECT_EQ(roster->MonsterIndex(), 0) << "right from C selects A";
    // A direct set does not wrap: 7 is clamped to the last index, 2, whereas wrapping over three
    // monsters would give 1.
    roster->SetMonsterIndex(7);
    EXPECT_EQ(roster->MonsterIndex(), 2);
    EXPECT_EQ(indexes, (std::vector<std::int32_t>{2, 0, 2}));
    // Only m0 is laid out, so a new selection changes its dress and spawns nothing.
    EXPECT_EQ(spawner->calls,
              (std::vector<std::string>{"dress m0 with C", "dress m0 with A", "dress m0 with C"}));

    // An unknown id falls back to the first monster, and that monster's id, "A", is what gets
    // stored as the default.
    roster->UpdateDefaultIndexMonster("nobody");
    EXPECT_EQ(roster->DefaultMonsterIndex(), 0);
    EXPECT_EQ(roster->MonsterIndex(), 0);
    EXPECT_EQ(data->defaults, (std::vector<std::string>{"A"}));
    EXPECT_EQ(indexes.size(), 3u) << "the default choice announces nothing";
}

TEST_F(MonsterRosterLayoutTest, TheTeamKeepsOneCopyOfAMonsterAndLastTeamRulesHold) {
    // Set before Start, because the load inside it already fills the team from this answer.
    data->lastTeam.Success = true;
    data->lastTeam.Monsters =
        json::List<json::Text>{json::Text("C"), json::Text("X"), json::Text("A")};
    Start();
    // C goes to slot 0 and A to slot 2. The unknown X leaves slot 1 empty, but that slot is
    // announced too.
    EXPECT_EQ(slots, (std::vector<std::int32_t>{0, 1, 2}));
    slots.clear();
    roster->UpdateMonsterSelectedTeam(Mon("A"), 1);
    EXPECT_TRUE(slots.empty()) << "A sits in slot 2 already";
    data->lastTeam.Monsters = json::List<json::Text>{json::Text("A")};
    // The new last team would put A in slot 0, but A already sits in slot 2 and stays there. The
    // shorter list also leaves the slots after it alone.
    Await(roster->UpdateMonstersDbo(false));
    EXPECT_TRUE(slots.empty()) << "nothing moves";
    // An empty record is not taken for a duplicate: slot 1 is empty already and is announced all
    // the same. Placing B then announces it a second time.
    roster->UpdateMonsterSelectedTeam(Mon(""), 1);
    roster->UpdateMonsterSelectedTeam(Mon("B"), 1);
    EXPECT_EQ(slots, (std::vector<std::int32_t>{1, 1}));
    EXPECT_EQ(roster->MonsterBattleTeam()[1].NftId.Str(), "B");

    // Clearing a lobby slot hides its monster and empties the slot.
    Layout({Mon("A"), Mon("B")});
    spawner->calls.clear();
    bus().Invoke(RemoveMonsterEvent{1});
    // The slot's monster is dressed with an empty record and not removed, so the object stays for
    // the next monster in that slot.
    EXPECT_EQ(spawner->calls, (std::vector<std::string>{"dress m1 with "}));
    EXPECT_EQ(roster->MonsterBattleTeam()[1].NftId.Str(), "");
}

TEST_F(MonsterRosterLayoutTest, BattleMonstersGoWhenTheMatchIsLeftAndFailuresAreLogged) {
    Start();
    Await(roster->SpawnMonstersInBattleAsync(true, Mon("A"), 0, 1));
    Await(roster->SpawnMonstersInBattleAsync(false, Mon("B"), 0, 1));
    Await(roster->SpawnMonsterToTakePicture());
    // The near spawn gives a monster and the far spawn gives null, and both are counted.
    EXPECT_EQ(roster->MonstersInBattle().size(), 2u) << "a missing monster is listed too";
    spawner->calls.clear();
    bus().Invoke(AfterLeaveMatchEvent{});
    // The null entry must be skipped here, since only real monsters can be removed. The picture
    // monster goes in the same step.
    EXPECT_EQ(spawner->calls, (std::vector<std::string>{"remove b", "remove p"}));
    EXPECT_TRUE(roster->MonstersInBattle().empty());
    EXPECT_TRUE(roster->PictureMonster()) << "kept until the next picture monster";

    Await(roster->SpawnMonstersInBattleAsync(true, Mon("A"), 0, 1));
    spawner->failRemove = true;
    // The removal errors must stay inside the roster: SetupBattle returns normally and leaves one
    // log line for the battle list and one for the picture monster, which is still held from
    // before.
    roster->SetupBattle();
    EXPECT_TRUE(logs.Contains("file: MonsterPersistence:120 RemoveMonstersFromBattle ex: gone"));
    EXPECT_TRUE(logs.Contains("file: MonsterPersistence:132 RemovePictureMonster ex: gone"));
    // The list is emptied only after its removals succeed, so the monster is still listed.
    EXPECT_EQ(roster->MonstersInBattle().size(), 1u) << "left unchanged after a failure";
}

TEST_F(MonsterRosterLayoutTest, ALateSpawnServiceIsKeptWithoutSpawningAnything) {
    Start(false);
    // Without a spawn service nothing is laid out, so the current monster must be null and asking
    // for it must not fail.
    EXPECT_TRUE(roster->GetCurrentIndexImonster() == nullptr);
    locator().Register<IMonsterSpawnService>(spawner);
    // Registering the service must only store it; the first calls come with the next layout.
    EXPECT_TRUE(spawner->calls.empty());
    EXPECT_EQ(Layout({Mon("B")}),
              (std::vector<std::string>{"points", "spawn 0", "dress m0 with B"}));

    // The logout removes the laid-out monsters and ends the roster.
    spawner->calls.clear();
    bus().Invoke(LogoutEvent{});
    // The laid-out monster is removed through the late service, which shows that the roster cleans
    // up with whichever service it was given.
    EXPECT_EQ(spawner->calls, (std::vector<std::string>{"remove m0"}));
    EXPECT_TRUE(roster->IsDestroyed());
    EXPECT_EQ(locator().Get<IMonsterPersistence>(), nullptr);
}

}  // namespace
}  // namespace gorvane
