// The Home stand-in shows the roster's default monster, and the front end's state lists it.
#include <gtest/gtest.h>

#include "Backend/Services/IUserDatabaseService.h"
#include "Gameplay/MonsterPersistence/MonsterPersistence.h"
#include "app/FrontEnd.h"
#include "app/Screens/HomeStandInScreen.h"
#include "tests/Gameplay/Monsters/MonsterTestSupport.h"
#include "tests/Support/MonsterDoubles.h"

namespace gorvane {
namespace {

class HomeStandInMonsterTest : public testing::MonsterWorldTest {};

TEST_F(HomeStandInMonsterTest, HomeShowsTheDefaultMonsterAndTheStateListsIt) {
    // With nothing spawned the list still holds one entry, so the front() call in the wait below
    // has an element to read.
    EXPECT_EQ(app::FrontEnd::MonsterState(), (std::vector<std::string>{"none"}));
    auto data = std::make_shared<testing::RosterDatabase>();
    data->monsters = {testing::DressedRecord("101"), testing::DressedRecord("102")};
    locator().Register<IUserDatabaseService>(data);
    auto roster = engine::GameObject::Create("Roster")->AddComponent<MonsterPersistence>();
    Await(roster->SetupAsync());
    Await(roster->UpdateMonstersDbo(false));

    engine().scenes().Register(app::kHomeScene, app::BuildHomeStandInScene);
    auto scene = engine().scenes().LoadSceneNow(app::kHomeScene);
    auto screen = scene->FindRoot("HomeScreen")->GetComponent<app::HomeStandInScreen>();
    screen->Open();
    ASSERT_TRUE(RunUntil([&] {
        return app::FrontEnd::MonsterState().front().find("NoMovement") != std::string::npos;
    }));
    EXPECT_EQ(roster->SpawnedMonsters()[0]->Id(), "101");
    EXPECT_EQ(app::FrontEnd::MonsterState(),
              (std::vector<std::string>{"monster 101: position=(-3, -1, 0) facing=right "
                                        "state=MGA_MonsterNoMovement_01Base visible=true"}));

    // Opening Home again re-dresses the same monster with the selection.
    roster->UpdateDefaultIndexMonster("102");
    screen->Open();
    ASSERT_TRUE(RunUntil([&] { return roster->SpawnedMonsters()[0]->Id() == "102"; }));
    // Still one monster after two openings: the first was reused, not joined by a second.
    EXPECT_EQ(spawn->Monsters().size(), 1u);
}

}  // namespace
}  // namespace gorvane
