// The client as it runs: analytics, the cloud-services start and the intro dialogues in the
// composition, with the local services writing their files in the (temporary) user data folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Backend/Events/CatalogueEvents.h"
#include "Backend/Events/MatchEvents.h"
#include "Backend/Events/SessionEvents.h"
#include "Backend/Services/IAnalyticsService.h"
#include "Backend/Services/IAuthenticationService.h"
#include "Backend/Services/IUserDatabaseService.h"
#include "Platform/Analytics/Attribution.h"
#include "Platform/Analytics/ProductAnalytics.h"
#include "Platform/Cloud/CloudServices.h"
#include "Platform/Device/Device.h"
#include "Platform/Device/UserData.h"
#include "Platform/Prefs/Preferences.h"
#include "UI/Tutorial/IIntroDialogueProgressService.h"
#include "UI/Tutorial/ScreenIntroTextSO.h"
#include "app/FrontEnd.h"
#include "app/ScreenDataFiles.h"
#include "core/UI/FinishedLoadingEvent.h"
#include "tests/Backend/Analytics/AnalyticsTestSupport.h"
#include "tests/Platform/Analytics/EventFileSupport.h"
#include "tests/Support/UserDataFakes.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane {
namespace {

using Strings = std::vector<std::string>;

// Fixture for both kinds of test below: RunMainJob brings a real client up to the pregame screen,
// PlayASession then raises the events other subsystems would raise, and File and Names read back
// what the services wrote to the user data folder.
class MainJobAnalyticsTest : public testing::WorldTest {
protected:
    // Boots the client and runs its main job.
    void RunMainJob(bool consentStored) {
        // Only the consented run sets the preference. In the other run the login still asks, and
        // the script's own click answers it, hence the different failure counts expected below.
        if (consentStored)
            prefs::Preferences::Instance()->SetInt("ConsentGiven", 1);
        // The embedded server lives as long as the test process: every run signs in as the same
        // guest device (a new device would find the job's user name taken).
        device::OverrideDeviceUniqueIdentifier("main-job-device");
        // The preference and the device identifier are set before this call so that startup
        // already sees them.
        frontEnd.Boot();
        std::ifstream file(std::filesystem::path(GORVANE_SOURCE_DIR) / "app/scripts/main-job.txt");
        // The ASSERT macros return from the enclosing function, which is why this helper returns
        // void. They end the helper, not the test that called it.
        ASSERT_TRUE(file);
        std::stringstream text;
        text << file.rdbuf();
        // The job up to the pregame screen's Home button (the home screen has its own tests).
        std::string until = text.str();
        // If the script no longer contains this click, find gives npos and substr keeps the whole
        // text, so the job would run past the pregame screen.
        until = until.substr(0, until.find("click PregameScreen/HomeButton"));
        std::istringstream job(until);
        std::ostringstream out;
        frontEnd.Run(job, out, false);
        // With consent stored the login asks nothing, so the job's answer finds no question.
        ASSERT_EQ(frontEnd.failures(), consentStored ? 1 : 0) << out.str();
        // The count alone does not tell which command failed, so the output must also name the
        // consent popup's button.
        if (consentStored)
            EXPECT_NE(out.str().find("click 'AuthenticationScreen/ConsentPopup/ContinueButton'"),
                      std::string::npos)
                << out.str();
        ASSERT_NE(out.str().find("active: Pregame"), std::string::npos) << out.str();
    }
    // What the other subsystems report during a session (the main job has signed in).
    void PlayASession() {
        // One completed mission in the end message accounts for the single mission entry expected
        // at the end of each event list.
        MissionDbo mission;
        mission.Id = "m1";
        mission.Name = "Win a battle";
        mission.Completed = true;
        mission.StartTime = 1000;
        mission.FinishTime = 1600;
        EndMatchMessage end;
        end.MissionDbo = {mission};

        // The four reports are made in the order in which the consent test expects their names:
        // screen started, screen ended, purchase, mission ended.
        bus().Invoke(FinishedLoadingEvent(true, ScreensRecorded::home, 0.75f));
        services::GetService<IAnalyticsService>()->RecordScreenEnded(
            ScreensRecorded::home, ReasonsToEnded::click_button, 4, "StoreButton");
        bus().Invoke(AfterValidatePurchaseEvent{"200 Credits", testing::MakeProduct()});
        bus().Invoke(EndMatchMessageReceivedEvent(end));
        Step(2);
    }
    std::filesystem::path File(std::string_view name) const {
        return device::UserDataFolder() / name;
    }
    // Keeps file order and repeats, so comparing the result with a list checks the order and
    // number of events as well as their names.
    Strings Names(std::string_view file, const char* kind) const {
        Strings names;
        for (const auto& line : analytics::testing::ReadJsonLines(File(file)))
            if (line["kind"] == kind)
                names.push_back(line["name"]);
        return names;
    }

