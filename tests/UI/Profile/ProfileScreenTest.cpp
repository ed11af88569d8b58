// The profile popup: the name, the referral copy, the stat cards in their places, and choosing an
// avatar.
#include "Backend/Events/SessionEvents.h"
#include "Platform/Content/ContentSystem.h"
#include "Platform/Device/Device.h"
#include "UI/Profile/ProfileScene.h"
#include "UI/Profile/ProfileScreen.h"
#include "tests/Support/CatalogueDoubles.h"
#include "tests/UI/Settings/SettingsFixture.h"

namespace gorvane {
namespace {

using Strings = std::vector<std::string>;
using testing::Json;

// Opens the real profile scene over the settings world, with an avatar catalogue and a signed-in
// account. Tests change the server's data first and then open the profile, because the page shows
// what the client has read by then.
class ProfileScreenTest : public testing::SettingsWorldTest {
protected:
    ProfileScreenTest() {
        engine().scenes().Register(kProfileScene, [](engine::Scene& scene) {
            BuildProfileScene(scene, {testing::MakeScreenData("ChangeDisplayName")});
        });
        // The name button opens this screen, so it needs a scene of its own to load.
        testing::RegisterScreenScene("ChangeDisplayName");
        // Avatar icons are loaded from the content system, so it must be installed before a
        // profile opens.
        content::ContentSystem::Install(
            content::ContentSystem::Create(content::ContentSettings::FromEnvironment()));
        AddAvatar("MaleTrainer_1");
        AddAvatar("FemaleTrainer_1");
        AddAvatar("Robot_1");
        locator().Register<IGlobalDatabaseService>(catalogue);
        // Signing in alone doesn't bring this to the page; the client gets it when the match
        // history is fetched.
        server->SetMetadata(userId, R"({"userReferral": "MIRA-7"})");
        SignIn();
    }
    // Gives null if the opened screen is of another type, which is why callers check the result.
    // The extra settling lets the page finish its loading.
    std::shared_ptr<ProfileScreen> OpenProfile() {
        auto opening = ui->OpenScreenAsync(ScreenSpec{app::LoadScreenData("Profile"), true, false},
                                           false, LoadingType::Default);
        auto screen = std::dynamic_pointer_cast<ProfileScreen>(Run(opening));
        Settle();
        return screen;
    }
    // Joins each title with its value in page order, so a value that lands on the wrong card shows
    // up as well as a wrong value.
    static Strings Values(const ProfileHome& page) {
        Strings values;
        for (const auto& stat : page.Stats())
            values.push_back(stat->_title->text() + "=" + stat->_stat->text());
        return values;
    }
    // The id doubles as the name, and adding the same id again replaces the record.
    void AddAvatar(const std::string& id) {
        AvatarDbo avatar;
        avatar.Id = id;
        avatar.Name = id;
        catalogue->avatars->insert_or_assign(id, avatar);
    }
    // The name of the sprite an image shows ("" for none).
    static std::string SpriteName(const std::shared_ptr<ui::Image>& image) {
        return image && image->sprite() ? image->sprite()->name() : "";
    }
    // Reads the server's account and not the client's copy, so it changes only when a write has
    // really arrived. The account must exist.
    std::string ServerAvatar() const { return server->FindAccount(userId)->User.AvatarUrl; }

    // Created before the constructor body runs, so AddAvatar can already fill it there.
    std::shared_ptr<testing::CatalogueDouble> catalogue =
        std::make_shared<testing::CatalogueDouble>();
};

TEST_F(ProfileScreenTest, StatsKeepTheirPlacesBeforeAndAfterTheHistoryLoads) {
    // Nothing read yet: every value in its own place, the missing ones "N/A".
    EXPECT_EQ(ProfileHome::StatValues({}, {"4", "", "9", "2"}, 3),
              (Strings{"N/A", "N/A", "N/A", "N/A", "4", "N/A", "9", "2", "3"}));

    // Opened before the history and the leaderboards are read, so every card but the owned count
    // has to show N/A.
    auto screen = OpenProfile();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->_profileHome->_username->text(), " mira") << "no display name";
    EXPECT_EQ(Values(*screen->_profileHome),
              (Strings{"Total Battles=N/A", "Total Wins=N/A", "Total Losses=N/A",
                       "Hours Played=N/A", "Faceoff Wins=N/A", "Duo Wins=N/A", "Trio Wins=N/A",
                       "Overall Rank=N/A", "Gorvanes=0"}));
    // Each card's icon is the avatar record under its key.
    ASSERT_EQ(screen->_profileHome->Stats().size(), ProfileInfo::StatsIcon.size());
    // The content names each sprite after its record's key with "_Icon" added. The size check
    // above keeps both lists in step for this loop.
    for (std::size_t i = 0; i < ProfileInfo::StatsIcon.size(); ++i)
        EXPECT_EQ(SpriteName(screen->_profileHome->Stats()[i]->_icon),
                  ProfileInfo::StatsIcon[i].IconKey() + "_Icon");
    screen->CloseSelf();
    Settle();

