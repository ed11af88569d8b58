// The battle-mode picker: the confirm button by mode, the search it starts, and the one join of
// the match that search finds.
#include <gtest/gtest.h>

#include "Backend/Events/MatchEvents.h"
#include "Backend/Events/PopoverEvents.h"
#include "Platform/Services/ServiceLocator.h"
#include "UI/BattleSelect/BattleSelectScreen.h"
#include "UI/Core/ScreenSceneParts.h"
#include "UI/Core/UISystem.h"
#include "tests/Support/IdleMatchmakingService.h"
#include "tests/Support/MonsterDoubles.h"
#include "tests/Support/ScreenTestKit.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane {
namespace {

// Notes what the screen asks for and finishes each task at once. It never finds a match itself, so
// the tests raise the match events by hand.
class RecordingMatchmaking : public testing::IdleMatchmakingService {
public:
    // Holds the modes in call order, so an attempt refused before the mode is set leaves no entry.
    std::vector<std::int32_t> modes;
    int searches = 0;
    std::vector<std::string> joins;
    void SetBattleMode(std::int32_t mode) override { modes.push_back(mode); }
    tasks::Task<void> StartMatchmakingAsync() override {
        ++searches;
        return tasks::CompletedTask();
    }
    tasks::Task<void> JoinMatchAsync(std::string id, bool) override {
        // Repeated joins are kept as separate entries, which is how a second join would be
        // noticed.
        joins.push_back(id);
        return tasks::CompletedTask();
    }
};

// A roster whose battle team holds `size` monsters.
class SizedTeam : public testing::IdleMonsterPersistence {
public:
    BattleTeam team{};
    // Returns a reference to the live team, so a Resize made after Setup is seen the next time the
    // screen asks.
    const BattleTeam& MonsterBattleTeam() const override { return team; }
    void Resize(std::size_t size) {
        // Emptied first, so that shrinking from three monsters to one leaves no old ids behind.
        // The size is not checked against the team's slots, so it has to fit; the tests use at
        // most three.
        team = {};
        for (std::size_t i = 0; i < size; ++i)
            team[i].NftId = json::Text("m" + std::to_string(i));
    }
};

// Builds the picker with a full team of three and with only the loading scene registered, so a
// test has to shrink the roster itself to see a refusal.
class BattleSelectScreenTest : public testing::WorldTest {
protected:
    BattleSelectScreenTest() {
        // The services are registered before the screen exists, so that they can be found from
        // Setup onwards.
        services::ServiceLocator::Current()->Register<IMatchmakingService>(matchmaking);
        roster->Resize(3);
        services::ServiceLocator::Current()->Register<IMonsterPersistence>(roster);
        testing::RegisterScreenScene("Loading");
        auto ui = engine::GameObject::Create("UISystem")->AddComponent<UISystem>();
        ui->_loadingScreenData = testing::MakeScreenData("Loading");
        // Lets a step pass with the UI system in place before the picker is added.
        Step();
        screen = scene_parts::AddScreenRoot<BattleSelectScreen>("BattleSelectScreen");
        auto& root = *screen->gameObject();
        const auto toggle = [&](const char* name) {
            auto object = scene_parts::Child(root, name);
            return object->AddComponent<ui::Toggle>();
        };
        screen->_battleModeOneToggle = toggle("One");
        screen->_battleModeTwoToggle = toggle("Two");
        screen->_battleModeThreeToggle = toggle("Three");
        screen->_selectedModeText = scene_parts::AddLabel(root, "Title");
        screen->_selectedModeDescriptionText = scene_parts::AddLabel(root, "Description");
        screen->_confirmButton = scene_parts::AddButton(root, "Confirm", "SELECT TEAM");
        // The label is the one inside the button, so the tests read the very text the screen
        // writes there.
        screen->_confirmButtonText =
            screen->_confirmButton->gameObject()->GetComponentInChildren<ui::Label>();
        // No team-building screen in this build.
        screen->_buildTeamScreenData = testing::MakeScreenData("MyTeams");
        screen->_loadingScreenData = testing::MakeScreenData("Loading");
        // Keeps each message in order of arrival. The listener is added before Setup, so a popover
        // raised there would be caught too.
        listeners.Add<SimplePopoverEvent>(
            [this](const SimplePopoverEvent& e) { popovers.push_back(e.Message.Str()); });
        screen->Setup();
    }

