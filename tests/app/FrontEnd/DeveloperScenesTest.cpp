// The developer test scenes through the front end: only a development run has them, and the
// key command feeds the engine's keyboard.
#include <gtest/gtest.h>

#include "app/FrontEnd.h"
#include "tests/Support/FrontEndScripts.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane {
namespace {

class DeveloperScenesTest : public testing::WorldTest {
protected:
    app::FrontEnd frontEnd{world()};
    // The flag is set before the boot, so the front end starts up already knowing which kind of
    // run it is; a test calls this once, before its first command.
    void Boot(bool development) {
        engine().application().isEditor = development;
        frontEnd.Boot();
    }
};

TEST_F(DeveloperScenesTest, OutsideADevelopmentRunThereAreNone) {
    Boot(false);
    const auto result = frontEnd.ExecuteLine("dev-scene VFXTesting", 2);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.output,
              "error: line 2: dev-scene: the developer scenes are only in a development run");
    EXPECT_FALSE(engine().scenes().IsRegistered("VFXTesting"));
}

TEST_F(DeveloperScenesTest, TheBenchOpensAndPlaysTheNextAbility) {
    Boot(true);
    const std::string out = testing::RunFrontEndScript(frontEnd, R"(dev-scene
dev-scene Nowhere
dev-scene VFXTesting
click VFXTesting:VFXTesting/UiMockup/AllyAttacks
click VFXTesting:VFXTesting/UiMockup/Next
wait 2s
state
)");
    EXPECT_NE(out.find("ok: developer scenes: VFXTesting"), std::string::npos) << out;
    EXPECT_NE(out.find("error: line 2: dev-scene: no developer scene 'Nowhere'"),
              std::string::npos);
    EXPECT_NE(out.find("ok: dev-scene VFXTesting loaded"), std::string::npos);
    // The one click on Next leaves the dropdown at value 1, which the final state command prints.
    EXPECT_NE(out.find("VFXTesting/UiMockup/Abilities: dropdown value=1 option=\"ab-inferno\""),
              std::string::npos)
        << out;
    EXPECT_TRUE(logs.Contains("AWAITING --Groups[Offense]------------------------Start "));
    EXPECT_FALSE(logs.Contains("Error: No source and target selected"));
}

TEST_F(DeveloperScenesTest, TheTestScriptsAndTheDebugMenuAnswerTheirControls) {
    Boot(true);
    const std::string out = testing::RunFrontEndScript(frontEnd, R"(dev-scene ServiceTestScripts
click ServiceTestScripts:ServiceTestScripts/AddMissionCard
key escape
wait 1s
dev-scene BattleDebugMenu
click BattleDebugMenu:BattleDebugMenu/DebugPanel/DebugMenu/Page0/OpenCloseMatchDebugMenu
click BattleDebugMenu:BattleDebugMenu/DebugPanel/DebugMenu/Page0/OpenCloseFrameRateGraph
wait 2
state
)");
    // Results of failed commands start with 'error:', so its absence from the whole output shows
    // that each scripted line was carried out.
    EXPECT_EQ(out.find("error:"), std::string::npos) << out;
    EXPECT_NE(
        out.find("ServiceTestScripts/Missions/MissionCard/Title: label text=\"Test Mission\""),
        std::string::npos)
        << out;
    EXPECT_NE(out.find("BattleDebugMenu/FrameRateGraph/Label: label text=\"fps 60\""),
              std::string::npos);
    EXPECT_NE(out.find("BattleDebugMenu/MatchDebug/Message"), std::string::npos)
        << "the overlay shows";
}

TEST_F(DeveloperScenesTest, ThePrototypesRunOnTheirSampleData) {
    Boot(true);
    const std::string out = testing::RunFrontEndScript(frontEnd, R"(dev-scene GradientPrototypes
key space
key k
dev-scene SkinPrototype
wait 10
click SkinPrototype:SkinPrototype/Randomize
)");
    EXPECT_EQ(out.find("error:"), std::string::npos) << out;
    EXPECT_TRUE(logs.Contains("Body02_spotted")) << "the body wears its current skins";
    EXPECT_FALSE(logs.Contains("MonsterBodyRandomizer:"));
}

TEST_F(DeveloperScenesTest, KeyCommands) {
    // Not a development run: the key command works without one, unlike dev-scene.
    Boot(false);
    struct Case {
        const char* line;
        bool ok;
        const char* output;
        bool heldAfter;
    };
    // The cases share one keyboard and run in order: 'key A down' leaves A held, with the name
    // echoed in lower case, and 'key a up' must follow to release it, or the malformed lines after
    // it would find A still down.
    for (const Case& c : {
             Case{"key space", true, "ok: key space", false},
             Case{"key A down", true, "ok: key a down", true},
             Case{"key a up", true, "ok: key a up", false},
             Case{"key f13", false, "error: line 1: key: unknown key 'f13'", false},
             Case{"key", false, "error: line 1: key: expected <name> [down|up]", false},
             Case{"key a sideways", false, "error: line 1: key: expected <name> [down|up]", false},
         }) {
        SCOPED_TRACE(c.line);
        const auto before = engine().time().frameCount;
        const auto result = frontEnd.ExecuteLine(c.line, 1);
        EXPECT_EQ(result.ok, c.ok);
        EXPECT_EQ(result.output, c.output);
        // A is checked after each case, so a refused line such as 'key a sideways' is also shown
        // not to press it.
        EXPECT_EQ(engine().keyboard().GetKey(engine::KeyCode::A), c.heldAfter);
        if (std::string(c.line) == "key space")
            EXPECT_EQ(engine().time().frameCount - before, 2)
                << "down in one frame, up in the next";
    }
}

}  // namespace
}  // namespace gorvane
