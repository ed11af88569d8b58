// The client's main road through the headless front end on the embedded server: the main job
// (guest sign-in, pregame, home, the battle lobby, a training match played by clicks until a
// knock-out, the result screen, back to the lobby and home), a second battle in the same run,
// and rejoins: the socket drops during a battle and the player either starts the client again,
// signs in and accepts the lobby's offer to reconnect, or answers the connection error's
// TRY AGAIN and is taken to the lobby, whose offer leads back into the battle; either way the
// battle is played to its end. Unless a test fixes the server's battle seed, every match is
// seeded from the clock, and nothing here depends on who wins.
#include <gtest/gtest.h>

#include <sstream>

#include "Backend/Services/IMatchmakingService.h"
#include "Platform/Device/Device.h"
#include "Platform/Services/ServiceLocator.h"
#include "Platform/Text/Parse.h"
#include "Server/Battle/BattleServer.h"
#include "Server/DefaultEmbeddedServer.h"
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

// The number of turns a play-until reported.
int TurnsPlayed(const std::string& output) {
    const std::string head = "ok: play-until 'BattleResult' after ";
    const auto at = output.find(head);
    if (at == std::string::npos)
        return -1;
    const auto from = at + head.size();
    return text::TryParseInt(output.substr(from, output.find(' ', from) - from)).value_or(-1);
}

// The battle seed scripts/run-client.sh gives the main job.
constexpr std::uint64_t kMainJobSeed = 1;

class BattleRoadTest : public testing::WorldTest {
protected:
    ~BattleRoadTest() override {
        if (auto battles = DefaultBattleServer())
            battles->SetSeed(std::nullopt);
    }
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
    // The main job's road for a new guest of that name, up to the player's turn in the battle
    // (the drops come then: the embedded server keeps its match timers on the client's
    // scheduler, which goes with the run, so the match must wait for the player rather than
    // for a timer of its own). What it printed; empty when the turn did not come.
    std::string RoadToTheFirstTurn(app::FrontEnd& frontEnd, const std::string& name) {
        std::string road = MainJobUntil("play-until");
        road.replace(road.find("UserNameInput Wanderer"), 22, "UserNameInput " + name);
        const std::string out = Run(frontEnd, road);
        const std::string attack =
            "BattleScreen/Hud/CommandBar/AttackGroup/Attack: button text=\"Attack\" "
            "interactable=true";
        for (int i = 0; i < 3600 && !Has(frontEnd.ExecuteLine("state").output, attack); ++i)
            frontEnd.ExecuteLine("wait 1");
        const bool turn = Has(frontEnd.ExecuteLine("state").output, attack);
        EXPECT_TRUE(turn) << out;
        return turn ? out : std::string();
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
    // The main job's battle as scripts/run-client.sh plays it.
    DefaultBattleServer()->SetSeed(kMainJobSeed);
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
    // The battle: full bars at the start, the player's plate with the trainer name, and the
    // first attack hurts the opponent.
    const std::string begun = After(job, "state", "wait-shown");
    for (const char* line : {
             "BattleScreen/Hud/PlayerPlate/Name: label text=\"Wren\"",
             "BattleScreen/Hud/PlayerPlate/Rank: label text=\"1\"",
             "BattleScreen/Hud/EnemyPlate/Name: label text=\"Trainer\"",
             "BattleScreen/Hud/RoundsWon/Player: label text=\"0\"",
         })
        EXPECT_TRUE(Has(begun, line)) << line << "\n" << begun;
    const auto full = testing::LabelText(begun, "BattleScreen/MonsterHuds/Hud_npc-1/HealthText");
    ASSERT_TRUE(full) << begun;
    EXPECT_TRUE(Has(begun, "BattleScreen/MonsterHuds/Hud_npc-1/Health: slider value=" + *full +
                               " min=0 max=" + *full + " "))
        << "full health is a full bar\n"
        << begun;
    const std::string hit = After(job, "state", "play-until");
    const auto hurt = testing::LabelText(hit, "BattleScreen/MonsterHuds/Hud_npc-1/HealthText");
    EXPECT_TRUE(!hurt || std::stof(*hurt) < std::stof(*full))
        << "the opponent's health fell from " << *full << "\n"
        << hit;
    // A knock-out ends the round long before the turn cap (80 turns, 40 of the player's).
    const int turns = TurnsPlayed(job);
    EXPECT_GT(turns, 0) << job;
    EXPECT_LT(turns, 30) << job;
    const std::string result = After(job, "state", "click BattleResultScreen/ContinueButton");
    ExpectResult(result);
    EXPECT_TRUE(Has(result, "BattleResultScreen/Rounds/Round0/Label: label text=\"Round 1\""))
        << result;
    EXPECT_FALSE(Has(result, "Rounds/Round1/")) << "a one-round match has one round\n" << result;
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
        // The main job's road with a name of this player's own.
        std::string out = RoadToTheFirstTurn(first, "Rejoiner");
        ASSERT_FALSE(out.empty());
        out += Run(first, "fault drop-socket\nwait 1s\nstate\n");
        ASSERT_EQ(first.failures(), 0) << out;
        const std::string dropped = After(out, "state");
        ASSERT_TRUE(Has(dropped, "history: Battle (additive)")) << out;
        EXPECT_TRUE(Has(dropped, "There was a problem with your connection")) << dropped;
    }
    // The player starts the client again on the same device; the server goes on.
    auto server = DefaultEmbeddedServer();
    auto battles = DefaultBattleServer();
    TeardownWorld();
    engine::World second;
    UseDefaultEmbeddedServer(server, battles);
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

TEST_F(BattleRoadTest, ADroppedBattleGoesOnThroughTheLobbyAfterTryAgain) {
    device::OverrideDeviceUniqueIdentifier("battle-try-again-device");
    app::FrontEnd frontEnd{world()};
    frontEnd.Boot();
    std::string out = RoadToTheFirstTurn(frontEnd, "Retrier");
    ASSERT_FALSE(out.empty());

    // The connection goes; TRY AGAIN brings it back and the battle screen hands over to the
    // lobby, whose offer rejoins the running battle, which is then played to its result.
    out += Run(frontEnd, std::string(R"(fault drop-socket
wait 1s
state
click ErrorPopover/Panel/TryAgainButton
wait-screen ConfirmationPopover
state
click ConfirmationPopover/Panel/YesButton
wait-screen Battle
)") + kPlay + "\nwait 1s\nstate\n");
    EXPECT_EQ(frontEnd.failures(), 0) << out;
    const std::string dropped = After(out, "state", "click ErrorPopover/Panel/TryAgainButton");
    EXPECT_TRUE(Has(dropped, "There was a problem with your connection")) << dropped;
    const std::string offer = After(out, "state", "click ConfirmationPopover/Panel/YesButton");
    EXPECT_TRUE(Has(offer, "label text=\"Do you want to reconnect to the match?\"")) << offer;
    EXPECT_TRUE(Has(offer, "BattleLobby (additive), ConfirmationPopover (additive)")) << offer;
    EXPECT_TRUE(Has(out, "ok: play-until 'BattleResult'")) << out;
    ExpectResult(After(out, "state"));
    for (const auto& entry : logs.Entries())
        EXPECT_FALSE(Has(entry.message, "Join the match before")) << entry.message;
}

}  // namespace
}  // namespace gorvane
