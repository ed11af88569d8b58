// The screens as a new player meets them through the front end: no screen of the home hub or
// the lobby leaves the player behind the loading overlay when the server is unreachable, a
// double tap acts once, a popover or dialogue takes the pointer from what is under it, names
// from the server show as written, refusals are told, and repeated names are reached by index.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Device/Device.h"
#include "tests/app/Inventory/InventoryScripts.h"
#include "tests/app/Monsters/MonsterJobSupport.h"

namespace gorvane {
namespace {

class ScreensFrontEndTest : public testing::MonsterJobTest {
protected:
    // A new guest on home, its trainer name chosen and the intro skipped.
    std::string NewGuestToHome(const std::string& name, const std::string& device) {
        frontEnd.Boot();
        std::string job = testing::MainJobScriptForNewGuest(name, device);
        job = job.substr(0, job.find("click HomeScreen/Buttons/BattleArenaButton"));
        const std::string trainer = "NameInput Wren\n";
        job.replace(job.find(trainer), trainer.size(), "NameInput " + name + "\n");
        return Run(job);
    }
    std::string State() { return Run("state\n"); }
    // What the state before the last one printed.
    static std::string PreviousState(const std::string& output) {
        return testing::LastState(output.substr(0, output.rfind("> state")));
    }
    // Closes the error popovers and skips the intro dialogues that come up, a few rounds.
    void Settle() {
        for (int round = 0; round < 8; ++round) {
            const std::string state = Run("wait 1s\nstate\n");
            if (Has(state, "ErrorPopover/Panel/CloseButton"))
                Run("click ErrorPopover/Panel/CloseButton\n");
            else if (Has(state, "IntroDialogueScreen/Panel/SkipButton"))
                Run("click IntroDialogueScreen/Panel/SkipButton\n");
            else
                return;
        }
    }
    int Failures() const { return frontEnd.failures(); }
};

// Every screen opened with the server unreachable ends with the overlay gone and its way back
// taking a click, which leads home once the server answers again.
TEST_F(ScreensFrontEndTest, EveryHubAndLobbyScreenEndsUsableWithTheServerUnreachable) {
    std::string out = NewGuestToHome("Stranded", "screens-unreachable-device");
    ASSERT_EQ(Failures(), 0) << out;
    struct Row {
        const char* opener;  // from home, or "BattleLobby:" + a lobby button
        const char* wayBack;
    };
    const std::vector<Row> rows{
        {"HomeScreen/Buttons/GenerateMonsterButton", "MonsterGeneratorScreen/TopBar/BackButton"},
        {"HomeScreen/Buttons/MyMonsterButton", "MyMonsterScreen/BackButton"},
        {"HomeScreen/Buttons/MonstersButton", "EditDnaScreen/TopBar/HomeButton"},
        {"HomeScreen/Buttons/MarketplaceButton", "MarketplaceScreen/TopBar/HomeButton"},
        {"HomeScreen/Buttons/InventoryButton", "InventoryScreen/HomeButton"},
        {"HomeScreen/Buttons/LeaderboardButton", "LeaderboardScreen/HomeButton"},
        {"HomeScreen/Buttons/ChatButton", "ChatScreen/HomeButton"},
        {"HomeScreen/Buttons/CasinoButton", "RouletteScreen/TopBar/HomeButton"},
        {"HomeScreen/TopBar/SettingsButton", "SettingsScreen/Panel/CloseButton"},
        {"HomeScreen/TopBar/NotificationButton", "NotificationScreen/CloseButton"},
        {"HomeScreen/TopBar/UserContainer", "ProfileScreen/CloseButton"},
        {"HomeScreen/TopBar/MissionsButton", "MissionScreen/Content/CloseButton"},
        {"HomeScreen/Buttons/BattleArenaButton", "BattleLobbyScreen/TopBar/HomeButton"},
        {"BattleLobbyScreen/TrainingMatchButton", "BattleLobbyScreen/TopBar/HomeButton"},
        {"BattleLobbyScreen/TeamCards/Slot1", "MyMonsterScreen/BackButton"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.opener);
        const std::string opener = row.opener;
        if (opener.starts_with("BattleLobbyScreen/")) {
            out =
                Run("click HomeScreen/Buttons/BattleArenaButton\nwait-screen BattleLobby\n"
                    "wait-overlay gone\nwait 1s\n");
            Settle();
        }
        const int before = Failures();
        out = Run("fault unreachable on\nclick " + opener + "\nwait 2s\n");
        Settle();
        out = Run("fault unreachable off\n");
        Settle();
        out = Run("wait-overlay gone 2s\nwait-shown " + std::string(row.wayBack) + " 2s\n");
        EXPECT_EQ(Failures(), before) << out << State();
        // Back home (the lobby's my-monsters screen goes back to the lobby first).
        out = Run("click " + std::string(row.wayBack) + "\nwait 3s\n");
        Settle();
        if (!Has(State(), "active: HomeScene")) {
            Run("click BattleLobbyScreen/TopBar/HomeButton\nwait 3s\n");
            Settle();
        }
        ASSERT_TRUE(Has(State(), "active: HomeScene")) << out << State();
    }
}

// With the server's answers late, a second tap while the first one's action runs does nothing:
// one popup, one item used, one monster generated.
TEST_F(ScreensFrontEndTest, ADoubleTapActsOnce) {
    std::string out = NewGuestToHome("Twice", "screens-double-tap-device");
    ASSERT_EQ(Failures(), 0) << out;

    struct Popup {
        const char* button;
        const char* entry;
        const char* close;
    };
    for (const Popup& popup :
         {Popup{"HomeScreen/TopBar/SettingsButton", "Settings (additive)",
                "SettingsScreen/Panel/CloseButton"},
          Popup{"HomeScreen/TopBar/UserContainer", "Profile (additive)",
                "ProfileScreen/CloseButton"},
          Popup{"HomeScreen/TopBar/NotificationButton", "Notifications (additive)",
                "NotificationScreen/CloseButton"}}) {
        SCOPED_TRACE(popup.button);
        out = Run(std::string("click ") + popup.button + "\nclick " + popup.button +
                  "\nwait 1s\nstate\n");
        const std::string state = testing::LastState(out);
        const std::size_t first = state.find(popup.entry);
        ASSERT_NE(first, std::string::npos) << out;
        EXPECT_EQ(state.find(popup.entry, first + 1), std::string::npos) << out;
        Run(std::string("click ") + popup.close + "\nwait 1s\n");
        ASSERT_TRUE(Has(State(), "active: HomeScene")) << State();
    }

    // Use: the second tap comes while the server's answer is on its way.
    out = Run(std::string(testing::kOpenInventoryFromHomeScript) +
              "click InventoryScreen/Grid/xpSnack\nwait 10\nfault delay 30\n"
              "click InventoryScreen/DetailPanel/ConfirmButton\n"
              "click InventoryScreen/DetailPanel/ConfirmButton\nwait 2s\nfault delay 0\nstate\n");
    EXPECT_TRUE(Has(out,
                    "click 'InventoryScreen/DetailPanel/ConfirmButton': not "
                    "interactable: its last click is still being handled"))
        << out;
    EXPECT_TRUE(Has(testing::LastState(out), "InventoryScreen/Grid/xpSnack: button text=\"1\""))
        << out;
    out =
        Run("click SimplePopover/Panel/OkButton\nwait 10\nstate\nclick InventoryScreen/HomeButton\n"
            "wait-screen HomeScene\nwait-overlay gone\n");
    EXPECT_FALSE(Has(out, "SimplePopover/Panel/OkButton: button")) << "one notice\n" << out;

    // Generate: one free slot spent, however many taps.
    DefaultEmbeddedServer()->SetWallet(UserId(), R"({"monsterSlot":2})");
    out =
        Run("click HomeScreen/Buttons/GenerateMonsterButton\nwait-screen MonsterGenerator\n"
            "wait-overlay gone\nwait 10\nclick IntroDialogueScreen/Panel/SkipButton\nwait 5\n"
            "click MonsterGeneratorScreen/RightArrow\nwait 2\nfault delay 30\n"
            "click MonsterGeneratorScreen/Info/GenerateButton\n"
            "click MonsterGeneratorScreen/Info/GenerateButton\nwait 2s\nfault delay 0\n");
    EXPECT_EQ(DefaultEmbeddedServer()->FindAccount(UserId())->Wallet, R"({"monsterSlot":1})")
        << out;

    // Spin: the day's one ticket turns the wheel once; the second tap opens no ticket window.
    out = Run(
        "click MonsterGeneratorScreen/TopBar/HomeButton\nwait-screen HomeScene\nwait-overlay gone\n"
        "click HomeScreen/Buttons/CasinoButton\nwait-screen Roulette\nwait-overlay gone\nwait 10\n"
        "click IntroDialogueScreen/Panel/SkipButton\nwait 10\nfault delay 30\n"
        "click RouletteScreen/SpinButton\nclick RouletteScreen/SpinButton\nwait 7s\n"
        "fault delay 0\nstate\n");
    EXPECT_TRUE(Has(out, "click 'RouletteScreen/SpinButton': not interactable")) << out;
    EXPECT_FALSE(Has(testing::LastState(out), "RouletteScreen/BuyWindow/")) << out;
    EXPECT_TRUE(Has(testing::LastState(out), "RouletteScreen/Reward/Prize")) << out;
}

// A popover or dialogue takes the pointer from what is under it: the front end refuses a click
// there and names what is over it; its own buttons and the screen's scripts still work.
TEST_F(ScreensFrontEndTest, ModalLayersTakeThePointerFromWhatIsUnderThem) {
    frontEnd.Boot();
    std::string job = testing::MainJobScriptForNewGuest("Covered", "screens-modal-device");
    job = job.substr(0, job.find("type ChangeDisplayNameScreen/NameInput"));
    std::string out = Run(job);
    ASSERT_EQ(Failures(), 0) << out;
    out = Run(
        "click HomeScreen/TopBar/SettingsButton\n"
        "type ChangeDisplayNameScreen/NameInput Wren\nclick ChangeDisplayNameScreen/ConfirmButton\n"
        "wait 10\nclick HomeScreen/TopBar/SettingsButton\n"
        "click IntroDialogueScreen/Panel/SkipButton\nwait-screen HomeScene\n"
        "click HomeScreen/TopBar/SettingsButton\nwait 1s\nstate\n");
    EXPECT_TRUE(Has(out,
                    "error: line 1: click 'HomeScreen/TopBar/SettingsButton': the pointer "
                    "cannot reach it: 'ChangeDisplayNameScreen' is over it"))
        << out;
    EXPECT_TRUE(Has(out,
                    "error: line 5: click 'HomeScreen/TopBar/SettingsButton': the pointer "
                    "cannot reach it: 'IntroDialogueScreen' is over it"))
        << out;
    EXPECT_TRUE(Has(out, "ok: click 'HomeScreen/TopBar/SettingsButton'")) << out;
    EXPECT_TRUE(Has(testing::LastState(out), "active: Settings")) << out;
}

// A trainer name with tags shows as written wherever the server hands it back.
TEST_F(ScreensFrontEndTest, NamesFromTheServerShowAsWritten) {
    std::string out = NewGuestToHome("<b>Bo</b>", "screens-markup-device");
    ASSERT_EQ(Failures(), 0) << out;
    out = Run("click HomeScreen/TopBar/UserContainer\nwait 1s\nstate\n");
    EXPECT_TRUE(Has(testing::LastState(out), "Username: label text=\" <b>Bo</b>\"")) << out;
    out =
        Run("click ProfileScreen/CloseButton\nwait 1s\nclick HomeScreen/Buttons/LeaderboardButton\n"
            "wait-screen Leaderboard\nwait-overlay gone\nwait 10\n"
            "click IntroDialogueScreen/Panel/SkipButton\nwait 1s\nstate\n");
    const std::string board = testing::LastState(out);
    EXPECT_TRUE(Has(board, "Name: label text=\"<b>Bo</b>\"")) << out;
    EXPECT_FALSE(Has(board, "label text=\"Bo\"")) << out;
}

// A refusal is told: a code the server does not take, a level the monster has no experience for;
// bought generator slots show their notice and the new slot's text follows at once.
TEST_F(ScreensFrontEndTest, RefusalsAndPurchasesAreTold) {
    std::string out = NewGuestToHome("Refused", "screens-refusal-device");
    ASSERT_EQ(Failures(), 0) << out;

    out = Run(
        "click HomeScreen/TopBar/SettingsButton\nwait 1s\nclick SettingsScreen/Panel/RedeemButton\n"
        "wait-screen RedeemCode\nwait-overlay gone\n"
        "type RedeemCodeScreen/Panel/CodeInput NOT-A-CODE\n"
        "click RedeemCodeScreen/Panel/ConfirmButton\nwait 1s\nstate\n"
        "type RedeemCodeScreen/Panel/CodeInput WELCOME-GORVANE\n"
        "click RedeemCodeScreen/Panel/ConfirmButton\nwait 1s\nstate\n");
    EXPECT_TRUE(Has(PreviousState(out),
                    "RedeemCodeScreen/Panel/ResponseText: label text=\"This code could not be "
                    "redeemed.\""))
        << out;
    EXPECT_TRUE(Has(testing::LastState(out),
                    "RedeemCodeScreen/Panel/ResponseText: label text=\"Coupon Redeemed!\""))
        << out;
    Run("click RedeemCodeScreen/Panel/CloseButton\nwait 1s\n"
        "click SettingsScreen/Panel/CloseButton\nwait 1s\n");
    ASSERT_TRUE(Has(State(), "active: HomeScene")) << State();

    // A new monster has no experience to buy a level with.
    Run("click HomeScreen/Buttons/MonstersButton\nwait-screen EditDna\nwait-overlay gone\n");
    Settle();
    Run("click SideMenuScreen/List/SideMenu_Overview\nwait-screen MonsterOverview\n"
        "wait-overlay gone\n");
    Settle();
    out =
        Run("click MonsterOverviewScreen/BottomBar/UpgradeLevelButton\n"
            "wait-screen ConfirmationPopover\nclick ConfirmationPopover/Panel/YesButton\nwait 1s\n"
            "state\n");
    EXPECT_TRUE(Has(testing::LastState(out),
                    "ErrorPopover/Panel/Message: label text=\"Not enough experience\""))
        << out;
    Run("click ErrorPopover/Panel/CloseButton\nwait 10\n"
        "click MonsterOverviewScreen/TopBar/HomeButton\nwait-screen HomeScene\n"
        "wait-overlay gone\n");
    ASSERT_TRUE(Has(State(), "active: HomeScene")) << State();

    // Two slots for 200 of the guest's 500 credits.
    DefaultEmbeddedServer()->SetWallet(UserId(), R"({"credits":500,"monsterSlot":0})");
    out =
        Run("click HomeScreen/Buttons/GenerateMonsterButton\nwait-screen MonsterGenerator\n"
            "wait-overlay gone\nwait 10\nclick IntroDialogueScreen/Panel/SkipButton\nwait 5\n"
            "click MonsterGeneratorScreen/RightArrow\nwait 2\nstate\n"
            "click MonsterGeneratorScreen/BuySlotButton\nwait 2\n"
            "click MonsterGeneratorScreen/BuySlotPopup/Increase\n"
            "click MonsterGeneratorScreen/BuySlotPopup/ConfirmButton\nwait 1s\nstate\n");
    EXPECT_TRUE(
        Has(PreviousState(out), "UnlockText: label text=\"You need to buy more Monster Slots\""))
        << out;
    const std::string after = testing::LastState(out);
    EXPECT_TRUE(Has(after, "You have successfully purchased the")) << out;
    EXPECT_TRUE(Has(after,
                    "UnlockText: label text=\"Click on the generate button to generate a new "
                    "monster!\""))
        << out;
}

// While an attribute change is saved, the busy overlay shows and takes the pointer from the
// cards.
TEST_F(ScreensFrontEndTest, TheBusyOverlayShowsAndBlocksWhileAChangeIsSaved) {
    std::string out = NewGuestToHome("Busy", "screens-busy-device");
    ASSERT_EQ(Failures(), 0) << out;
    out =
        Run("click HomeScreen/Buttons/MonstersButton\nwait-screen EditDna\nwait-overlay gone\n"
            "wait 10\nclick IntroDialogueScreen/Panel/SkipButton\nwait 10\n"
            "click EditDnaScreen/Attributes/PowerCard\nwait 5\n"
            "set EditDnaScreen/DnaDetail/Slider 1\nfault delay 30\n"
            "click EditDnaScreen/DnaDetail/ConfirmButton\nwait-screen ConfirmationPopover\n"
            "click ConfirmationPopover/Panel/YesButton\nwait 5\nstate\n"
            "click EditDnaScreen/Attributes/SpeedCard\nwait 2s\nfault delay 0\nstate\n");
    EXPECT_TRUE(Has(PreviousState(out), "EditDnaScreen/BusyOverlay: image shield=true")) << out;
    EXPECT_TRUE(Has(out,
                    "click 'EditDnaScreen/Attributes/SpeedCard': the pointer cannot reach "
                    "it: 'EditDnaScreen/BusyOverlay' is over it"))
        << out;
    EXPECT_FALSE(Has(testing::LastState(out), "EditDnaScreen/BusyOverlay")) << out;
}

// A credit pack paid while the server is unreachable waits: the player is told, the credits
// screen says so, and it is validated once the connection is back.
TEST_F(ScreensFrontEndTest, APaymentMadeOfflineIsCreditedWhenTheConnectionComesBack) {
    device::OverrideDeviceUniqueIdentifier("screens-payment-device");
    frontEnd.Boot();
    std::string out =
        Run(std::string(testing::kSamplePlayerSignInScript) + testing::kOpenStoreScript +
            "click MarketplaceScreen/Wallet/CreditsButton\nwait-screen Credits\n"
            "wait 10\nclick IAPCreditsScreen/Cards/com.brinewick.gorvane.200credits\n"
            "fault unreachable on\nclick IAPCreditsScreen/BuyButton\nwait 1s\nstate\n");
    ASSERT_EQ(Failures(), 0) << out;
    EXPECT_TRUE(Has(testing::LastState(out),
                    "ErrorPopover/Panel/Message: label text=\"Your payment is waiting: it will be "
                    "credited once the server is reached again.\""))
        << out;
    out =
        Run("click ErrorPopover/Panel/CloseButton\nwait 10\nfault unreachable off\n"
            "click IAPCreditsScreen/CloseButton\nwait 10\n"
            "click MarketplaceScreen/Wallet/CreditsButton\nwait-screen Credits\nwait 10\nstate\n"
            "store\n");
    EXPECT_TRUE(Has(testing::LastState(out),
                    "IAPCreditsScreen/WaitingText: label text=\"A payment is waiting to be "
                    "credited.\""))
        << out;
    EXPECT_TRUE(Has(out, "pending=[com.brinewick.gorvane.200credits] confirmed=0")) << out;
    // Going home checks the connection: the socket connects again and the payment goes through.
    out = Run(
        "click IAPCreditsScreen/CloseButton\nwait 10\nclick MarketplaceScreen/TopBar/HomeButton\n"
        "wait-screen HomeScene\nwait-overlay gone\nwait 2s\nstore\n");
    EXPECT_TRUE(Has(out, "pending=[] confirmed=1")) << out;
    out = Run("wait 2s\nstore\n");
    EXPECT_TRUE(Has(out, "pending=[] confirmed=1")) << "once\n" << out;
}

}  // namespace
}  // namespace gorvane
