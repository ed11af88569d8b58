// The wallet window through the front end: the client runs against the wallet stand-in, the
// player reaches home, opens the settings popup and the wallet window, and reads the stand-in's
// balances and NFTs on its tabs.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Kavrin/Scripts/KavrinManager.h"
#include "Platform/Device/Device.h"
#include "Platform/Services/ServiceLocator.h"
#include "app/FrontEnd.h"
#include "app/ScreenDataFiles.h"
#include "app/WalletStandInRun.h"
#include "core/UI/IUIService.h"
#include "tests/Support/FrontEndScripts.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane {
namespace {

class WalletWindowJobTest : public testing::WorldTest {
protected:
    // The id is set before Boot runs, and the sign-in script is given the same string. Change both
    // together.
    WalletWindowJobTest() { device::OverrideDeviceUniqueIdentifier("wallet-window-device"); }
    ~WalletWindowJobTest() override {
        kavrin::KavrinManager::onUserLoaded().RemoveAll();
        kavrin::KavrinManager::onUserWalletsLoaded().RemoveAll();
        kavrin::KavrinManager::onUserBalancesLoaded().RemoveAll();
        kavrin::KavrinManager::onUserNftsLoaded().RemoveAll();
        kavrin::KavrinManager::onUserLogout().RemoveAll();
        kavrin::KavrinManager::SetLogoutSubscriber({});
    }

    std::string RunScript(const std::string& text) {
        return testing::RunFrontEndScript(frontEnd, text);
    }
    // The stand-in answers on its own threads: frames with a little real time between them.
    bool WaitForWalletData() {
        // The limit is ten seconds of real time, not of frames, because the answers come from
        // other threads. The data is checked before the clock, so data that is already there
        // returns true without a sleep or a step.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            auto client = kavrin::KavrinManager::Instance();
            if (client && client->User && !client->Balances.empty() && !client->Nfts.empty())
                return true;
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            Step();
        }
    }
    static bool Has(const std::string& text, const std::string& part) {
        return text.find(part) != std::string::npos;
    }

    app::FrontEnd frontEnd{world()};
    app::WalletStandInRun standIn;
};

TEST_F(WalletWindowJobTest, TheWalletWindowShowsTheStandInsBalancesAndNfts) {
    frontEnd.Boot();
    standIn.Start();
    std::string out =
        RunScript(testing::MainJobScriptForNewGuest("WalletWatcher", "wallet-window-device"));
    ASSERT_EQ(frontEnd.failures(), 0) << out;
    ASSERT_TRUE(WaitForWalletData());

    // The task is not awaited here; the wait-screen command in the next script does the waiting.
    services::GetService<IUIService>()
        ->OpenScreenAsync(ScreenSpec{app::LoadScreenData("Settings"), true, false}, false,
                          LoadingType::Default, true)
        .Forget();
    out = RunScript("wait-screen Settings\nstate\n");
    ASSERT_EQ(frontEnd.failures(), 0) << out;
    // Closed at start: only its open button shows.
    EXPECT_TRUE(Has(out, "WalletWindow/OpenWalletButton")) << out;
    EXPECT_FALSE(Has(out, "Stand-in Player")) << out;

    out = RunScript("click Settings:SettingsScreen/Panel/WalletWindow/OpenWalletButton\nstate\n");
    ASSERT_EQ(frontEnd.failures(), 0) << out;
    EXPECT_TRUE(Has(out, "Stand-in Player")) << out;
    EXPECT_TRUE(Has(out, "$1234.56")) << out;
    EXPECT_TRUE(Has(out, "0x5a11e7")) << out;

    out = RunScript("click Settings:SettingsScreen/Panel/WalletWindow/Window/Tabs/Tokens\nstate\n");
    EXPECT_TRUE(Has(out, "250 GVT")) << out;
    EXPECT_TRUE(Has(out, "234.56 USDC")) << out;
    out = RunScript("click Settings:SettingsScreen/Panel/WalletWindow/Window/Tabs/Nfts\nstate\n");
    ASSERT_EQ(frontEnd.failures(), 0) << out;
    EXPECT_TRUE(Has(out, "Chickn #1")) << out;
    // The token amount seen on the Tokens tab must be gone here, which shows that changing tabs
    // replaces the content instead of adding to it.
    EXPECT_FALSE(Has(out, "250 GVT")) << out;
}

}  // namespace
}  // namespace gorvane
