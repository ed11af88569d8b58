// The prize wheel through the front end, as a new guest: home's Prize Wheel button opens it, the
// wheel shows the sample prizes and the day's free ticket, a spin turns the wheel and the prize
// it stops on is the one the server granted; with no ticket left the spin button opens the
// ticket window, whose offers a guest without credits cannot buy.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "Backend/Services/IAuthenticationService.h"
#include "Platform/GameServer/Embedded/EmbeddedServer.h"
#include "Platform/Services/ServiceLocator.h"
#include "Server/DefaultEmbeddedServer.h"
#include "Server/PlayerStore.h"
#include "app/FrontEnd.h"
#include "tests/Support/FrontEndScripts.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane {
namespace {

// Starts from home with a guest who has not met the wheel before. The intro dialogue lies over the
// wheel and would take the clicks meant for it, so it is skipped before anything else is pressed.
// The closing state command prints what the test then reads back.
const char* kOpenWheel = R"(click HomeScreen/Buttons/CasinoButton
wait-screen Roulette
wait-overlay gone
wait 10
click IntroDialogueScreen/Panel/SkipButton
wait-screen Roulette
wait 10
state
)";

class PrizeWheelFrontEndTest : public testing::WorldTest {
protected:
    std::string Script(const std::string& text) {
        return testing::RunFrontEndScript(frontEnd, text);
    }
    static bool Has(const std::string& text, const std::string& part) {
        return text.find(part) != std::string::npos;
    }
    // Gives an empty string when there is no authentication service or no signed-in account. The
    // caller asserts that it is not empty before handing it to Wallet.
    static std::string UserId() {
        auto auth = services::GetService<IAuthenticationService>();
        auto account = auth ? auth->FetchApiAccount() : nullptr;
        return account ? account->User.Id : std::string();
    }
    // Reads the wallet from the embedded server's own account, not from what the screen shows, so
    // a label and the real balance can be checked against each other. Every call parses the wallet
    // afresh, which makes two calls two independent snapshots. The user id must belong to an
    // existing account, because the result of FindAccount is dereferenced at once.
    static nlohmann::json Wallet(const std::string& userId) {
        return nlohmann::json::parse(DefaultEmbeddedServer()->FindAccount(userId)->Wallet);
    }

    app::FrontEnd frontEnd{world()};
};

