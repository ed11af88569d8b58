/*
 * Drives the fixture's spawn system and checks where monsters land, how they look and what is
 * announced. Both spawn events are written as short texts into one list, so a test can compare
 * their order as well as their content. Spawning returns a task; Spawned awaits it and hands back
 * the concrete monster, while Step lets frames pass where a test needs something to happen between
 * call and result.
 */
#include <gtest/gtest.h>

#include "Gameplay/Monsters/MonsterComponents.h"
#include "Gameplay/Monsters/MonsterLayerSerializerComponent.h"
#include "Platform/Render2D/Animator.h"
#include "tests/Gameplay/Monsters/MonsterTestSupport.h"

namespace gorvane {
namespace {

using testing::DressedRecord;
using testing::Record;

class MonsterSpawnSystemTest : public testing::MonsterWorldTest {
protected:
    // The texts keep the index and the owner, so index 5 for the local player becomes "spawned 5
    // own"; the late event carries over its index alone.
    MonsterSpawnSystemTest() {
        bus().Keep(bus().Connect<MonsterSpawnedEvent>([this](const MonsterSpawnedEvent& e) {
            events.push_back("spawned " + std::to_string(e.Index) +
                             (e.BelongsToLocalPlayer ? " own" : " enemy"));
        }));
        bus().Keep(bus().Connect<LateMonsterSpawnedEvent>([this](const LateMonsterSpawnedEvent& e) {
            events.push_back("late " + std::to_string(e.Index));
        }));
    }
    std::vector<std::string> events;
};

TEST_F(MonsterSpawnSystemTest, SpawnsOwnAndEnemyMonstersAtTheirPointsAndAnnouncesThemInOrder) {
    auto own = Spawned(spawn->SpawnMonster(5));
    ASSERT_TRUE(own);
    EXPECT_EQ(own->Position(), (engine::Vector3{-3, -1, 0})) << "index 5 falls back to point 0";
    EXPECT_EQ(own->transform().localEulerAngles.y, 0.0f);
    EXPECT_EQ(events, (std::vector<std::string>{"spawned 5 own", "late 5"}))
        << "the events carry the requested index";

    // Without this the comparison below would still see the two texts of the near spawn.
    events.clear();
    auto enemy = Spawned(spawn->SpawnFarMonster(DressedRecord("42"), 1, 2));
    ASSERT_TRUE(enemy);
    EXPECT_EQ(enemy->Position(), (engine::Vector3{3, -1, 0}));
    // The size comes from FarMonsterScale, which the fixture sets to 2 on each axis.
    EXPECT_EQ(enemy->Scale(), (engine::Vector3{2, 2, 2}));
    EXPECT_EQ(enemy->transform().localEulerAngles.y, 180.0f) << "the enemy faces the other way";
    EXPECT_EQ(enemy->Id(), "42") << "dressed before the call completes";
    EXPECT_EQ(events, (std::vector<std::string>{"spawned 1 enemy", "late 1"}));
    EXPECT_EQ(spawn->Monsters().size(), 2u);
}

TEST_F(MonsterSpawnSystemTest, ThePictureMonsterStandsFarOutWithItsAnimatorOffAndUnannounced) {
    auto picture = Spawned(spawn->SpawnMonsterToTakePicture());
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->Position(), (engine::Vector3{1500, 1500, 0}));
    EXPECT_FALSE(picture->GetComponent<render2d::Animator>()->enabled());
    EXPECT_TRUE(events.empty());
}

TEST_F(MonsterSpawnSystemTest, RedressingShowsHidesOrFreezesByTheRecordsId) {
    auto monster = Spawned(spawn->SpawnMonster(0));
    auto animator = monster->GetComponent<render2d::Animator>();
    struct Case {
        const char* id;
        bool visible;
        bool animatorOn;
    };
    // Each case starts from the state the previous one left. The first turns the animator off and
    // the second expects it on again; the second hides the object and the third expects it shown,
    // so dressing must set both switches each time and not just one.
    for (const Case c :
         {Case{"BlackMonster", true, false}, Case{"", false, true}, Case{"7", true, true}}) {
        Await(spawn->SetMonsterData(monster, DressedRecord(c.id)));
        EXPECT_EQ(monster->gameObject()->activeSelf(), c.visible) << c.id;
        EXPECT_EQ(animator->enabled(), c.animatorOn) << c.id;
    }
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo().name, "MGA_MonsterNoMovement_01Base");
}

TEST_F(MonsterSpawnSystemTest, AnotherSpawnServiceTakesOverTheEventsAndDestroyAllDestroysNothing) {
    auto monster = Spawned(spawn->SpawnMonster(0));
    Await(spawn->DestroyAllMonsters());
    EXPECT_FALSE(monster->IsDestroyed());

    auto second = engine::GameObject::Create("Second")->AddComponent<MonsterSpawnSystem>();
    // Compares addresses through the interface type, since the interface part of an object need
    // not start at the object's own address.
    EXPECT_EQ(locator().Get<IMonsterSpawnService>().get(),
              static_cast<IMonsterSpawnService*>(second.get()));
    // The second system gets the same settings and points as the first, so only the holder of the
    // events' lock differs.
    second->SetSpawnPointsAndSettings({settings_}, nearPoints, farPoints);
    events.clear();
    Spawned(second->SpawnMonster(0));
    EXPECT_EQ(events, (std::vector<std::string>{"spawned 0 own", "late 0"}))
        << "the new system holds the events' lock";

    // Removing keeps the monster listed; disposing releases what is left.
    spawn->RemoveMonster(monster);
    EXPECT_TRUE(monster->IsDestroyed());
    EXPECT_EQ(spawn->Monsters().size(), 1u);
}

TEST_F(MonsterSpawnSystemTest, MonstersDestroyedWithTheirSceneAreLetGoAtTheNextSpawn) {
    // A long session spawns monsters screen after screen; the destroyed ones must not pile up.
    std::weak_ptr<Monster> first;
    for (int round = 0; round < 3; ++round) {
        auto monster = Spawned(spawn->SpawnMonster(0));
        ASSERT_TRUE(monster);
        // Only the first monster is watched, through a weak pointer, so the test itself does not
        // keep it alive.
        if (round == 0)
            first = monster;
        // The destroyed monster stays in the system's care until a later spawn; the step gives the
        // destruction a frame to take effect.
        engine::GameObject::Destroy(monster->gameObject());
        Step(1);
    }
    auto live = Spawned(spawn->SpawnMonster(0));
    // Four monsters were spawned in all, and just the last one is still listed.
    ASSERT_EQ(spawn->Monsters().size(), 1u);
    EXPECT_EQ(spawn->Monsters()[0], live);
    EXPECT_TRUE(first.expired()) << "nothing keeps a destroyed monster alive";
}

TEST_F(MonsterSpawnSystemTest, AMonsterDestroyedWhileItsSpawnOrDressingWaitsIsLeftAlone) {
    // The instance appears a frame after the call; destroy the spawn system's scene meanwhile.
    auto pending = spawn->SpawnNearMonster(DressedRecord("9"), 0, 1);
    // One frame is enough for the instance to exist while the task may still be waiting, which is
    // the moment the loop below needs.
    Step(1);
    for (const auto& root : engine().scenes().activeScene()->GetRootGameObjects())
        if (root->GetComponent<Monster>())
            engine::GameObject::Destroy(root);
    // Gives the waiting spawn ten frames to resume and meet the destroyed monster.
    Step(10);
    SUCCEED() << "nothing touched the freed monster (the sanitizers tell)";
    (void)pending;
}

}  // namespace
}  // namespace gorvane