    server->SetDisplayName(userId, "Mira the Bold");
    // The 3.25 hours are shown as 3.3: one decimal, with the half rounded up.
    server->SetMetadata(userId,
                        R"({"userReferral": "MIRA-7", "battles": 12, "wins": 7, "loses": 5,
                            "hoursPlayed": 3.25})");
    // All four boards exist, but the second gets no record for the player, so Duo Wins must stay
    // N/A without shifting Trio Wins into its place.
    for (const char* board : {"LEADERBOARD_WIN_MATCH_1", "LEADERBOARD_WIN_MATCH_2",
                              "LEADERBOARD_WIN_MATCH_3", "LEADERBOARD_WIN_OVERALL"})
        server->CreateLeaderboard(board);
    server->WriteLeaderboardRecord("LEADERBOARD_WIN_MATCH_1", userId, "mira", 4);
    server->WriteLeaderboardRecord("LEADERBOARD_WIN_MATCH_3", userId, "mira", 9);
    // The rival's 30 beats the player's 13. The overall card shows the place on the board, 2, and
    // not the score.
    server->WriteLeaderboardRecord("LEADERBOARD_WIN_OVERALL", rivalId, "rival", 30);
    server->WriteLeaderboardRecord("LEADERBOARD_WIN_OVERALL", userId, "mira", 13);
    // Both reads are needed before the page opens: this one brings the counts from the metadata,
    // the next one the leaderboard values.
    Run(service->FetchMatchHistory());
    Run(service->FetchUserRecords());

    screen = OpenProfile();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->_profileHome->_username->text(), " Mira the Bold");
    EXPECT_EQ(
        Values(*screen->_profileHome),
        (Strings{"Total Battles=12", "Total Wins=7", "Total Losses=5", "Hours Played=3.3",
                 "Faceoff Wins=4", "Duo Wins=N/A", "Trio Wins=9", "Overall Rank=2", "Gorvanes=0"}));

    // A renamed player is read again when the trainer-name popup says so.
    server->SetDisplayName(userId, "Mira");
    bus().Invoke(RefreshUserAccount{});
    Settle();
    EXPECT_EQ(screen->_profileHome->_username->text(), " Mira");
}

TEST_F(ProfileScreenTest, TheReferralIsCopiedAndShownAgainASecondAfterEachPress) {
    Run(service->FetchMatchHistory());  // home's read, which brings the referral
    auto screen = OpenProfile();
    ASSERT_TRUE(screen);
    const char* referral = "Profile:ProfileScreen/Page/Referral";
    // Looks the label up on each call. The code and the COPIED! notice share this one label, so a
    // single read tells which of them is showing.
    auto code = [&] {
        return screen->_profileHome->_referralContainer->GetComponentInChildren<ui::Label>()
            ->text();
    };
    EXPECT_EQ(code(), "MIRA-7");
    ASSERT_TRUE(Do(driver.Click(referral)));
    EXPECT_EQ(device::ClipboardText(), "MIRA-7");
    EXPECT_EQ(code(), "COPIED!");
    StepSeconds(0.5);
    // A second press while the notice is still up.
    ASSERT_TRUE(Do(driver.Click(referral)));
    // Now 1.05 s after the first press but only 0.55 s after the second: the notice ends with the
    // first press's second and isn't prolonged.
    StepSeconds(0.55);
    EXPECT_EQ(code(), "MIRA-7") << "a second after the first press";
    ASSERT_TRUE(Do(driver.Click(referral)));
    EXPECT_EQ(code(), "COPIED!");
    // The third press gets a full second of its own, after which the code is back.
    StepSeconds(1.05);
    EXPECT_EQ(code(), "MIRA-7");
}

