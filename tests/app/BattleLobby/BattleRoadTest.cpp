// The client's main road through the headless front end on the embedded server: the main job
// (guest sign-in, pregame, home, the battle lobby, a training match played by clicks, the
// result screen, back to the lobby and home), a second battle in the same run, and a rejoin:
// the socket drops during a battle, the player starts the client again, signs in and accepts
// the lobby's offer to reconnect, and the battle is played to its end. The server seeds every
// match from the clock: nothing here depends on who wins.
#include <gtest/gtest.h>

#include <sstream>

#include "Backend/Services/IMatchmakingService.h"
#include "Platform/Device/Device.h"
#include "Platform/Services/ServiceLocator.h"
#include "app/FrontEnd.h"
#include "tests/Support/FrontEndScripts.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane {
namespace {

constexpr const char* kPlay =
    "play-until BattleResult BattleScreen/Hud/CommandBar/AttackGroup/Attack "
    "BattleScreen/Targets/Target_npc-*";

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The part of `text` from the last echo of `command` before `end` (or the end).
std::string After(const std::string& text, const std::string& command,
                  const std::string& end = "") {
    const auto until = end.empty() ? std::string::npos : text.find("> " + end);
    const auto at = text.rfind("> " + command, until);
    return at == std::string::npos ? std::string() : text.substr(at, until - at);
}

// The lines of the main job up to (not including) the first line that starts with `stop`.
std::string MainJobUntil(const std::string& stop) {
    std::istringstream in(testing::MainJobScript());
    std::string line, kept;
    while (std::getline(in, line) && line.rfind(stop, 0) != 0)
        kept += line + "\n";
    return kept;
}

class BattleRoadTest : public testing::WorldTest {
protected:
    std::string Run(app::FrontEnd& frontEnd, const std::string& script) {
        return testing::RunFrontEndScript(frontEnd, script);
    }
    // One finished battle as the result screen shows it.
    static void ExpectResult(const std::string& state) {
        EXPECT_TRUE(Has(state, "BattleResultScreen/Result: label text=\"YOU WON\"") ||
                    Has(state, "BattleResultScreen/Result: label text=\"DEFEATED\""))
            << state;
        for (const char* line : {
                 "BattleResultScreen/Opponent: label text=\"You played: @Trainer\"",
                 "BattleResultScreen/ReportButton: button text=\"Report @Trainer\" "
                 "interactable=false",
                 "BattleResultScreen/ContinueButton: button text=\"Continue\" interactable=true",
                 "BattleResultScreen/XpBars/XpBar0/Level: label",
                 "active: BattleResult\n",
             })
            EXPECT_TRUE(Has(state, line)) << line << "\n" << state;
    }
    // Whether the server still holds a match of the player's.
    static bool OngoingMatch(app::FrontEnd& frontEnd) {
        auto matchmaking = services::GetService<IMatchmakingService>();
        if (!matchmaking)
            return false;
        tasks::Task<std::string> check = matchmaking->CheckForOngoingMatch();
        for (int i = 0; i < 600 && !check.IsCompleted(); ++i)
            frontEnd.ExecuteLine("wait 1");
        return check.IsCompleted() && !check.Result().empty();
    }
};

TEST_F(BattleRoadTest, TheMainJobPlaysATrainingMatchAndASecondBattleFollows) {
    device::OverrideDeviceUniqueIdentifier("battle-road-device");
    app::FrontEnd frontEnd{world()};
    frontEnd.Boot();
    const std::string job = Run(frontEnd, testing::MainJobScript());
    ASSERT_EQ(frontEnd.failures(), 0) << job;

    const std::string lobby = After(job, "state", "click BattleLobbyScreen/TrainingMatchButton");
    for (const char* line : {
             "BattleLobbyScreen/TopBar/UserName: label text=\"Wanderer\"",
             "BattleLobbyScreen/TopBar/PlayersOnline: label text=\"FEW USERS ONLINE\"",
             "BattleLobbyScreen/Headline/Updated: label text=\"1V1  BATTLE\"",
             "BattleLobbyScreen/TeamCards/Slot0: button text=\"100%\" interactable=true",
             "BattleLobbyScreen/FindMatch/Introduction: label text=\"1V1 BATTLE READY, LETS GO\"",
             "BattleLobbyScreen/TrainingMatchButton: button text=\"Training Match\" "
             "interactable=true",
             "active: BattleLobby\n",
             "visible=true",
         })
        EXPECT_TRUE(Has(lobby, line)) << line << "\n" << lobby;
    EXPECT_TRUE(Has(job, "ok: play-until 'BattleResult' after ")) << job;
    ExpectResult(After(job, "state", "click BattleResultScreen/ContinueButton"));
    const std::string back = After(job, "state", "click BattleLobbyScreen/TopBar/HomeButton");
    EXPECT_TRUE(Has(back, "BattleLobbyScreen/Headline/Outdated: label text=\"1V1\"")) << back;
    EXPECT_TRUE(Has(back, "BattleLobbyScreen/Headline/Mode: label text=\"  BATTLE\"")) << back;
    EXPECT_TRUE(Has(After(job, "state"), "active: HomeScene\n"));
    EXPECT_FALSE(OngoingMatch(frontEnd)) << "the result screen left the match";

    // The second battle of the run, from home again (the lobby's intro has been seen).
    const std::string again =
        Run(frontEnd, std::string(R"(click HomeScreen/Buttons/BattleArenaButton
wait-screen BattleLobby
wait-overlay gone
state
click BattleLobbyScreen/TrainingMatchButton
wait-screen Battle
)") + kPlay + R"(
wait 1s
state
click BattleResultScreen/ContinueButton
wait-screen BattleLobby
wait-overlay gone
state
)");
    EXPECT_EQ(frontEnd.failures(), 0) << again;
    EXPECT_FALSE(
        Has(After(again, "state", "click BattleLobbyScreen/TrainingMatchButton"), "IntroDialogue"));
    ExpectResult(After(again, "state", "click BattleResultScreen/ContinueButton"));
    EXPECT_TRUE(Has(After(again, "state"), "active: BattleLobby\n")) << again;
    EXPECT_FALSE(OngoingMatch(frontEnd));
}

TEST_F(BattleRoadTest, ADroppedBattleIsRejoinedFromTheLobbyAfterSigningInAgain) {
    device::OverrideDeviceUniqueIdentifier("battle-rejoin-device");
    {
        app::FrontEnd first{world()};
        first.Boot();
        // The main job's road with a name of this player's own (the server is the process's).
        std::string road = MainJobUntil("play-until");
        road.replace(road.find("UserNameInput Wanderer"), 22, "UserNameInput Rejoiner");
        std::string out = Run(first, road);
        // The drop comes on the player's turn: the embedded server keeps its match timers on
        // the client's scheduler, which goes with this run, so the match must wait for the
        // player rather than for a timer of its own.
        const std::string attack =
            "BattleScreen/Hud/CommandBar/AttackGroup/Attack: button "
            "text=\"Attack\" interactable=true";
        for (int i = 0; i < 3600 && !Has(first.ExecuteLine("state").output, attack); ++i)
            first.ExecuteLine("wait 1");
        ASSERT_TRUE(Has(first.ExecuteLine("state").output, attack)) << out;
        out += Run(first, "fault drop-socket\nwait 1s\nstate\n");
        ASSERT_EQ(first.failures(), 0) << out;
        const std::string dropped = After(out, "state");
        ASSERT_TRUE(Has(dropped, "history: Battle (additive)")) << out;
        EXPECT_TRUE(Has(dropped, "There was a problem with your connection")) << dropped;
    }
    // The player starts the client again on the same device.
    TeardownWorld();
    engine::World second;
    app::FrontEnd frontEnd{second};
    frontEnd.Boot();
    const std::string out =
        Run(frontEnd, std::string(testing::kGuestRejoinScript) + kPlay + "\nwait 1s\nstate\n");
    EXPECT_EQ(frontEnd.failures(), 0) << out;
    const std::string offer = After(out, "state", "click ConfirmationPopover/Panel/YesButton");
    EXPECT_TRUE(Has(offer, "label text=\"Do you want to reconnect to the match?\"")) << offer;
    EXPECT_TRUE(Has(out, "ok: play-until 'BattleResult'")) << out;
    ExpectResult(After(out, "state"));
}

}  // namespace
}  // namespace gorvane
