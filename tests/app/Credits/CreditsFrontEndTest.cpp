// The credits screen through the front end, as the sample player: opened from home through the
// store's wallet header, it lists the five packs of the local store; a pack is bought and
// validated by the game server, the screen closes and the wallet holds the credits.
// A declined payment and one that waits until it is completed walk the other outcomes.
#include <gtest/gtest.h>

#include <string>

#include "Backend/Services/IUserDatabaseService.h"
#include "Platform/Device/Device.h"
#include "Platform/Services/ServiceLocator.h"
#include "UI/Credits/IAPCreditsScreen.h"
#include "app/FrontEnd.h"
#include "core/UI/IUIService.h"
#include "tests/Support/FrontEndScripts.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane {
namespace {

constexpr const char* kPack = "Credits:IAPCreditsScreen/Cards/com.brinewick.gorvane.900credits";

class CreditsFrontEndTest : public testing::WorldTest {
protected:
    std::string Script(const std::string& text) {
        return testing::RunFrontEndScript(frontEnd, text);
    }
    static bool Has(const std::string& text, const std::string& part) {
        return text.find(part) != std::string::npos;
    }

    // Home, the store (its intro dialogue skipped on the first visit), then the credits button of
    // its wallet header: the credits screen over the store, no overlay.
    void OpenStore() {
        const std::string opened = Script(testing::kOpenStoreScript);
        ASSERT_EQ(frontEnd.failures(), 0) << opened;
    }
    void OpenCredits() {
        auto ui = services::GetService<IUIService>();
        ASSERT_TRUE(ui);
        const std::string opened =
            Script("click MarketplaceScreen/Wallet/CreditsButton\nwait-screen Credits\nstate\n");
        EXPECT_EQ(frontEnd.failures(), 0) << opened;
        EXPECT_TRUE(Has(testing::LastState(opened), "StorePopUp (additive), Credits (additive)"))
            << opened;
        EXPECT_TRUE(Has(testing::LastState(opened), "overlay: none")) << opened;
        // Its cards come once the store's products are read.
        EXPECT_TRUE(RunUntil([ui] {
            auto screen = std::dynamic_pointer_cast<IAPCreditsScreen>(ui->ActiveScreen());
            return screen && screen->Cards().size() == 5;
        }));
        Script("wait 5\n");
    }

    std::int64_t Credits() {
        auto wallet = services::GetService<IUserDatabaseService>()->FetchWallet();
        return wallet ? wallet->Credits : -1;
    }

    app::FrontEnd frontEnd{world()};
};

TEST_F(CreditsFrontEndTest, TheSamplePlayerBuysCreditPacksWithTheLocalStore) {
    device::OverrideDeviceUniqueIdentifier("credits-front-end-device");
    frontEnd.Boot();
    const std::string signedIn = Script(testing::kSamplePlayerSignInScript);
    ASSERT_EQ(frontEnd.failures(), 0) << signedIn;
    const std::int64_t before = Credits();
    ASSERT_GE(before, 0);

    OpenStore();
    OpenCredits();
    const std::string listed = testing::LastState(Script("state\n"));
    for (const char* line : {
             "IAPCreditsScreen/Cards/com.brinewick.gorvane.200credits/Title: label text=\"200 "
             "Credits\"",
             "IAPCreditsScreen/Cards/com.brinewick.gorvane.200credits/Price: label text=\"$1.99\"",
             "IAPCreditsScreen/Cards/com.brinewick.gorvane.900credits/DiscountFlag/Discount: "
             "label text=\"10% Extra\"",
             "IAPCreditsScreen/Cards/com.brinewick.gorvane.11250credits/Price: label "
             "text=\"$79.99\"",
             "IAPCreditsScreen/BuyButton: button text=\"Buy\" interactable=false",
             "active: Credits",
         })
        EXPECT_TRUE(Has(listed, line)) << line << "\n" << listed;
    // A pack's amount is its title: the cards carry no amount line (it would stay empty).
    EXPECT_FALSE(Has(listed, "credits/Amount:")) << listed;

    // Declined: nothing changes, the screen stays with its buy button off until a card is tapped.
    const std::string declined = Script(std::string("store mode decline\nclick ") + kPack +
                                        "\nclick Credits:IAPCreditsScreen/BuyButton\nwait 30\n"
                                        "state\n");
    EXPECT_EQ(frontEnd.failures(), 0) << declined;
    EXPECT_TRUE(Has(testing::LastState(declined), "active: Credits")) << declined;
    EXPECT_TRUE(
        Has(testing::LastState(declined), "BuyButton: button text=\"Buy\" interactable=false"));
    EXPECT_TRUE(
        Has(testing::LastState(declined), "900credits/Highlight/Label: label text=\"Selected\""));
    EXPECT_EQ(Credits(), before);

    // Held: the payment waits; once it completes the server validates it and the screen closes.
    const std::string held = Script(std::string("store mode hold\nclick ") + kPack +
                                    "\nclick Credits:IAPCreditsScreen/BuyButton\nwait 30\nstore\n"
                                    "store complete-held\nwait 60\nstore\nstate\n");
    EXPECT_EQ(frontEnd.failures(), 0) << held;
    EXPECT_TRUE(Has(held, "held=[com.brinewick.gorvane.900credits]")) << held;
    EXPECT_TRUE(Has(held, "mode=hold held=[] pending=[] confirmed=1")) << held;
    EXPECT_FALSE(Has(testing::LastState(held), "active: Credits")) << held;
    EXPECT_EQ(Credits(), before + 900);

    // Completed at once, again from the screen.
    OpenCredits();
    const std::string bought = Script(
        "store mode complete\nclick "
        "Credits:IAPCreditsScreen/Cards/com.brinewick.gorvane.200credits\nclick "
        "Credits:IAPCreditsScreen/BuyButton\nwait 60\nstore\nstate\n");
    EXPECT_EQ(frontEnd.failures(), 0) << bought;
    EXPECT_TRUE(Has(bought, "confirmed=2")) << bought;
    EXPECT_FALSE(Has(testing::LastState(bought), "IAPCreditsScreen")) << bought;
    EXPECT_EQ(Credits(), before + 1100);

    // The server cannot be reached when the payment completes: the purchase stays with the store,
    // unconfirmed, and the screen stays; delivered again once the server is back, it is
    // validated, the screen closes and the credits arrive.
    OpenCredits();
    const std::string unreachable = Script(
        "click Credits:IAPCreditsScreen/Cards/com.brinewick.gorvane.200credits\n"
        "fault unreachable on\nclick Credits:IAPCreditsScreen/BuyButton\nwait 60\nstore\n"
        "fault unreachable off\nstore redeliver\nwait 60\nstore\nstate\n");
    EXPECT_EQ(frontEnd.failures(), 0) << unreachable;
    EXPECT_TRUE(Has(unreachable, "pending=[com.brinewick.gorvane.200credits] confirmed=2"))
        << unreachable;
    EXPECT_TRUE(Has(unreachable, "pending=[] confirmed=3")) << unreachable;
    EXPECT_FALSE(Has(testing::LastState(unreachable), "IAPCreditsScreen")) << unreachable;
    EXPECT_EQ(Credits(), before + 1300);
}

}  // namespace
}  // namespace gorvane
