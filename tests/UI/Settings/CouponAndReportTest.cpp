// The coupon popup and the player report popup.
#include "Backend/Services/IUserDatabaseService.h"
#include "Platform/GameServer/Embedded/EmbeddedServer.h"
#include "UI/Report/ReportPlayerScreen.h"
#include "UI/Settings/RedeemCodeScreen.h"
#include "tests/Support/UserDataFakes.h"
#include "tests/UI/Settings/SettingsFixture.h"

namespace gorvane {
namespace {

using Strings = std::vector<std::string>;

// Drives the coupon popup and the report popup against an in-process game server, then compares
// what the screen shows with what the server has stored. The constructor signs the player in, so a
// popup opens with the player data service registered and a socket connected. Tests open a popup
// over Home, act on its controls by scene path, and wait with Settle until the answer has been
// handled. Some checks sit before Settle on purpose, because they describe the state while a
// request is still out.
class CouponAndReportTest : public testing::SettingsWorldTest {
protected:
    CouponAndReportTest() { SignIn(); }

    // The cast gives null when nothing opened or when the screen that opened is not an S, so
    // callers assert on the result before they touch its fields.
    template <class S>
    std::shared_ptr<S> OpenPopup(const char* screenData, bool overlay) {
        auto opening = ui->OpenScreenAsync(ScreenSpec{app::LoadScreenData(screenData), true, false},
                                           overlay, LoadingType::Default, false);
        return std::dynamic_pointer_cast<S>(Run(opening));
    }
    // Writes the coupon as the system user with NoRead and NoWrite, so the record is set up on the
    // server side and the popup reaches it by redeeming the code. Its single reward has quantity
    // 100, which is what takes the credits from 500 to 600 in the redeem test.
    void StoreCoupon(const std::string& key, const std::string& code) {
        gameserver::WriteStorageObject object;
        object.Collection = "Coupons";
        object.Key = key;
        // Storage values are JSON text, hence the dump. Json::array keeps the rewards a list
        // although there is one entry, and the braces inside it become an object because they hold
        // pairs that start with a string key.
        object.Value =
            testing::Json{{"code", code},
                          {"rewards",
                           testing::Json::array(
                               {{{"type", 0}, {"definition", 1}, {"quantity", 100}, {"coin", 6}}})}}
                .dump();
        object.PermissionRead = gameserver::ReadPermission::NoRead;
        object.PermissionWrite = gameserver::WritePermission::NoWrite;
        server->WriteStorage(gameserver::kSystemUserId, object);
    }
    // Queries the server afresh on each call and parses what is stored under the signed-in player,
    // so it can be used before and after an action. No stored report gives an empty vector.
    std::vector<testing::Json> Reports() const {
        std::vector<testing::Json> found;
        for (const auto& object : server->ListStorage(AccountRpcs::ReportsCollection, userId))
            found.push_back(testing::Json::parse(object.Value));
        return found;
    }
    // A control is addressed by its scene name, a colon, and the object path from the root of that
    // scene. Renaming an object in the scene breaks these paths.
    static constexpr const char* kInput = "RedeemCode:RedeemCodeScreen/Panel/CodeInput";
    static constexpr const char* kConfirm = "RedeemCode:RedeemCodeScreen/Panel/ConfirmButton";
};

TEST_F(CouponAndReportTest, ACouponIsRedeemedOnceAndEachAnswerClearsTheInput) {
    StoreCoupon("spring", "SPRING-24");
    auto popup = OpenPopup<RedeemCodeScreen>("RedeemCode", true);
    ASSERT_TRUE(popup);
    ASSERT_TRUE(Settle([&] {
        return History() == Strings{"Home", "RedeemCode"};
    })) << "the overlay leaves once the popup has said it is ready";
    EXPECT_FALSE(popup->_confirmButton->interactable());
    ASSERT_TRUE(Do(driver.Type(kInput, "SPRING-24")));
    EXPECT_TRUE(popup->_confirmButton->interactable());
    ASSERT_TRUE(Do(driver.Type(kInput, "")));
    EXPECT_FALSE(popup->_confirmButton->interactable()) << "an emptied input turns it off";

    ASSERT_TRUE(Do(driver.Type(kInput, "SPRING-24")));
    ASSERT_TRUE(Do(driver.Click(kConfirm)));
    // Checked before Settle, while the request is still out. After the answer the close button is
    // on again, so a later check would miss this state.
    EXPECT_FALSE(popup->_closeButton->interactable()) << "both buttons wait for the answer";
    EXPECT_FALSE(popup->_confirmButton->interactable());
    Settle();
    EXPECT_EQ(popup->_responseText->text(), "Coupon Redeemed!");
    EXPECT_EQ(popup->_codeInputField->text(), "");
    // The answer emptied the input, so the confirm button is off by the same rule as for an input
    // emptied by hand. The close button does not depend on the text and comes back.
    EXPECT_FALSE(popup->_confirmButton->interactable());
    EXPECT_TRUE(popup->_closeButton->interactable());
    // 500 before.
    EXPECT_EQ(testing::Json::parse(server->FindAccount(userId)->Wallet).value("credits", 0), 600);

    // The same code again is refused, and the player is told.
    ASSERT_TRUE(Do(driver.Type(kInput, "SPRING-24")));
    ASSERT_TRUE(Do(driver.Click(kConfirm)));
    Settle();
    EXPECT_EQ(popup->_responseText->text(), "This code could not be redeemed.");
    EXPECT_EQ(popup->_codeInputField->text(), "");
    EXPECT_TRUE(popup->_closeButton->interactable());
    // Still 600. A total of 700 would mean that the reward was granted a second time.
    EXPECT_EQ(testing::Json::parse(server->FindAccount(userId)->Wallet).value("credits", 0), 600);
    ASSERT_TRUE(Do(driver.Click("RedeemCode:RedeemCodeScreen/Panel/CloseButton")));
    EXPECT_EQ(History(), Strings{"Home"});
}

// A player data service whose coupon answer does not read.
class UnreadableCoupons : public testing::FakeAccount {
public:
    // Hands back a task that has already failed instead of throwing from the call, so the
    // exception surfaces where the popup awaits the answer.
    tasks::Task<RedeemCouponResponse> RedeemCodeCouponAsync(CouponPayload) override {
        return tasks::Task<RedeemCouponResponse>::FromException(
            std::make_exception_ptr(std::runtime_error("not a coupon answer")));
    }
};

TEST_F(CouponAndReportTest, AnUnreadableCouponAnswerLeavesTheWayOut) {
    // Registered in place of the service that SignIn installed, and before the popup opens, so the
    // popup finds the failing one whenever it looks the service up.
    RegisterUserData(locator(), std::make_shared<UnreadableCoupons>());
    auto popup = OpenPopup<RedeemCodeScreen>("RedeemCode", false);
    ASSERT_TRUE(popup);
    // Any text will do, since the fake fails whatever it is given. It is needed because an empty
    // input keeps the confirm button off.
    ASSERT_TRUE(Do(driver.Type(kInput, "ANY")));
    ASSERT_TRUE(Do(driver.Click(kConfirm)));
    Settle();
    EXPECT_TRUE(popup->_closeButton->interactable());
    EXPECT_EQ(popup->_codeInputField->text(), "");
    EXPECT_TRUE(logs.Contains("not a coupon answer"));
}

TEST_F(CouponAndReportTest, TheReasonsFollowThePromptAndTheChosenOneIsSentOverTheSocket) {
    auto popup = OpenPopup<ReportPlayerScreen>("ReportPlayer", false);
    ASSERT_TRUE(popup);
    Strings options;
    for (const auto& option : popup->_dropDown->options())
        options.push_back(option.text);
    // The prompt takes index 0, so the reason sent is the index minus one: "Harassment" is option
    // 4 and is stored as 3, and the prompt itself gives -1.
    EXPECT_EQ(options, (Strings{"Choose a reason", "Cheating", "Match Leaving", "Match Afk",
                                "Harassment", "Abusive Nickname"}));
    gameserver::UserPresence enemy;
    enemy.UserId = rivalId;
    // The popup learns whom to report from this event, so it is raised once the popup is open. The
    // match id of the report comes from the preference stored next.
    bus().Invoke(OpenReportEvent{enemy});
    StorePref("currentMatchId", "match-7");
    ASSERT_TRUE(Do(driver.SetValue("ReportPlayer:ReportPlayerScreen/Panel/Reason", "Harassment")));
    ASSERT_TRUE(Do(driver.Click("ReportPlayer:ReportPlayerScreen/Panel/SubmitButton")));
    // A second tap while the report is on its way sends nothing.
    EXPECT_EQ(driver.Click("ReportPlayer:ReportPlayerScreen/Panel/SubmitButton").output,
              "error: click 'ReportPlayer:ReportPlayerScreen/Panel/SubmitButton': not "
              "interactable: its last click is still being handled");
    ASSERT_TRUE(Settle([&] { return History() == Strings{"Home"}; }));
    // One report also proves that the second tap sent nothing, and the assertion guards the
    // indexing below.
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0]["userId"], rivalId);
    EXPECT_EQ(Reports()[0]["matchId"], "match-7");
    EXPECT_EQ(Reports()[0]["reason"], 3);
}

