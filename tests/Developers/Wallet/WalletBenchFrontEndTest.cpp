// The wallet bench through the front end: the stand-in run places it, and its buttons create a
// charge and estimate the route that would pay it.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Kavrin/Scripts/KavrinManager.h"
#include "Platform/Device/Device.h"
#include "app/FrontEnd.h"
#include "app/WalletStandInRun.h"
#include "tests/Support/FrontEndScripts.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane {
namespace {

class WalletBenchFrontEndTest : public testing::WorldTest {
protected:
    // A fixed device id keeps the run independent of the machine; it is set before Boot.
    WalletBenchFrontEndTest() { device::OverrideDeviceUniqueIdentifier("wallet-bench-device"); }
    ~WalletBenchFrontEndTest() override {
        // These events are static and outlive the fixture, so handlers left behind would still be
        // called in later tests, on objects that are gone.
        kavrin::KavrinManager::onUserLoaded().RemoveAll();
        kavrin::KavrinManager::onUserWalletsLoaded().RemoveAll();
        kavrin::KavrinManager::onUserBalancesLoaded().RemoveAll();
        kavrin::KavrinManager::onUserNftsLoaded().RemoveAll();
        kavrin::KavrinManager::onUserLogout().RemoveAll();
        kavrin::KavrinManager::SetLogoutSubscriber({});
    }
    // The stand-in answers on its own threads: frames with a little real time between them.
    bool RunRealUntil(const std::function<bool()>& condition) {
        // The limit is ten seconds of real time, not game time, on a clock that does not jump when
        // the system time is changed.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The condition is tested before the first frame, so one that already holds returns
        // without a step.
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            Step();
        }
        return true;
    }
    std::string RunScript(const std::string& text) {
        return testing::RunFrontEndScript(frontEnd, text);
    }

    app::FrontEnd frontEnd{world()};
    app::WalletStandInRun standIn;
};

TEST_F(WalletBenchFrontEndTest, TheBenchCreatesAChargeAndEstimatesItsRoute) {
    frontEnd.Boot();
    standIn.Start();
    std::string out = RunScript("wait-screen Authentication\nstate\n");
    ASSERT_EQ(frontEnd.failures(), 0) << out;
    EXPECT_TRUE(out.find("WalletTestBench/CreateChargeButton: button text=\"CreateCharge\"") !=
                std::string::npos)
        << out;
    // The instance may still be null in the first frames, so it is tested before User is read.
    ASSERT_TRUE(RunRealUntil([] {
        auto client = kavrin::KavrinManager::Instance();
        return client && client->User;
    }));

    out = RunScript("click WalletTestBench/CreateChargeButton\n");
    ASSERT_EQ(frontEnd.failures(), 0) << out;
    // The click returns before the service has answered. The log line shows that the charge
    // exists, which the route button needs: without a charge it does nothing.
    ASSERT_TRUE(RunRealUntil([this] { return logs.Contains("Charge Created: "); })) << logs.Text();
    out = RunScript("click WalletTestBench/GetRouteEstimationButton\n");
    ASSERT_EQ(frontEnd.failures(), 0) << out;
    ASSERT_TRUE(RunRealUntil([this] { return logs.Contains("Route Estimation: "); }))
        << logs.Text();
    // The 2 MATIC are the amount of the charge just created, so the line ties the estimate to that
    // charge.
    EXPECT_TRUE(logs.Contains("- Swap 1.998 USDC to 2 MATIC in POLYGON")) << logs.Text();
}

}  // namespace
}  // namespace gorvane
