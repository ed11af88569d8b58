// The home screen shows the roster's default monster through the real roster and spawn
// service, and the front end's state lists it.
#include <gtest/gtest.h>

#include "Backend/Services/IUserDatabaseService.h"
#include "Gameplay/MonsterPersistence/MonsterPersistence.h"
#include "UI/Home/HomeScene.h"
#include "UI/Home/HomeScreen.h"
#include "app/FrontEnd.h"
#include "tests/Gameplay/Monsters/MonsterTestSupport.h"
#include "tests/Support/CountingIntros.h"
#include "tests/Support/IdleCatalogue.h"
#include "tests/Support/IdleMatchmakingService.h"
#include "tests/Support/MonsterDoubles.h"
#include "tests/Support/ScreenTestKit.h"

namespace gorvane {
namespace {

// The roster's records, and the statistics reads home starts.
class Roster : public testing::RosterDatabase, public testing::FakeAccount {
public:
    // Two records in this order; 101 is the default until the test names 102.
    Roster() { monsters = {testing::DressedRecord("101"), testing::DressedRecord("102")}; }
    tasks::Task<void> FetchMatchHistory() override { return tasks::CompletedTask(); }
    tasks::Task<void> FetchUserRecords() override { return tasks::CompletedTask(); }
};

class HomeMonsterTest : public testing::MonsterWorldTest {
protected:
    // Loads the home scene through its registered builder, so the scene must have been registered
    // first, and runs the screen's setup by hand. A second call stands for the player coming back
    // home.
    std::shared_ptr<HomeScreen> SetUpHome() {
        auto scene = engine().scenes().LoadSceneNow(HomeScenes::Home);
        auto screen = scene->FindRoot("HomeScreen")->GetComponent<HomeScreen>();
        screen->Setup();
        return screen;
    }
};

TEST_F(HomeMonsterTest, HomeShowsTheDefaultMonsterAndTheStateListsIt) {
    // With no monster the list holds the single entry 'none', so it is not empty and front() below
    // is valid from the first frame.
    EXPECT_EQ(app::FrontEnd::MonsterState(), (std::vector<std::string>{"none"}));
    RegisterUserData(locator(), std::make_shared<Roster>());
    locator().Register<IIntroDialogueProgressService>(std::make_shared<testing::CountingIntros>());
    locator().Register<IGlobalDatabaseService>(std::make_shared<testing::IdleCatalogue>());
    locator().Register<IMatchmakingService>(std::make_shared<testing::IdleMatchmakingService>());
    auto roster = engine::GameObject::Create("Roster")->AddComponent<MonsterPersistence>();
    Await(roster->SetupAsync());
    Await(roster->UpdateMonstersDbo(false));

    HomeSceneData data;
    data.home = testing::MakeScreenData(HomeScenes::Home);
    // The builder holds a reference to data and is needed again for the second load, so data has
    // to live until the last SetUpHome call.
    engine().scenes().Register(HomeScenes::Home,
                               [&data](engine::Scene& scene) { BuildHomeScene(scene, data); });
    auto home = SetUpHome();
    // The monster need not be there when the setup returns, so frames are stepped until its state
    // name contains NoMovement.
    ASSERT_TRUE(RunUntil([&] {
        return app::FrontEnd::MonsterState().front().find("NoMovement") != std::string::npos;
    }));
    EXPECT_EQ(roster->SpawnedMonsters()[0]->Id(), "101");
    EXPECT_EQ(home->Monster(), roster->SpawnedMonsters()[0]);
    EXPECT_EQ(app::FrontEnd::MonsterState(),
              (std::vector<std::string>{"monster 101: position=(-3, -1, 0) facing=right "
                                        "state=MGA_MonsterNoMovement_01Base visible=true"}));

    // A new home (going back home) re-dresses the same monster with the new default.
    roster->UpdateDefaultIndexMonster("102");
    SetUpHome();
    ASSERT_TRUE(RunUntil([&] { return roster->SpawnedMonsters()[0]->Id() == "102"; }));
    // Still one spawned monster: a second one would mean the new home had spawned its own in place
    // of re-dressing the first.
    EXPECT_EQ(spawn->Monsters().size(), 1u);
}

}  // namespace
}  // namespace gorvane
