// The store through the front end, as the sample player: home's Store button opens it over the
// checkout popup's screen, a category filter narrows the grid, an item bought with credits shows
// in the wallet header and in the inventory, a double click on the buy button buys once, and a
// bundle the player cannot pay for is refused with the server's message.
#include <gtest/gtest.h>

#include <string>

#include "Platform/Device/Device.h"
#include "app/FrontEnd.h"
#include "tests/Support/FrontEndScripts.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane {
namespace {

const std::string kOpenStore =
    std::string(testing::kSamplePlayerSignInScript) + testing::kOpenStoreScript + "state\n";

class StoreFrontEndTest : public testing::WorldTest {
protected:
    static bool Has(const std::string& text, const std::string& part) {
        return text.find(part) != std::string::npos;
    }
    app::FrontEnd frontEnd{world()};
};

TEST_F(StoreFrontEndTest, TheSamplePlayerFiltersTheStoreAndBuysAnItemOnce) {
    device::OverrideDeviceUniqueIdentifier("store-front-end-device");
    frontEnd.Boot();
    const std::string opened = testing::RunFrontEndScript(frontEnd, kOpenStore);
    EXPECT_EQ(frontEnd.failures(), 0) << opened;
    const std::string store = testing::LastState(opened);
    for (const char* line : {
             "MarketplaceScreen/Wallet/Credits: label text=\"500\"",
             "MarketplaceScreen/Wallet/GVT: label text=\"0\"",
             "MarketplaceScreen/FeaturedBundle/BundleCard/Title: label text=\"Starter Bundle\"",
             "MarketplaceScreen/FeaturedBundle/BundleCard/Price: label text=\"800\"",
             "MarketplaceScreen/FeaturedBundle/BundleCard/SaleTag: label text=\"20% OFF\"",
             "MarketplaceScreen/Items/Grid/Content/cluckCharge/Price: label text=\"120\"",
             "MarketplaceScreen/Items/Grid/Content/nameTag/Name: label text=\"Name Tag\"",
             "MarketplaceScreen/Items/Grid/Content/f2pSlot/Name: label text=\"Monster Slot\"",
             "MarketplaceScreen/Items/Grid/Content/woodenCrate/Price: label text=\"150\"",
             "active: StorePopUp",
             "history: Marketplace (additive), StorePopUp (additive)",
         })
        EXPECT_TRUE(Has(store, line)) << line << "\n" << store;
    // The discounted bundle is only on its card; the event bundle only in the event area, which
    // shows in place of the grid on the Events tab.
    EXPECT_FALSE(Has(store, "Grid/Content/item-starter-bundle")) << store;
    EXPECT_FALSE(Has(store, "Grid/Content/dragonFragment")) << store;
    EXPECT_FALSE(Has(store, "MarketplaceScreen/Events")) << store;
    EXPECT_FALSE(Has(store, "StorePopUpScreen/Panel")) << store;

    const std::string events =
        testing::RunFrontEndScript(frontEnd, R"(toggle MarketplaceScreen/Filters/Tabs/Events on
state
toggle MarketplaceScreen/Filters/Tabs/AllItems on
toggle MarketplaceScreen/Filters/Tabs/Featured off
toggle MarketplaceScreen/Filters/Tabs/Tokens off
toggle MarketplaceScreen/Filters/Tabs/Bundles off
state
)");
    EXPECT_EQ(frontEnd.failures(), 0) << events;
    const std::string eventArea = events.substr(events.find("> state"), events.rfind("> state"));
    EXPECT_TRUE(
        Has(eventArea, "MarketplaceScreen/Events/Cards/dragonFragment/Price: label text=\"250\""))
        << eventArea;
    EXPECT_FALSE(Has(eventArea, "MarketplaceScreen/Items/Grid")) << eventArea;
    const std::string filtered = testing::LastState(events);
    EXPECT_TRUE(Has(filtered, "Grid/Content/cluckCharge/Name")) << filtered;
    EXPECT_TRUE(Has(filtered, "Grid/Content/xpSnack/Name")) << filtered;
    for (const char* hidden : {"Grid/Content/chowForNow", "Grid/Content/nameTag",
                               "Grid/Content/woodenCrate", "MarketplaceScreen/Events"})
        EXPECT_FALSE(Has(filtered, hidden)) << hidden << "\n" << filtered;

    // Check out one Cluck Charge for 120 credits; the second click of a double click finds the
    // buy button off.
    const std::string bought = testing::RunFrontEndScript(
        frontEnd, R"(click MarketplaceScreen/Items/Grid/Content/cluckCharge
wait 10
state
click StorePopUpScreen/Panel/BuyButton
click StorePopUpScreen/Panel/BuyButton
wait 30
state
)");
    EXPECT_EQ(frontEnd.failures(), 1) << bought;
    EXPECT_TRUE(Has(bought, "click 'StorePopUpScreen/Panel/BuyButton': not interactable"))
        << bought;
    const std::string checkout = bought.substr(bought.find("> state"), bought.rfind("> state"));
    for (const char* line : {
             "StorePopUpScreen/Panel/Rows/Viewport/Content/Row0/Amount: label text=\"1\"",
             "StorePopUpScreen/Panel/Rows/Viewport/Content/Row0/Name: label text=\"Cluck Charge\"",
             "StorePopUpScreen/Panel/Price: label text=\"120\"",
             "StorePopUpScreen/Panel/BuyButton: button text=\"Buy\" interactable=true",
         })
        EXPECT_TRUE(Has(checkout, line)) << line << "\n" << checkout;
    EXPECT_FALSE(Has(checkout, "Content/Row1")) << checkout;
    const std::string after = testing::LastState(bought);
    EXPECT_TRUE(Has(after, "MarketplaceScreen/Wallet/Credits: label text=\"380\"")) << after;
    EXPECT_TRUE(Has(after, "You have successfully purchased the Cluck Charge")) << after;
    EXPECT_FALSE(Has(after, "StorePopUpScreen/Panel")) << after;

    // The featured bundle checks out as a bundle at its discounted price, which the player
    // cannot pay: the server's refusal shows in the error popover and nothing is spent.
    const std::string refused = testing::RunFrontEndScript(
        frontEnd, R"(click MarketplaceScreen/FeaturedBundle/BundleCard/BuyButton
wait 10
state
click StorePopUpScreen/Panel/BuyButton
wait 30
state
click ErrorPopover/Panel/CloseButton
wait 30
)");
    EXPECT_EQ(frontEnd.failures(), 1) << refused;
    const std::string bundle = refused.substr(refused.find("> state"), refused.rfind("> state"));
    for (const char* line : {
             "Content/Row0/Name: label text=\"Health Potion\"",
             "Content/Row0/Amount: label text=\"3\"",
             "Content/Row2/Name: label text=\"Chow For Now\"",
             "StorePopUpScreen/Panel/Price: label text=\"800\"",
         })
        EXPECT_TRUE(Has(bundle, line)) << line << "\n" << bundle;
    const std::string refusal = testing::LastState(refused);
    EXPECT_TRUE(Has(refusal, "Not enough credits.")) << refusal;
    EXPECT_TRUE(Has(refusal, "MarketplaceScreen/Wallet/Credits: label text=\"380\"")) << refusal;
    EXPECT_FALSE(Has(refusal, "StorePopUpScreen/Panel")) << refusal;

    // Home, then the inventory, which holds the one Cluck Charge bought.
    const std::string inventory =
        testing::RunFrontEndScript(frontEnd, R"(click MarketplaceScreen/TopBar/HomeButton
wait-screen HomeScene
wait-overlay gone
state
click HomeScreen/Buttons/InventoryButton
wait-screen MyInventory
wait-overlay gone
wait 10
click IntroDialogueScreen/Panel/SkipButton
wait-screen MonsterCarousel
state
)");
    EXPECT_EQ(frontEnd.failures(), 1) << inventory;
    const std::string home =
        inventory.substr(inventory.find("> state"), inventory.rfind("> state"));
    EXPECT_FALSE(Has(home, "StorePopUp")) << "the checkout closes with the store\n" << home;
    EXPECT_TRUE(
        Has(testing::LastState(inventory), "InventoryScreen/Grid/cluckCharge: button text=\"1\""))
        << testing::LastState(inventory);
}

}  // namespace
}  // namespace gorvane