TEST_F(CouponAndReportTest, ARefusedReportStillClosesAndAReportWithoutOpponentStaysOpen) {
    // The prompt itself gives reason -1, which the server refuses: logged, closed.
    auto popup = OpenPopup<ReportPlayerScreen>("ReportPlayer", false);
    ASSERT_TRUE(popup);
    gameserver::UserPresence enemy;
    enemy.UserId = rivalId;
    bus().Invoke(OpenReportEvent{enemy});
    ASSERT_TRUE(Do(driver.Click("ReportPlayer:ReportPlayerScreen/Panel/SubmitButton")));
    ASSERT_TRUE(Settle([&] { return History() == Strings{"Home"}; }));
    EXPECT_TRUE(Reports().empty());
    EXPECT_TRUE(logs.Contains("Choose a reason for the report."));

    // Without an opponent nothing is sent and the popup stays.
    popup = OpenPopup<ReportPlayerScreen>("ReportPlayer", false);
    ASSERT_TRUE(popup);
    // Picks a real reason, so the missing opponent is the one thing left to stop the report. This
    // is a new popup, and it does not know the opponent given to the earlier one.
    popup->_dropDown->SetValue(1);
    ASSERT_TRUE(Do(driver.Click("ReportPlayer:ReportPlayerScreen/Panel/SubmitButton")));
    // Gives a wrongly sent report or a wrongly closed popup time to show before the checks.
    Settle();
    EXPECT_EQ(History(), (Strings{"Home", "ReportPlayer"}));
    EXPECT_TRUE(logs.Contains("no opponent to report"));
    EXPECT_TRUE(Reports().empty());
}

TEST_F(CouponAndReportTest, AServerNotificationClosesTheReportWithoutSending) {
    auto popup = OpenPopup<ReportPlayerScreen>("ReportPlayer", false);
    ASSERT_TRUE(popup);
    server->SendNotification(userId, "Hello", R"({"type":1})", 1, std::string(), false);
    ASSERT_TRUE(Settle([&] { return History() == Strings{"Home"}; }));
    // The test still holds the pointer, so the closed popup can be asked whether it was destroyed.
    EXPECT_TRUE(popup->IsDestroyed());
    EXPECT_TRUE(Reports().empty());
}

}  // namespace
}  // namespace gorvane