    // Built from the base fixture's world, and as a derived member destroyed before it.
    app::FrontEnd frontEnd{world()};
};

TEST_F(MainJobAnalyticsTest, WithConsentStoredTheEventFilesCarryTheFixedNames) {
    RunMainJob(true);
    PlayASession();
    EXPECT_EQ(Names(analytics::kAnalyticsEventsFile, "consent"), Strings{"dataCollectionStarted"});
    // Seven names in all: the first three come from the main job, the last four from PlayASession.
    EXPECT_EQ(Names(analytics::kAnalyticsEventsFile, "custom"),
              (Strings{"authenticationUser", "screenStarted", "screenEnded", "screenStarted",
                       "screenEnded", "transactionEnded", "missionEnded"}));
    // The same seven moments in the same order, under this file's own names.
    EXPECT_EQ(Names(analytics::kAttributionEventsFile, "event"),
              (Strings{"login", "screen_started", "screen_ended", "screen_started", "screen_ended",
                       "purchase", "mission_ended"}));
    const std::string text = analytics::testing::ReadText(File(analytics::kAnalyticsEventsFile)) +
                             analytics::testing::ReadText(File(analytics::kAttributionEventsFile));
    for (const char* secret : {"RECEIPT-SECRET", "token-SECRET", "local-attribution-key"})
        EXPECT_EQ(text.find(secret), std::string::npos) << secret;
}

TEST_F(MainJobAnalyticsTest, WithoutConsentNothingIsRecorded) {
    RunMainJob(false);
    PlayASession();
    // The cloud services still write their one state entry without consent, whereas the two event
    // files must not exist at all, not even empty.
    EXPECT_EQ(Names(cloud::kCloudEventsFile, "state"), Strings{"initialized"});
    EXPECT_FALSE(std::filesystem::exists(File(analytics::kAnalyticsEventsFile)));
    EXPECT_FALSE(std::filesystem::exists(File(analytics::kAttributionEventsFile)));
}

// Remembers the progress it is given, as the player's stored list.
class StoredProgress : public testing::FakeProgress {
public:
    std::shared_ptr<SceneIntroDialoguesProgress> list =
        std::make_shared<SceneIntroDialoguesProgress>();
    // Appends without looking for duplicates, so a dialogue saved twice would show up as a second
    // entry.
    tasks::Task<void> UserIntroDialogueProgression(
        std::shared_ptr<SceneIntroDialogueProgressDbo> progress) override {
        list->push_back(progress);
        return tasks::CompletedTask();
    }
    tasks::Task<std::shared_ptr<const SceneIntroDialoguesProgress>> FetchIntroDialoguesProgress()
        override {
        // Hands out the same list as a read-only view, not a copy, so progress stored later is
        // visible through it.
        return tasks::FromResult(std::shared_ptr<const SceneIntroDialoguesProgress>(list));
    }
};

TEST_F(MainJobAnalyticsTest, AScreensIntroDialogueOpensOverItOnceAndIsLeftBySkip) {
    RunMainJob(false);
    auto progress = std::make_shared<StoredProgress>();
    RegisterUserData(locator(), progress);
    auto intro = LoadScreenIntroText("Home");
    auto dialogue = app::LoadScreenData("IntroDialogue");
    ASSERT_TRUE(intro && dialogue);
    auto service = services::GetService<IIntroDialogueProgressService>();
    ASSERT_NE(service, nullptr);

    // Not awaited, because the commands that drive and close the dialogue follow in this same test
    // body.
    service->PlayIntroDialogue(intro, progress, &bus(), dialogue).Forget();
    ASSERT_TRUE(frontEnd.ExecuteLine("wait-screen IntroDialogue").ok);
    ASSERT_TRUE(frontEnd.ExecuteLine("wait 120").ok);
    const std::string state = frontEnd.ExecuteLine("state").output;
    // The closing quote is part of the search, so the label must show exactly the first text,
    // complete, by the end of the wait.
    EXPECT_NE(state.find("IntroDialogueScreen/Panel/DialogueText: label text=\"" +
                         intro->ScreenText()[0] + "\""),
              std::string::npos)
        << state;
    // Pregame stays in the history beneath the additive dialogue, which is why skipping leads back
    // to it.
    EXPECT_NE(state.find("history: Pregame, IntroDialogue (additive)"), std::string::npos) << state;

    ASSERT_TRUE(frontEnd.ExecuteLine("click IntroDialogueScreen/Panel/SkipButton").ok);
    ASSERT_TRUE(frontEnd.ExecuteLine("wait-screen Pregame").ok);
    ASSERT_EQ(progress->list->size(), 1u);
    EXPECT_EQ((*progress->list)[0]->SceneName, "HomeScreen");

    // Asked again with the same text and progress, the service must now decline. The skip has left
    // its mark both in the stored list and in the preferences, under the same scene name.
    EXPECT_FALSE(Await(service->IsPlayIntroDialogue(intro, progress)));
    EXPECT_EQ(prefs::Preferences::Instance()->GetInt("HomeScreen"), 1);
}

}  // namespace
}  // namespace gorvane
