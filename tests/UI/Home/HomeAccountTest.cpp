// The home screen's name, rank and avatar read from the embedded game server, and the forced
// trainer-name popup while the account has no display name.
#include <gtest/gtest.h>

#include "Backend/Events/SessionEvents.h"
#include "Platform/Content/ContentSystem.h"
#include "tests/Backend/Systems/ServerPlayerDataFixture.h"
#include "tests/UI/Home/HomeTestSupport.h"

namespace gorvane {
namespace {

// Signed in as the fixture's player on the fixture's server.
class SignedIn : public testing::IdleAuthenticationService {
public:
    // Both stay null until the fixture's constructor copies in the server fixture's client and
    // session.
    std::shared_ptr<gameserver::IClient> client;
    std::shared_ptr<gameserver::ISession> session;
    std::shared_ptr<gameserver::ISession> FetchUserSession() const override { return session; }
    std::shared_ptr<gameserver::IClient> FetchUserClient() const override { return client; }
};

// Puts the home screen on top of the fixture that runs the embedded server, so name, rank and
// avatar are read through a real client and session instead of recorded answers.
class HomeAccountTest : public testing::HomeTestOn<testing::ServerPlayerDataTest> {
protected:
    HomeAccountTest() {
        // Needed for the avatar: without content its id could not be turned into an icon.
        content::ContentSystem::Install(
            content::ContentSystem::Create(content::ContentSettings::FromEnvironment()));
        StartServiceSettled();
        // Client and session are filled in before the service is registered, so whoever finds it
        // in the locator finds a signed-in user.
        signedIn->client = client;
        signedIn->session = session;
        services::ServiceLocator& services = locator();
        services.Register<IAuthenticationService>(signedIn);
    }
    // The account reads are still under way when the screen has opened. Settling first lets the
    // tests check final texts.
    std::shared_ptr<HomeScreen> OpenSettled() {
        auto screen = OpenHome();
        Settle();
        return screen;
    }
    // The trainer-name popups open over home (each stays open: a test screen).
    int NamePopups() const {
        int count = 0;
        // Each comparison adds 0 or 1, so a popup stacked twice would count as 2.
        for (const auto& entry : manager->History())
            count += entry.Spec.Data->SceneName() == "ChangeDisplayName";
        return count;
    }

    std::shared_ptr<SignedIn> signedIn = std::make_shared<SignedIn>();
};

TEST_F(HomeAccountTest, TheDisplayNameRankAndAvatarComeFromTheAccount) {
    // The "<" checks that a name is not taken for markup, which could swallow part of it.
    server->SetDisplayName(userId, "Mira <3");
    gameserver::AccountUpdate update;
    update.AvatarUrl = "MaleTrainer_1";
    Run(client->UpdateAccountAsync(session, update));
    server->CreateLeaderboard(HomeScreen::OverallLeaderboard);
    // The only record on the board, so it ranks first. The 7 is the score and must not show up as
    // the rank.
    server->WriteLeaderboardRecord(HomeScreen::OverallLeaderboard, userId, "mira", 7);

    auto screen = OpenSettled();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->_usernameText->PlainText(), " Mira <3") << "shown as written";
    // The raw text carries the colour tag around the rank; the plain text on the next line is what
    // the player reads.
    EXPECT_EQ(screen->_userRank->text(), "   Rank: <color=#2DC8FF>#1</color>");
    EXPECT_EQ(screen->_userRank->PlainText(), "   Rank: #1");
    ASSERT_TRUE(screen->_userImage->sprite());
    EXPECT_EQ(screen->_userImage->sprite()->name(), "MaleTrainer_1_Icon");
    EXPECT_TRUE(screen->_userImage->gameObject()->activeSelf());
    EXPECT_FALSE(screen->_placeholderImage->gameObject()->activeSelf());
    EXPECT_EQ(NamePopups(), 0);
}

TEST_F(HomeAccountTest, WithoutADisplayNameTheUserNameShowsAndThePopupOpensUntilOneIsChosen) {
    // The account has the user name "mira" but no display name yet, which is what makes home fall
    // back and open the popup.
    auto screen = OpenSettled();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->_usernameText->PlainText(), " mira");
    EXPECT_EQ(screen->_userRank->PlainText(), "   Rank: -") << "no record: the scene's text";
    EXPECT_FALSE(screen->_userImage->gameObject()->activeSelf()) << "no avatar id";
    EXPECT_TRUE(screen->_placeholderImage->gameObject()->activeSelf());
    EXPECT_EQ(NamePopups(), 1);

    // The event makes home read the account again, which is also how a new name reaches the label
    // further down.
    bus().Invoke(RefreshUserAccount{});
    Settle();
    EXPECT_EQ(NamePopups(), 1) << "still no display name: the popup stays, not stacked twice";

    server->SetDisplayName(userId, "Ash");
    bus().Invoke(RefreshUserAccount{});
    Settle();
    EXPECT_EQ(screen->_usernameText->PlainText(), " Ash");
    // The popup from before is still in the history, since nothing closes it here. The count shows
    // that no second one was opened.
    EXPECT_EQ(NamePopups(), 1);
}

}  // namespace
}  // namespace gorvane
