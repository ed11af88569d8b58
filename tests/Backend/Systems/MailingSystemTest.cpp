// The mail service: the listing at login, claims from accepted notifications, and the rule that
// a mail's notification leaves the server only after its claim succeeded.
#include "Backend/Events/ChatEvents.h"
#include "Backend/Events/SessionEvents.h"
#include "Backend/Services/IUserDatabaseService.h"
#include "Backend/Systems/MailingSystem.h"
#include "Backend/Systems/NotificationSystem.h"
#include "Platform/Services/ServiceLocator.h"
#include "app/LoginServices.h"
#include "tests/Backend/Systems/ServerPlayerDataFixture.h"

namespace gorvane {
namespace {

using testing::Json;

// Mail has to be stored before Login, because the one listing these tests look at happens during
// it. Notifications are announced afterwards and accepted through Accept, which raises the event
// that leads to a claim.
class MailingSystemTest : public testing::ServerPlayerDataTest {
protected:
    // Both pointers are null when a test ends before Login has filled them. After the logout test
    // `mail` is already disposed and gets a second Dispose here.
    ~MailingSystemTest() override {
        if (mail)
            mail->Dispose();
        if (notifications)
            notifications->Dispose();
    }

    // The login's services: player data, notifications and mail, as AfterLoginEvent makes them.
    void Login() {
        // Player data and notifications are registered by hand before the event goes out, so
        // InstallLoginServices has to bring in the mail service alone and both others are in the
        // locator when it starts.
        StartServiceSettled();
        RegisterUserData(locator(), service);
        auto account = std::make_shared<gameserver::Account>(Run(client->GetAccountAsync(session)));
        notifications = std::dynamic_pointer_cast<NotificationSystem>(
            NotificationSystem::Provide(client, session, nullptr, account));
        locator().Register<INotificationService>(notifications);
        app::InstallLoginServices({"MailingSystem"});
        bus().Invoke(AfterLoginEvent{client, session, nullptr, account});
        mail = std::dynamic_pointer_cast<MailingSystem>(services::GetService<IMailingService>());
        ASSERT_TRUE(mail);
        // The listing started by the event finishes here, so tests can read UserMails right after
        // Login.
        Settle();
    }

    // The storage key is also the id a claim names. The single reward pays into the wallet's
    // credits: StoreMail("mail-1", 200) takes a balance of 500 to 700 once claimed.
    void StoreMail(const std::string& key, int credits) {
        Store(MailingSystem::PlayerMailCollectionName, key,
              Json{{"key", key},
                   {"message", "A gift"},
                   {"sender", "Gorvane"},
                   {"received", false},
                   {"rewards", Json::array({{{"type", 0}, {"quantity", credits}, {"coin", 6}}})}}
                  .dump());
    }

    // A stored notification that announces `mailId` (none: a plain gift).
    std::string Announce(const std::string& mailId) {
        // A plain gift has no "mailId" member at all, rather than an empty one.
        Json content{{"type", 101}, {"persistent", false}};
        if (!mailId.empty())
            content["mailId"] = mailId;
        return server->SendNotification(userId, "Mail", content.dump(), 3);
    }

    // Reads one page of 100 and follows no cursor, which is enough for the one or two
    // notifications a test sends.
    bool StoredOnServer(const std::string& notificationId) {
        for (const auto& n : Run(client->ListNotificationsAsync(session, 100)).Notifications)
            if (n.Id == notificationId)
                return true;
        return false;
    }

    // Settle lets the claim and the deletion that follows it finish, so callers can check the
    // server at once.
    void Accept(const std::string& notificationId, const std::string& mailId) {
        bus().Invoke(NotificationAcceptedEvent(notificationId, NotificationType::ItemReward,
                                               json::Text(mailId)));
        Settle();
    }

