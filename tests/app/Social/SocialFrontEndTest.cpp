// The leaderboard and the notification inbox through the front end, on the sample world: the
// sample player signs in, reaches home, reads the boards (switching tabs and the weekly switch,
// every page of the biggest board read) and claims the welcome mail from the inbox, which pays
// into the wallet and deletes the mail's notification.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "Backend/Services/IAuthenticationService.h"
#include "Backend/Services/IUserDatabaseService.h"
#include "Platform/GameServer/Client.h"
#include "Platform/GameServer/Embedded/EmbeddedServer.h"
#include "Platform/Services/ServiceLocator.h"
#include "app/ClientApp.h"
#include "app/FrontEnd.h"
#include "app/ScreenDataFiles.h"
#include "core/UI/IUIService.h"
#include "tests/Support/FrontEndScripts.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane {
namespace {

const std::string kSignIn = testing::kSamplePlayerSignInScript;

class SocialFrontEndTest : public testing::WorldTest {
protected:
    std::string Script(const std::string& text) {
        std::istringstream in(text);
        std::ostringstream out;
        frontEnd.Run(in, out, true);
        return out.str();
    }
    static bool Has(const std::string& text, const std::string& part) {
        return text.find(part) != std::string::npos;
    }
    // The path of the row under `list` whose title is `title` (rows are named by a counter), or
    // "" when there is none.
    static std::string RowTitled(const std::string& state, const std::string& list,
                                 const std::string& title) {
        const auto at = state.find("/Title: label text=\"" + title + "\"");
        const auto start = at == std::string::npos ? at : state.rfind('\n', at);
        if (start == std::string::npos)
            return {};
        const std::string path = state.substr(start + 1, at - start - 1);
        return path.find(list) == std::string::npos ? std::string() : path;
    }
    // The value shown beside a profile statistic.
    // The value on the stat card of `title` (the cards are StatCard, StatCard[2], ...).
    static std::string Stat(const std::string& state, const std::string& title) {
        const auto at = state.find("/Title: label text=\"" + title + "\"");
        const auto value = state.find("/Value: label text=\"", at);
        if (at == std::string::npos || value == std::string::npos)
            return {};
        const auto begin = state.find('"', value) + 1;
        return state.substr(begin, state.find('"', begin) - begin);
    }
    app::FrontEnd frontEnd{world()};
};

TEST_F(SocialFrontEndTest, LeaderboardBoardsAndTheInboxClaimThroughTheFrontEnd) {
    frontEnd.Boot();
    const std::string home = Script(kSignIn + "wait 1s\nstate\n");
    ASSERT_EQ(frontEnd.failures(), 0) << home;
    // Home's rank is the player's place on the overall board, which holds every rival; the
    // profile's totals agree with the per-mode boards.
    EXPECT_TRUE(Has(home, "HomeScreen/TopBar/Rank: label text=\"   Rank: #131\"")) << home;
    const std::string profile = Script(
        "click HomeScreen/TopBar/UserContainer\nwait 1s\nstate\n"
        "click ProfileScreen/CloseButton\nwait 10\n");
    ASSERT_EQ(frontEnd.failures(), 0) << profile;
    EXPECT_EQ(Stat(profile, "Total Battles"), "5") << profile;
    EXPECT_EQ(Stat(profile, "Total Wins"), "3") << profile;
    EXPECT_EQ(Stat(profile, "Faceoff Wins"), "3") << profile;
    EXPECT_EQ(Stat(profile, "Overall Rank"), "131") << profile;

    // The leaderboard: the first tab's weekly board first.
    std::string board = Script(
        "click HomeScreen/Buttons/LeaderboardButton\nwait-screen Leaderboard\nwait-overlay "
        "gone\nwait 1s\nstate\n");
    ASSERT_EQ(frontEnd.failures(), 0) << board;
    for (const char* line : {
             "LeaderboardScreen/Tabs/1 VS 1: toggle on=true",
             "LeaderboardScreen/Tabs/2 VS 2: toggle on=false",
             "LeaderboardScreen/Tabs/TOURNAMENT: toggle on=false",
             "LeaderboardScreen/WeeklySwitch/ToggleLabel: label text=\"WEEKLY\"",
             "LeaderboardScreen/Rows/Viewport/Content/Row60/Position: label text=\"60\"",
             "LeaderboardScreen/PlayerPosition/Name: label text=\"player\"",
             "LeaderboardScreen/Prizes/Prize1/Placement: label text=\"1st\"",
             "LeaderboardScreen/Prizes/Prize1/ItemName: label text=\"Credits\"",
             "LeaderboardScreen/Prizes/Prize4/ItemName: label text=\"Credits\"",
             "LeaderboardScreen/Prizes/Prize4/Placement: label text=\"Top Ten\"",
             "LeaderboardScreen/Prizes/PlayerSlider: slider value=",
             "LeaderboardScreen/Timer/Display: label text=\"RESETS IN:  ",
         })
        EXPECT_TRUE(Has(board, line)) << line << "\n" << board;
    EXPECT_TRUE(Has(board, "Content/Row61/")) << "60 rivals and the sample player";
    // Every tab is a board of its own; each prize has a name.
    EXPECT_FALSE(Has(board, "LeaderboardScreen/Tabs/wins")) << board;
    EXPECT_FALSE(Has(board, "ItemName: label text=\"\"")) << board;
    EXPECT_FALSE(Has(board, "Content/Row62/"));

    // All time: three pages of 50 were read; the first 100 rows show.
    board = Script("toggle \"LeaderboardScreen/WeeklySwitch/WeeklyToggle\" off\nwait 1s\nstate\n");
    ASSERT_EQ(frontEnd.failures(), 0) << board;
    EXPECT_TRUE(Has(board, "WeeklySwitch/ToggleLabel: label text=\"ALL TIME\"")) << board;
    EXPECT_TRUE(Has(board, "Content/Row100/Position: label text=\"100\"")) << board;
    EXPECT_FALSE(Has(board, "Content/Row101/"));
    EXPECT_TRUE(Has(board, "LeaderboardScreen/PlayerPosition/Position: label text=\"131\""))
        << "the sample player's 3 wins are last but one of the 132 records\n"
        << board;
    EXPECT_FALSE(Has(board, "LeaderboardScreen/Prizes/")) << "no prizes on all-time boards";

    // Another family and the tournament.
    board = Script("toggle \"LeaderboardScreen/Tabs/3 VS 3\" on\nwait 1s\nstate\n");
    EXPECT_TRUE(Has(board, "Content/Row25/Position: label text=\"25\"")) << board;
    EXPECT_TRUE(Has(board, "LeaderboardScreen/PlayerPosition/Position: label text=\"unranked\""))
        << board;
    board = Script("toggle LeaderboardScreen/Tabs/TOURNAMENT on\nwait 1s\nstate\n");
    ASSERT_EQ(frontEnd.failures(), 0) << board;
    EXPECT_TRUE(Has(board, "Content/Row50/")) << board;
    EXPECT_FALSE(Has(board, "Content/Row51/")) << "one page of the tournament's 71 records";
    EXPECT_TRUE(Has(board, "Prizes/Prize4/Placement: label text=\"4th to 7th\"")) << board;
    EXPECT_FALSE(Has(board, "LeaderboardScreen/WeeklySwitch/")) << board;

    // Home again.
    const std::string back = Script(
        "click LeaderboardScreen/HomeButton\nwait-screen HomeScene\n"
        "wait-overlay gone\nstate\n");
    ASSERT_EQ(frontEnd.failures(), 0) << back;
    EXPECT_FALSE(Has(back, "== scene Leaderboard")) << back;

    // The inbox over home: the welcome mail's notification.
    auto userDatabase = services::GetService<IUserDatabaseService>();
    ASSERT_TRUE(userDatabase);
    const int credits = userDatabase->FetchWallet()->Credits;
    std::string inbox = Script(
        "click HomeScreen/TopBar/NotificationButton\nwait-screen Notifications\nwait 1s\nstate\n");
    ASSERT_EQ(frontEnd.failures(), 0) << inbox;
    EXPECT_TRUE(
        Has(inbox, "RewardsList/Viewport/Content/Row1/Title: label text=\"A welcome gift\""))
        << inbox;
    EXPECT_TRUE(Has(inbox, "Content/Row1/ItemText: label text=\"200\"")) << inbox;
    EXPECT_TRUE(Has(inbox, "Content/Row1/AcceptButton: button text=\"Claim\"")) << inbox;
    EXPECT_TRUE(Has(inbox, "Content/Row2/Title: label text=\"Season one has begun\"")) << inbox;

    inbox = Script(
        "click NotificationScreen/RewardsList/Viewport/Content/Row1/AcceptButton\n"
        "wait 1s\nstate\n");
    ASSERT_EQ(frontEnd.failures(), 0) << inbox;
    EXPECT_FALSE(Has(inbox, "A welcome gift")) << inbox;
    EXPECT_EQ(userDatabase->FetchWallet()->Credits, credits + 200) << "the wallet was read again";

    // The mail's notification left the server; the receipt that came instead shows live, as a
    // notice to dismiss: it claims nothing.
    const std::string receipt =
        RowTitled(inbox, "RewardsList", "You received the rewards of a mail");
    ASSERT_FALSE(receipt.empty()) << inbox;
    EXPECT_TRUE(Has(inbox, receipt + "/AcceptButton: button text=\"OK\"")) << inbox;
    EXPECT_TRUE(
        Has(inbox, "CornerPopover/Container: button text=\"You received the rewards of a mail\""))
        << inbox;
    auto auth = services::GetService<IAuthenticationService>();
    auto listed = auth->FetchUserClient()->ListNotificationsAsync(auth->FetchUserSession(), 100);
    Script("wait 10\n");
    ASSERT_TRUE(listed.IsCompleted());
    for (const auto& notification : listed.Result().Notifications)
        EXPECT_NE(notification.Subject, "A welcome gift");

    // The change log of the server's version is in the change-log tab and opens its popup.
    inbox = Script("toggle NotificationScreen/Tabs/ChangeLogsToggle on\nwait 10\nstate\n");
    ASSERT_EQ(frontEnd.failures(), 0) << inbox;
    EXPECT_FALSE(Has(inbox, "NoNotificationsSign")) << inbox;
    const std::string log = RowTitled(inbox, "ChangeLogsList", "What's new in 0.1.0");
    ASSERT_FALSE(log.empty()) << inbox;
    EXPECT_TRUE(Has(inbox, log + "/Description: label text=\"First sample release: items, store, "
                                 "missions and mail.\""))
        << inbox;
    EXPECT_TRUE(Has(inbox, log + "/AcceptButton: button text=\"Open\"")) << inbox;
    Script("toggle NotificationScreen/Tabs/RewardsToggle on\nwait 10\n");

    const std::string closed =
        Script("click NotificationScreen/CloseButton\nwait-screen HomeScene\nstate\n");
    EXPECT_TRUE(Has(closed, "active: HomeScene")) << closed;
}

}  // namespace
}  // namespace gorvane
