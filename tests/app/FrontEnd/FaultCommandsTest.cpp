// The front end's fault commands act on the default embedded server and the device.
#include <gtest/gtest.h>

#include "Platform/Device/Device.h"
#include "Platform/GameServer/Embedded/EmbeddedServer.h"
#include "Server/Battle/BattleServer.h"
#include "Server/DefaultEmbeddedServer.h"
#include "app/FrontEnd.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane {
namespace {

class FaultCommandsTest : public testing::WorldTest {
protected:
    app::FrontEnd frontEnd{world()};
    FaultCommandsTest() { frontEnd.Boot(); }
    // The default embedded server is shared by the tests of one process, so faults left on would
    // leak into the next test; the destructor runs even when a failed assertion ends the test
    // early.
    ~FaultCommandsTest() override { frontEnd.ExecuteLine("fault clear"); }
};

TEST_F(FaultCommandsTest, EachFaultSwitchesItsModeAndClearSwitchesThemAllOff) {
    auto server = DefaultEmbeddedServer();
    ASSERT_TRUE(server);
    for (const char* line : {"fault unreachable on", "fault hang-connect on", "fault delay 5",
                             "fault pings off", "fault internet off", "fault clock-advance 7200"})
        EXPECT_TRUE(frontEnd.ExecuteLine(line).ok) << line;
    EXPECT_TRUE(server->Faults().Unreachable);
    EXPECT_TRUE(server->Faults().HangSocketConnect);
    EXPECT_EQ(server->Faults().AnswerDelayFrames, 5);
    EXPECT_FALSE(DefaultBattleServer()->PingsEnabled());
    EXPECT_FALSE(device::IsInternetReachable());
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    // 7200 seconds are 7200000 ms. The server is asked after now was taken, so the difference
    // should be at least that, and one second of slack is allowed.
    EXPECT_GE(server->NowMilliseconds() - now, 7200 * 1000 - 1000);
    EXPECT_EQ(frontEnd.ExecuteLine("fault").output,
              "ok: unreachable=on hang-connect=on delay=5 pings=off internet=off "
              "clock-offset=7200s");

    EXPECT_TRUE(frontEnd.ExecuteLine("fault clear").ok);
    EXPECT_FALSE(server->Faults().Unreachable);
    EXPECT_EQ(server->Faults().AnswerDelayFrames, 0);
    EXPECT_TRUE(DefaultBattleServer()->PingsEnabled());
    EXPECT_TRUE(device::IsInternetReachable());
    // now is still the reading from before the clear, so the minute of slack covers the time the
    // test has taken since, while a remaining two-hour offset would fail.
    EXPECT_LT(std::abs(server->NowMilliseconds() - now), 60 * 1000);
}

TEST_F(FaultCommandsTest, AMalformedFaultIsAnErrorLineAndChangesNothing) {
    for (const char* line :
         {"fault unreachable maybe", "fault delay -1", "fault delay 2x", "fault clock-advance soon",
          "fault clock-advance -5", "fault drop-socket", "fault opponent-disconnect",
          "fault meteor", "fault pings"}) {
        const auto result = frontEnd.ExecuteLine(line, 4);
        EXPECT_FALSE(result.ok) << line;
        // With position 0, rfind can match only at the start, so this is a prefix check.
        EXPECT_EQ(result.output.rfind("error: line 4: fault: ", 0), 0u) << result.output;
    }
    // The values are still the defaults, so a line such as 'fault delay 2x' did not get as far as
    // setting a delay of 2.
    EXPECT_EQ(frontEnd.ExecuteLine("fault").output,
              "ok: unreachable=off hang-connect=off delay=0 pings=on internet=on clock-offset=0s");
}

}  // namespace
}  // namespace gorvane
