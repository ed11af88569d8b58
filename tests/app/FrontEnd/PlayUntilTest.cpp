// The front end's play-until on a small board of its own (no client booted): every turn the
// first action of the list that takes clicks, then the target the command names, in full or by
// a prefix; the turn limit ends the command with an error. And wait-shown on the same board.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/UI/Canvas.h"
#include "Platform/UI/Selectable.h"
#include "UI/Core/ScreenSceneParts.h"
#include "app/FrontEnd.h"
#include "tests/Support/TestSubscriptions.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane {
namespace {

// Board/Bar/{Off, Action, Other}: an action turns the actions off and the targets on;
// Board/Targets/{Target_a, Target_b (with a clickable Badge), Mark}: a target turns itself and
// the others off and the actions on again (the next turn). Every click is recorded.
class PlayUntilTest : public testing::WorldTest {
protected:
    PlayUntilTest() {
        board = engine::GameObject::Create("Board");
        board->AddComponent<ui::Canvas>();
        board->AddComponent<ui::GraphicRaycaster>();
        auto bar = engine::GameObject::Create("Bar", board.get());
        auto targets = engine::GameObject::Create("Targets", board.get());
        for (const char* name : {"Off", "Action", "Other"}) {
            auto button = scene_parts::AddButton(*bar, name);
            gorvane::testing::KeepForTest(button->onClick.AddListener([this, name] {
                clicks.push_back(name);
                SetTurn(false);
            }));
            actions.push_back(button);
        }
        for (const char* name : {"Target_a", "Target_b", "Mark"})
            this->targets.push_back(scene_parts::AddButton(*targets, name));
        this->targets.push_back(scene_parts::AddButton(*this->targets[1]->gameObject(), "Badge"));
        for (const auto& target : this->targets) {
            const std::string name = target->gameObject()->name();
            gorvane::testing::KeepForTest(target->onClick.AddListener([this, name] {
                clicks.push_back(name);
                SetTurn(true);
            }));
        }
        SetTurn(true);
    }

    // The player's turn (actions on, "Off" always off) or the target pick.
    void SetTurn(bool turn) {
        for (const auto& action : actions)
            action->SetInteractable(turn && action->gameObject()->name() != "Off");
        for (const auto& target : targets)
            target->SetInteractable(!turn);
    }

    app::FrontEnd frontEnd{world()};
    std::shared_ptr<engine::GameObject> board;
    std::vector<std::shared_ptr<ui::Button>> actions;
    std::vector<std::shared_ptr<ui::Button>> targets;
    std::vector<std::string> clicks;
};

TEST_F(PlayUntilTest, EachTurnClicksTheFirstReadyActionAndTheNamedTarget) {
    struct Case {
        const char* actions;
        const char* targets;
        std::vector<std::string> clicks;  // of one turn
    };
    for (const Case& c : {
             // A target named in full is clicked itself (not a child of it).
             Case{"Board/Bar/Action", "Board/Targets/Target_b", {"Action", "Target_b"}},
             Case{"Board/Bar/Action", "Board/Targets/Target_a", {"Action", "Target_a"}},
             // A prefix picks the first child that takes a click.
             Case{"Board/Bar/Action", "Board/Targets/Target_*", {"Action", "Target_a"}},
             Case{"Board/Bar/Action", "Board/Targets/Target_b*", {"Action", "Target_b"}},
             Case{"Board/Bar/Action", "Board/Targets/*", {"Action", "Target_a"}},
             // Alternatives: the first that takes clicks now.
             Case{"Board/Bar/Off|Board/Bar/Other|Board/Bar/Action",
                  "Board/Targets/Mark",
                  {"Other", "Mark"}},
             Case{"Board/Bar/Action|Board/Bar/Other", "Board/Targets/Mark", {"Action", "Mark"}},
             Case{"Board/Bar/Gone|Board/Bar/Action", "Board/Targets/Mark", {"Action", "Mark"}},
         }) {
        SCOPED_TRACE(std::string(c.actions) + " " + c.targets);
        clicks.clear();
        SetTurn(true);
        // No scene is ever reached here: the turn limit ends the command.
        const auto result = frontEnd.ExecuteLine(
            std::string("play-until Nowhere ") + c.actions + " " + c.targets + " 3", 2);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.output, "error: line 2: play-until 'Nowhere': not reached within 3 turns");
        std::vector<std::string> expected;
        for (int turn = 0; turn < 3; ++turn)
            expected.insert(expected.end(), c.clicks.begin(), c.clicks.end());
        EXPECT_EQ(clicks, expected);
    }
}

TEST_F(PlayUntilTest, ATurnThatNeverComesAndBadLinesAreErrors) {
    // No action of the list ever takes clicks: the first turn does not come.
    SetTurn(false);
    for (const auto& target : targets)
        target->SetInteractable(false);
    auto result = frontEnd.ExecuteLine("play-until Nowhere Board/Bar/Off|Board/Bar/Gone x 3");
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.output.find("play-until 'Nowhere': turn 1 did not come within"),
              std::string::npos)
        << result.output;
    EXPECT_TRUE(clicks.empty());
    for (const char* line :
         {"play-until Nowhere Board/Bar/Action", "play-until Nowhere Board/Bar/Action x 0",
          "play-until Nowhere Board/Bar/Action x many"}) {
        result = frontEnd.ExecuteLine(line);
        EXPECT_FALSE(result.ok) << line;
        EXPECT_EQ(result.output.rfind("error: play-until: ", 0), 0u) << result.output;
    }
}

TEST_F(PlayUntilTest, WaitShownWaitsForAnObjectThatTakesClicks) {
    struct Case {
        const char* line;
        bool ok;
    };
    for (const Case& c : {
             Case{"wait-shown Board/Bar/Action 5", true},
             Case{"wait-shown Board/Targets 5", true},            // no control: shown is enough
             Case{"wait-shown Board/Bar/Off 5", false},           // shown but never interactable
             Case{"wait-shown Board/Targets/Target_a 5", false},  // not its turn
             Case{"wait-shown Board/Nowhere 5", false},
             Case{"wait-shown", false},
             Case{"wait-shown Board/Bar/Action soon", false},
         }) {
        const auto result = frontEnd.ExecuteLine(c.line);
        EXPECT_EQ(result.ok, c.ok) << c.line << " -> " << result.output;
    }
    // The pick of a target: the targets take clicks, the actions do not.
    SetTurn(false);
    EXPECT_TRUE(frontEnd.ExecuteLine("wait-shown Board/Targets/Target_a 5").ok);
    EXPECT_FALSE(frontEnd.ExecuteLine("wait-shown Board/Bar/Action 5").ok);
}

}  // namespace
}  // namespace gorvane