TEST_F(PrizeWheelFrontEndTest, ANewGuestSpinsWithTheDailyTicketAndReceivesThePrize) {
    frontEnd.Boot();
    std::string out =
        Script(testing::MainJobScriptForNewGuest("WheelGuest", "prize-wheel-front-end-device"));
    // A failed step stops the test here, since all later steps assume the guest is on home. The
    // script output is attached to show which step it was.
    ASSERT_EQ(frontEnd.failures(), 0) << out;
    out = Script(kOpenWheel);
    ASSERT_EQ(frontEnd.failures(), 0) << out;
    std::string state = testing::LastState(out);
    // These are substring matches against the printed state. The TimeLeft entry ends before its
    // value because the countdown changes from run to run. With four pieces on the wheel, a sector
    // fills a quarter of the circle, hence 0.25.
    for (const char* line : {
             "RouletteScreen/Wheel/Spinner/Pieces/Piece0/Description: label text=\"50 Credits\"",
             "RouletteScreen/Wheel/Spinner/Pieces/Piece1/Description: label text=\"Health Potion\"",
             "RouletteScreen/Wheel/Spinner/Pieces/Piece2/Description: label text=\"Wooden Crate\"",
             "RouletteScreen/Wheel/Spinner/Pieces/Piece3/Description: label text=\"200 Credits\"",
             "RouletteScreen/Wheel/Background/Sector3: image fill=0.25",
             "RouletteScreen/SpinButton: button text=\"Spin\" interactable=true",
             "RouletteScreen/AvailableSpins: label text=\"1 spins available\"",
             "RouletteScreen/Timer/TimeLeft: label text=",
             "active: Roulette",
         })
        EXPECT_TRUE(Has(state, line)) << line << "\n" << state;
    EXPECT_FALSE(Has(state, "RouletteScreen/BuyWindow")) << state;

    const std::string userId = UserId();
    ASSERT_FALSE(userId.empty());
    // This snapshot has to be taken before the spin, as the prize is later judged by the
    // difference from it.
    const nlohmann::json before = Wallet(userId);
    EXPECT_EQ(before["casinoTicket"], 1);
    // A wallet without a credits entry counts as 0, so the sums below also work for a guest who
    // has never held any.
    const int credits = before.value("credits", 0);

    // Two states are printed: one shortly after the click, while the wheel turns, and one 6
    // seconds later, when it has stopped.
    out = Script("click RouletteScreen/SpinButton\nwait 30\nstate\nwait 6s\nstate\n");
    ASSERT_EQ(frontEnd.failures(), 0) << out;
    const std::string spinning = out.substr(out.find("> state"), out.rfind("> state"));
    EXPECT_TRUE(Has(spinning, "RouletteScreen/GoodLuck/Label: label text=\"Good luck!\""))
        << spinning;
    EXPECT_TRUE(Has(spinning, "RouletteScreen/SpinButton: button text=\"Spin\" interactable=false"))
        << spinning;
    EXPECT_TRUE(Has(spinning, "RouletteScreen/AvailableSpins: label text=\"0 spins available\""))
        << spinning;
    state = testing::LastState(out);
    // With the ticket spent, the same button takes the text "Buy Spins" and can be clicked again.
    // The later click on SpinButton relies on this to reach the ticket window.
    EXPECT_TRUE(
        Has(state, "RouletteScreen/SpinButton: button text=\"Buy Spins\" interactable=true"))
        << state;
    EXPECT_FALSE(Has(state, "GoodLuck")) << state;

    // The prize shown is the one the server granted.
    const auto at = state.find("RouletteScreen/Reward/Prize: label text=\"");
    ASSERT_NE(at, std::string::npos) << state;
    // Steps past the label's prefix so that the prize is the text up to the closing quote:
    // text="50 Credits" yields 50 Credits.
    const auto start = at + std::string("RouletteScreen/Reward/Prize: label text=\"").size();
    const std::string prize = state.substr(start, state.find('"', start) - start);
    const nlohmann::json after = Wallet(userId);
    EXPECT_EQ(after["casinoTicket"], 0);
    auto& server = *DefaultEmbeddedServer();
    // One check for each prize on the wheel, keyed by the text its piece shows, so the test holds
    // wherever the wheel stops. Only the check of the prize shown is run. With 0 credits before,
    // "200 Credits" must leave exactly 200; an item prize must leave exactly one owned. A prize
    // added to the wheel needs an entry here.
    const std::map<std::string, std::function<bool()>> granted{
        {"50 Credits", [&] { return after.value("credits", 0) == credits + 50; }},
        {"200 Credits", [&] { return after.value("credits", 0) == credits + 200; }},
        {"Health Potion",
         [&] { return playerstore::OwnedQuantity(server, userId, "item-potion") == 1; }},
        {"Wooden Crate",
         [&] { return playerstore::OwnedQuantity(server, userId, "woodenCrate") == 1; }},
    };
    // Must come before at(), which throws for an unknown key; this way an unexpected prize is
    // reported by name.
    ASSERT_TRUE(granted.count(prize)) << prize;
    EXPECT_TRUE(granted.at(prize)()) << prize << " " << after.dump();

    // No ticket left: the spin opens the ticket window; without enough credits nothing is sold.
    out = Script(
        "click RouletteScreen/SpinButton\nwait 30\nstate\n"
        "click RouletteScreen/BuyWindow/Cards/Offer2\n"
        "click RouletteScreen/BuyWindow/BuyButton\nwait 30\nstate\n"
        "click RouletteScreen/BuyWindow/CloseButton\nwait 5\nstate\n");
    ASSERT_EQ(frontEnd.failures(), 0) << out;
    // Runs from the first state to the end of the output, so a line may come from the window as it
    // opened or from after the clicks on Offer2 and Buy. A guest who has just won 200 Credits
    // could pay the 100 of Offer1, so the refusal is tried on Offer2.
    const std::string window = out.substr(out.find("> state"));
    for (const char* line : {
             "RouletteScreen/BuyWindow/Cards/Offer1/Title: label text=\"1 Spin\"",
             "RouletteScreen/BuyWindow/Cards/Offer2/Title: label text=\"5 Spins\"",
             "RouletteScreen/BuyWindow/Cards/Offer1/Amount: label text=\"1\"",
             "RouletteScreen/BuyWindow/Cards/Offer1/Price: label text=\"100\"",
             "RouletteScreen/BuyWindow/Cards/Offer2/Amount: label text=\"5\"",
             "RouletteScreen/BuyWindow/Cards/Offer2/DiscountFlag/Discount: label text=\"10%\"",
             "RouletteScreen/BuyWindow/BuyButton: button text=\"Buy\" interactable=false",
             "RouletteScreen/BuyWindow/Cards/Offer2/Highlight/Label: label text=\"Selected\"",
             "CornerPopover/Container: button text=\"Not enough credits!\"",
         })
        EXPECT_TRUE(Has(window, line)) << line << "\n" << window;
    EXPECT_FALSE(Has(testing::LastState(out), "RouletteScreen/BuyWindow"))
        << testing::LastState(out);
    // The count on the server is still 0, so the refused purchase added no tickets.
    EXPECT_EQ(Wallet(userId)["casinoTicket"], 0);

    out = Script(
        "click RouletteScreen/TopBar/HomeButton\nwait-screen HomeScene\nwait-overlay "
        "gone\nstate\n");
    ASSERT_EQ(frontEnd.failures(), 0) << out;
    // Looks for the scene's heading and not just the active scene, so a wheel left loaded behind
    // home would be noticed.
    EXPECT_FALSE(Has(testing::LastState(out), "== scene Roulette ==")) << testing::LastState(out);
}

}  // namespace
}  // namespace gorvane