TEST_F(ProfileScreenTest, AnAvatarIsChosenConfirmedAndWrittenIntoTheAccount) {
    auto screen = OpenProfile();
    ASSERT_TRUE(screen);
    // The chooser belongs to this opening of the screen. After the profile is closed and opened
    // again, the popup has to be taken from the new screen.
    auto chooser = screen->_profileAvatarPopup;
    ASSERT_TRUE(Do(driver.Click("Profile:ProfileScreen/Page/AvatarButton")));
    EXPECT_TRUE(chooser->gameObject()->activeSelf());
    // Page and chooser take turns: showing one hides the other.
    EXPECT_FALSE(screen->_profileHome->gameObject()->activeSelf());
    ASSERT_EQ(chooser->Slots().size(), 3u);
    // The slots' icons come through the avatar loader: the sample content holds MaleTrainer_1's
    // record only, so the other slots keep their image and the missing records are logged.
    Strings icons;
    for (const auto& slot : chooser->Slots())
        icons.push_back(slot->gameObject()->name() + "=" + SpriteName(slot->IconImage()));
    EXPECT_EQ(icons, (Strings{"MaleTrainer_1=MaleTrainer_1_Icon", "FemaleTrainer_1=", "Robot_1="}));
    EXPECT_TRUE(logs.Contains(log::Level::Error, "Failed to load asset 'Robot_1'")) << logs.Text();
    EXPECT_EQ(SpriteName(chooser->_userImage), "") << "the account has no avatar yet";

    // Confirming with nothing chosen does nothing.
    ASSERT_TRUE(Do(driver.Click("Profile:ProfileScreen/AvatarChooser/ConfirmButton")));
    Settle();
    EXPECT_EQ(ServerAvatar(), "");
    EXPECT_TRUE(chooser->gameObject()->activeSelf());

    const char* trainer = "Profile:ProfileScreen/AvatarChooser/Avatars/MaleTrainer_1";
    ASSERT_TRUE(Do(driver.Click(trainer)));
    EXPECT_EQ(chooser->SelectedAvatar().first, "MaleTrainer_1");
    auto slot = chooser->SelectedAvatar().second;
    EXPECT_TRUE(slot->Highlight()->activeSelf());
    // The chosen slot grows over a short time, so its size is read after 0.2 s.
    StepSeconds(0.2);
    EXPECT_FLOAT_EQ(slot->gameObject()->transform().localScale.x, 1.1f);
    // A second click on the same slot must not toggle it off.
    ASSERT_TRUE(Do(driver.Click(trainer)));
    StepSeconds(0.2);
    EXPECT_TRUE(slot->Highlight()->activeSelf()) << "a selected slot stays selected";
    EXPECT_FLOAT_EQ(slot->gameObject()->transform().localScale.x, 1.1f);

    // Closing keeps the choice; confirming after reopening applies it.
    ASSERT_TRUE(Do(driver.Click("Profile:ProfileScreen/AvatarChooser/CloseButton")));
    EXPECT_TRUE(screen->_profileHome->gameObject()->activeSelf());
    // Closing puts the slot back to its normal size although it remains the selected one.
    EXPECT_FLOAT_EQ(slot->gameObject()->transform().localScale.x, 1.0f);
    EXPECT_EQ(chooser->SelectedAvatar().first, "MaleTrainer_1");
    int switches = 0;
    // Counts the announcements, so that a confirmation sending none, or more than one, is noticed.
    listeners.Add<AvatarSwitchEvent>([&](const AvatarSwitchEvent&) { ++switches; });
    ASSERT_TRUE(Do(driver.Click("Profile:ProfileScreen/Page/AvatarButton")));
    ASSERT_TRUE(Do(driver.Click("Profile:ProfileScreen/AvatarChooser/ConfirmButton")));
    Settle();
    EXPECT_EQ(ServerAvatar(), "MaleTrainer_1");
    // Writing the avatar must leave the rest of the account as it was, here the username.
    EXPECT_EQ(server->FindAccount(userId)->User.Username, "mira");
    EXPECT_EQ(switches, 1);
    // Confirming uses the choice up, while closing kept it. It also returns to the page by itself.
    EXPECT_TRUE(chooser->SelectedAvatar().first.empty());
    EXPECT_FALSE(chooser->gameObject()->activeSelf());
    EXPECT_TRUE(screen->_profileHome->gameObject()->activeSelf());
    // With an avatar in the account the picture takes the placeholder's place at once, without a
    // new opening.
    EXPECT_TRUE(chooser->_userImage->gameObject()->activeSelf());
    EXPECT_FALSE(chooser->_placeHolder->activeSelf());
    EXPECT_EQ(SpriteName(chooser->_userImage), "MaleTrainer_1_Icon");

    // The next opening shows the account's avatar instead of the placeholder.
    screen->CloseSelf();
    Settle();
    // A fresh screen has no choice to fall back on, so the picture can only come from the account.
    screen = OpenProfile();
    EXPECT_TRUE(screen->_profileAvatarPopup->_userImage->gameObject()->activeSelf());
    EXPECT_EQ(SpriteName(screen->_profileAvatarPopup->_userImage), "MaleTrainer_1_Icon");
}

TEST_F(ProfileScreenTest, TheNameButtonOpensTheTrainerNamePopupOverTheProfile) {
    auto screen = OpenProfile();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(Do(driver.Click("Profile:ProfileScreen/ChangeNameButton")));
    Settle();
    // The history lists the open screens from the bottom up. Profile stays in it, because the name
    // popup is added on top and doesn't replace it.
    EXPECT_EQ(History(), (Strings{"Home", "Profile", "ChangeDisplayName"}));
    EXPECT_TRUE(ui->History().back().Spec.IsAdditive);
    // The topmost screen is closed first, which leaves the profile in front to take the next
    // click.
    ui->ActiveScreen()->CloseSelf();
    Settle();
    // A click on the background beside the page closes the profile and leaves only Home.
    ASSERT_TRUE(Do(driver.Click("Profile:ProfileScreen/Background")));
    EXPECT_EQ(History(), Strings{"Home"});
}

}  // namespace
}  // namespace gorvane