    std::shared_ptr<RecordingMatchmaking> matchmaking = std::make_shared<RecordingMatchmaking>();
    std::shared_ptr<SizedTeam> roster = std::make_shared<SizedTeam>();
    std::shared_ptr<BattleSelectScreen> screen;
    services::ListenerSet listeners;
    std::vector<std::string> popovers;
};

TEST_F(BattleSelectScreenTest, EachModeShowsItsTextsAndConfirmDoesWhatItSays) {
    EXPECT_EQ(screen->_selectedModeText->PlainText(), "1V1 BATTLE") << "1V1 starts chosen";
    EXPECT_EQ(screen->_selectedModeDescriptionText->PlainText(),
              "SELECT YOUR 1 BEST MONSTER AND FIGHT TO THE END!");
    EXPECT_EQ(screen->_confirmButtonText->PlainText(), "SELECT TEAM");

    // 1V1: mode 0 (none), then the team-building screen, which this build lacks.
    screen->HandleSelectTeamButtonClick();
    Step(2);
    // The mode is set before the missing screen is noticed, so the 0 stays recorded although
    // nothing opened.
    EXPECT_EQ(matchmaking->modes, (std::vector<std::int32_t>{0}));
    ASSERT_EQ(popovers.size(), 1u);
    EXPECT_EQ(popovers[0], "My Teams is not available yet.");
    EXPECT_TRUE(screen->_confirmButton->interactable()) << "the picker stays usable";

    // No mode on: nothing happens and the button comes back.
    screen->_battleModeOneToggle->SetIsOn(false);
    screen->HandleSelectTeamButtonClick();
    // Checked without a step in between: the button has to be usable again as soon as the click
    // handler returns.
    EXPECT_TRUE(screen->_confirmButton->interactable());
    EXPECT_EQ(matchmaking->searches, 0);

    // Switching the toggle on is enough to change the title, description and button text, with no
    // click needed.
    screen->_battleModeThreeToggle->SetIsOn(true);
    EXPECT_EQ(screen->_selectedModeText->PlainText(), "3V3 BATTLE");
    EXPECT_EQ(screen->_selectedModeDescriptionText->PlainText(),
              "START THE BATTLE WITH YOUR SELECTED TEAM");
    EXPECT_EQ(screen->_confirmButtonText->PlainText(), "START BATTLE");
    // A team too small for the mode: said so, and no smaller battle is started.
    for (const std::size_t size : {1u, 2u}) {
        roster->Resize(size);
        screen->HandleSelectTeamButtonClick();
        Step(2);
        // The list still holds the message from the 1V1 attempt, so the newest entry is the one to
        // compare.
        EXPECT_EQ(popovers.back(), "A 3V3 battle needs 3 monsters in your battle team.");
        EXPECT_EQ(matchmaking->searches, 0);
        EXPECT_TRUE(screen->_confirmButton->interactable());
    }
    roster->Resize(3);
    screen->HandleSelectTeamButtonClick();
    Step(2);
    // Only one 3 was added, so the refused attempts with one and two monsters ended before the
    // mode was set.
    EXPECT_EQ(matchmaking->modes, (std::vector<std::int32_t>{0, 3}));
    EXPECT_EQ(matchmaking->searches, 1);
    // Once a search has started the picker hides and the button stays disabled, unlike after the
    // refusals above.
    EXPECT_EQ(testing::ShownVisibility(*screen), VisibilityState::Hidden);
    EXPECT_FALSE(screen->_confirmButton->interactable());
}

TEST_F(BattleSelectScreenTest, OnlyTheSearchItStartedIsJoinedAndOnlyOnce) {
    services::Raise(MatchmakingMatchEvent{json::Text("someone-elses")});
    EXPECT_TRUE(matchmaking->joins.empty()) << "no search of this screen is running";

    // Mode one starts chosen, so it is switched off before mode two goes on. The three monsters
    // from the constructor are enough for this mode.
    screen->_battleModeOneToggle->SetIsOn(false);
    screen->_battleModeTwoToggle->SetIsOn(true);
    screen->HandleSelectTeamButtonClick();
    Step(2);
    // An ASSERT, because the joins below mean nothing unless a search is running.
    ASSERT_TRUE(screen->Searching());
    services::Raise(MatchmakingMatchEvent{json::Text("match-1")});
    // The first event has used up the search, so this one finds nothing left to join. No step
    // follows, so the join must be requested while the event is being raised.
    services::Raise(MatchmakingMatchEvent{json::Text("match-2")});
    EXPECT_EQ(matchmaking->joins, (std::vector<std::string>{"match-1"}));
}

}  // namespace
}  // namespace gorvane