    std::shared_ptr<NotificationSystem> notifications;
    std::shared_ptr<MailingSystem> mail;
};

TEST_F(MailingSystemTest, EachLoginListsTheMailOnceFromTheFirstPage) {
    StoreMail("mail-1", 10);
    StoreMail("mail-2", 20);
    Login();
    // Exactly one request also means that two mails, being less than a full page, cause no second
    // listing.
    auto lists = transport->Requests(gameserver::ops::kStorageList);
    ASSERT_EQ(lists.size(), 1u);
    const Json body = Json::parse(lists[0].Body);
    EXPECT_EQ(body["Collection"], "PlayerMail");
    EXPECT_EQ(body["Limit"], 100);
    // The default of value() lets a missing cursor pass as well as an empty one.
    EXPECT_EQ(body.value("Cursor", std::string()), "");
    EXPECT_EQ(body.value("UserId", std::string()), "") << "no owner is named";
    ASSERT_EQ(mail->UserMails().size(), 2u);

    // A later first-page read starts over instead of appending.
    auto mails = Run(mail->FetchUserMails(true));
    // Appending would give 4 here: the two mails from login and the same two again.
    ASSERT_EQ(mails.size(), 2u);
    EXPECT_EQ(mails[0].Message, "A gift");
    EXPECT_EQ(mail->UserMails().size(), 2u);
}

TEST_F(MailingSystemTest, AClaimedMailPaysAndOnlyThenItsNotificationIsDeleted) {
    StoreMail("mail-1", 200);
    Login();
    const std::string plain = Announce("");
    const std::string announced = Announce("mail-1");
    // Drops the requests made during login, so the claims counted below come from the two accepts.
    transport->Clear();

    Accept(plain, "");
    EXPECT_TRUE(transport->Rpcs("retrieveMailRpc").empty()) << "no mail id, no claim";
    EXPECT_FALSE(StoredOnServer(plain)) << "the notification service deletes a plain one";

    Accept(announced, "mail-1");
    auto claims = transport->Rpcs("retrieveMailRpc");
    ASSERT_EQ(claims.size(), 1u);
    EXPECT_EQ(Json::parse(claims[0]["Payload"].get<std::string>()),
              Json({{"id", "mail-1"}, {"accept", true}}));
    // 500 at the start plus the mail's 200. The first check reads the server, the next one the
    // client's copy, which changes only if it is fetched after the claim.
    EXPECT_EQ(ServerWallet()["credits"], 700);
    EXPECT_EQ(service->FetchWallet()->Credits, 700) << "the wallet was read again";
    EXPECT_FALSE(StoredOnServer(announced));
}

TEST_F(MailingSystemTest, AFailedClaimKeepsTheNotificationForARetry) {
    StoreMail("mail-1", 200);
    Login();
    const std::string refused = Announce("no-such-mail");
    const std::string announced = Announce("mail-1");

    // Refused by the server.
    Accept(refused, "no-such-mail");
    EXPECT_TRUE(StoredOnServer(refused));

    // The server cannot be reached: the claim fails, the reward is still to be had.
    SetUnreachable(true);
    Accept(announced, "mail-1");
    // The connection must be back before the next check, since StoredOnServer asks the same
    // server.
    SetUnreachable(false);
    EXPECT_TRUE(StoredOnServer(announced));
    EXPECT_EQ(ServerWallet()["credits"], 500);

    // The retry pays and then deletes it.
    Accept(announced, "mail-1");
    // 700 and not 900: the failed attempt paid nothing, so the mail pays once.
    EXPECT_EQ(ServerWallet()["credits"], 700);
    EXPECT_FALSE(StoredOnServer(announced));
}

TEST_F(MailingSystemTest, LogoutDisposesAndLaterAcceptsClaimNothing) {
    StoreMail("mail-1", 200);
    Login();
    const std::string announced = Announce("mail-1");
    bus().Invoke(AfterLogoutEvent{});
    EXPECT_TRUE(mail->IsDisposed());
    EXPECT_FALSE(services::GetService<IMailingService>());
    // Cleared after the logout, so a claim found below could only come from the late accept.
    transport->Clear();
    Accept(announced, "mail-1");
    EXPECT_TRUE(transport->Rpcs("retrieveMailRpc").empty());
}

}  // namespace
}  // namespace gorvane
