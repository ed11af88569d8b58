/*
 * Drives the intro dialogue from the decision to play it up to the stored result, against a fake
 * player data service. Play asks the progress service, which looks at the device flag and then at
 * the fetched list, and opens the dialogue over Home if the intro is still due. The dialogue
 * reveals its pages letter by letter; Skip, or Next past the last page, writes the progress and
 * closes the screen once the write has completed. The effector that reveals the text is tested by
 * itself at the end.
 */
#include <gtest/gtest.h>

#include <optional>

#include "Backend/Services/IUserDatabaseService.h"
#include "Platform/Prefs/Preferences.h"
#include "Platform/Tasks/CompletionSource.h"
#include "Platform/UI/HeadlessDriver.h"
#include "UI/Core/UISystem.h"
#include "UI/Tutorial/IntroDialogueDataEvent.h"
#include "UI/Tutorial/IntroDialogueProgressSystem.h"
#include "UI/Tutorial/IntroDialogueScene.h"
#include "UI/Tutorial/IntroDialogueScreen.h"
#include "tests/Support/ScreenTestKit.h"
#include "tests/Support/UserDataFakes.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane {
namespace {

using testing::MakeScreenData;
using testing::ShownVisibility;
using Progress = IProgressData::SceneIntroDialoguesProgress;

// Allocates a new record per call, so two entries for the same scene can be changed independently.
std::shared_ptr<SceneIntroDialogueProgressDbo> Entry(const std::string& scene, bool done) {
    auto entry = std::make_shared<SceneIntroDialogueProgressDbo>();
    entry->SceneName = scene;
    entry->IsDone = done;
    return entry;
}

// The player data service's intro progress, with the game server's stored list.
class FakeUserDatabase : public testing::FakeProgress {
public:
    Progress server;  // what the game server stores
    // One list object serves the whole test, so a caller that kept the pointer from a fetch sees
    // later changes to the list through it.
    std::shared_ptr<Progress> cache = std::make_shared<Progress>();
    int fetches = 0;
    int writes = 0;
    bool failWrites = false;
    // While engaged, a write returns this source's task and stays pending until the test completes
    // it. It has to be set before the write starts.
    std::optional<tasks::CompletionSource<void>> heldWrite;

    tasks::Task<std::shared_ptr<const Progress>> FetchIntroDialoguesProgress() override {
        ++fetches;
        *cache = server;
        return tasks::FromResult(std::shared_ptr<const Progress>(cache));
    }
    tasks::Task<void> UserIntroDialogueProgression(
        std::shared_ptr<SceneIntroDialogueProgressDbo> progress) override {
        ++writes;
        bool found = false;
        // Updates the first entry for the scene; a scene not in the cache yet is appended after
        // the loop.
        for (auto& entry : *cache) {
            if (entry->SceneName == progress->SceneName) {
                entry->IsDone = progress->IsDone;
                found = true;
                break;
            }
        }
        if (!found)
            cache->push_back(progress);
        // A failed write is reported by the service itself; nothing reaches the server.
        if (!failWrites) {
            // The stored list is rebuilt from the cache, so an entry that was put in `server` but
            // not fetched before the write is lost.
            server.clear();
            for (const auto& entry : *cache)
                server.push_back(Entry(entry->SceneName, entry->IsDone));
        }
        // The counter and the lists are already updated here. Holding delays just the caller,
        // which lets a test watch the screen while its write is pending.
        if (heldWrite)
            return heldWrite->GetTask();
        return tasks::CompletedTask();
    }
};

class IntroDialogueTest : public testing::WorldTest {
protected:
    IntroDialogueTest() {
        testing::RegisterScreenScene("Home");
        engine().scenes().Register(kIntroDialogueScene, BuildIntroDialogueScene);
        ui = engine::GameObject::Create("UISystem")->AddComponent<UISystem>();
        RegisterUserData(locator(), database);
        IntroDialogueProgressSystem::Setup();
        service = services::GetService<IIntroDialogueProgressService>();
        // This name is both the preference key that Flag reads and the scene name under which
        // progress is stored, so the tests must use the same string for both.
        intro->_screenName = "HomeScreen";
        intro->_screenText = {"Hi", "Two", "Three"};
        Step();
        // With Home open the history has one entry. The tests therefore read a size of 2 as
        // dialogue open and 1 as dialogue closed.
        Await(ui->OpenScreenAsync(MakeScreenData("Home"), false, LoadingType::Default));
    }

    // The awaited task ends once the dialogue is open or the intro turns out not to be due; it
    // does not wait for the player to finish the pages.
    void Play(std::shared_ptr<ScreenIntroTextSO> data = nullptr) {
        Await(service->PlayIntroDialogue(data ? data : intro, database, &bus(), dialogueData));
    }
    // Null when the active screen is of another type, which is how a test can tell that no
    // dialogue is open.
    std::shared_ptr<IntroDialogueScreen> Dialogue() const {
        return std::dynamic_pointer_cast<IntroDialogueScreen>(ui->ActiveScreen());
    }
    // Needs an open dialogue, since the result of Dialogue() is dereferenced unchecked.
    std::string Shown() const { return Dialogue()->_dialogueText->_text->text(); }
    // A failed ASSERT leaves just this helper, so the calling test still runs its next line.
    void Click(const char* button) {
        const auto result = driver.Click(std::string("IntroDialogueScreen/Panel/") + button);
        ASSERT_TRUE(result.ok) << result.output;
    }
    // Runs frames until the page is shown whole.
    void RevealAll() {
        ASSERT_TRUE(RunUntil([&] { return Shown() == Dialogue()->CurrentPageText(); }));
    }
    // A missing key reads as 0, the same as a flag that is not set.
    int Flag() const { return prefs::Preferences::Instance()->GetInt("HomeScreen", 0); }

    std::shared_ptr<UISystem> ui;
    std::shared_ptr<FakeUserDatabase> database = std::make_shared<FakeUserDatabase>();
    std::shared_ptr<IIntroDialogueProgressService> service;
    std::shared_ptr<ScreenIntroTextSO> intro = std::make_shared<ScreenIntroTextSO>();
    std::shared_ptr<ScreenData> dialogueData = MakeScreenData(kIntroDialogueScene);
    // Frames run by the driver go through the fixture's Step, so its clicks and the test's own
    // steps advance the same world.
    ui::HeadlessDriver driver{[this](float delta) { Step(1, delta); }};
};

TEST_F(IntroDialogueTest, WhetherAnIntroIsStillToPlayComesFromTheDeviceFlagThenTheServer) {
    struct Case {
        const char* what;
        bool flagSet;
        std::vector<std::pair<const char*, bool>> server;
        bool play;
        int fetches;
        int flagAfter;
    };
    for (const Case& c : {
             // The server says not done, yet the intro is not played and nothing is fetched: a set
             // flag decides alone.
             Case{"flag set", true, {{"HomeScreen", false}}, false, 0, 1},
             Case{"done on the server",
                  false,
                  {{"Other", false}, {"HomeScreen", true}},
                  false,
                  1,
                  1},
             Case{"not done on the server", false, {{"HomeScreen", false}}, true, 1, 0},
             Case{"another screen only", false, {{"Other", true}}, true, 1, 0},
             Case{"no progress at all", false, {}, true, 1, 0},
         }) {
        SCOPED_TRACE(c.what);
        // One fixture serves the whole table, so flag, server list and fetch counter are reset for
        // each case.
        prefs::Preferences::Instance()->DeleteKey("HomeScreen");
        if (c.flagSet)
            prefs::Preferences::Instance()->SetInt("HomeScreen", 1);
        database->server.clear();
        for (const auto& [scene, done] : c.server)
            database->server.push_back(Entry(scene, done));
        database->fetches = 0;
        EXPECT_EQ(Await(service->IsPlayIntroDialogue(intro, database)), c.play);
        EXPECT_EQ(database->fetches, c.fetches);
        // The flag ends at 1 where it was set beforehand or where the server has HomeScreen as
        // done. A done entry for Other leaves it at 0.
        EXPECT_EQ(Flag(), c.flagAfter);
    }
    EXPECT_FALSE(Await(service->IsPlayIntroDialogue(nullptr, database)));
    // With the flag cleared, the false below comes from the missing database and not from the
    // device.
    prefs::Preferences::Instance()->DeleteKey("HomeScreen");
    EXPECT_FALSE(Await(service->IsPlayIntroDialogue(intro, nullptr)));
}

TEST_F(IntroDialogueTest, TheDialoguePagesLetterByLetterAndIsShownOncePerPlayer) {
    Play();
    ASSERT_NE(Dialogue(), nullptr);
    EXPECT_EQ(ui->HistorySize(), 2);
    // Laid over the screen, which is not dimmed.
    EXPECT_EQ(ShownVisibility(*std::dynamic_pointer_cast<UIScreen>(ui->History()[0].Screen)),
              VisibilityState::Interactable);
    EXPECT_EQ(Dialogue()->introDialogueData, intro);
    // The first letter is written as soon as the page opens; the second needs one interval more.
    EXPECT_EQ(Shown(), "H");
    // The next letter waits for the interval of wall-clock time, not for frames.
    Step(1, 0.001f);
    EXPECT_EQ(Shown(), "H");
    StepSeconds(0.05);
    EXPECT_EQ(Shown(), "Hi");

    Click("NextButton");
    EXPECT_EQ(Dialogue()->CurrentIndex(), 1);
    EXPECT_EQ(Shown(), "T");
    RevealAll();
    Click("NextButton");
    // The page's full text is compared here because the reveal has just begun and the label still
    // shows less than "Three".
    EXPECT_EQ(Dialogue()->CurrentPageText(), "Three");
    EXPECT_EQ(database->writes, 0);
    // The third page has not been revealed in full at this point: Next does not wait for the
    // reveal to end.
    Click("NextButton");  // past the last page: stored, then closed
    Step();
    EXPECT_EQ(database->writes, 1);
    ASSERT_EQ(database->server.size(), 1u);
    EXPECT_EQ(database->server[0]->SceneName, "HomeScreen");
    EXPECT_TRUE(database->server[0]->IsDone);
    EXPECT_EQ(ui->HistorySize(), 1);
    EXPECT_EQ(ShownVisibility(*std::dynamic_pointer_cast<UIScreen>(ui->ActiveScreen())),
              VisibilityState::Interactable);
    EXPECT_EQ(Flag(), 0);  // the flag waits for the next check

    // The next play reads the server, finds the intro done and sets the flag; later plays stop at
    // it.
    Play();
    EXPECT_EQ(ui->HistorySize(), 1);
    EXPECT_EQ(Flag(), 1);
    // Taken as a baseline because the earlier plays have fetched too; what matters is that the
    // next one adds nothing.
    const int fetches = database->fetches;
    Play();
    EXPECT_EQ(database->fetches, fetches);
    EXPECT_EQ(ui->HistorySize(), 1);
}

TEST_F(IntroDialogueTest, SkipOnTheFirstPageMarksTheIntroDoneLikeTheLastPage) {
    Play();
    Click("SkipButton");
    Step();
    EXPECT_EQ(ui->HistorySize(), 1);
    ASSERT_EQ(database->server.size(), 1u);
    EXPECT_TRUE(database->server[0]->IsDone);
}

TEST_F(IntroDialogueTest, PreviousOnTheFirstPageStaysAndRestartsTheReveal) {
    Play();
    // The page is shown whole first, so the lone "H" after the click proves that the reveal began
    // again.
    RevealAll();
    Click("PreviousButton");
    EXPECT_EQ(Dialogue()->CurrentIndex(), 0);
    EXPECT_EQ(Shown(), "H");
    Click("NextButton");
    Click("PreviousButton");
    EXPECT_EQ(Dialogue()->CurrentIndex(), 0);
}

TEST_F(IntroDialogueTest, SkipTextEffectShowsTheWholePageAndEndsTheReveal) {
    // Replaced before Play. The page has 24 characters, more than 0.07 seconds can reveal, so the
    // tap below lands in the middle of the reveal.
    intro->_screenText = {"A rather long first page"};
    Play();
    StepSeconds(0.07);
    EXPECT_LT(Shown().size(), intro->_screenText[0].size());
    Click("SkipTextEffectButton");
    EXPECT_EQ(Shown(), "A rather long first page");
    // A reveal still running would overwrite the full text with a shorter piece during this
    // second.
    StepSeconds(1);
    EXPECT_EQ(Shown(), "A rather long first page");
}

TEST_F(IntroDialogueTest, DataWithoutPagesShowsDotsAndTheFirstNextCloses) {
    intro->_screenText.clear();
    Play();
    // RevealAll waits for the label to equal CurrentPageText, so the dots must be the current
    // page's text as well as what the label shows.
    RevealAll();
    EXPECT_EQ(Shown(), "...");
    Click("NextButton");
    Step();
    EXPECT_EQ(ui->HistorySize(), 1);
    EXPECT_EQ(database->writes, 1);
}

TEST_F(IntroDialogueTest, AFailedWriteStillClosesAndTheIntroShowsAgainLater) {
    database->failWrites = true;
    Play();
    Click("SkipButton");
    Step();
    EXPECT_EQ(ui->HistorySize(), 1);
    // The entry went into the cache and not into the server list.
    EXPECT_TRUE(database->server.empty());
    // This play fetches again and copies the empty server list over the cache, so the entry left
    // there by the failed write is gone and the intro counts as still to play.
    Play();
    EXPECT_NE(Dialogue(), nullptr);
    EXPECT_EQ(Flag(), 0);
}

TEST_F(IntroDialogueTest, CloseRequestsWhileOneIsPendingAreIgnored) {
    // Engaged before Skip is tapped, so the write that the tap starts is the one that hangs.
    database->heldWrite.emplace();
    Play();
    Click("SkipButton");
    // On its way out the dialogue takes no more taps; a close asked for in code is ignored.
    EXPECT_FALSE(driver.Click("IntroDialogueScreen/Panel/SkipButton").ok);
    Dialogue()->CloseSelf();
    // Several frames pass so that a second close, had it been accepted, would show up as a second
    // write.
    Step(3);
    EXPECT_EQ(database->writes, 1);
    EXPECT_EQ(ui->HistorySize(), 2);  // still open while the write runs
    database->heldWrite->TrySetResult();
    Step();
    EXPECT_EQ(ui->HistorySize(), 1);
    EXPECT_EQ(database->writes, 1);
}

TEST_F(IntroDialogueTest, WithoutTheDialogueServicesTheScreenReactsToNothing) {
    // Removed before the screen opens, so the screen finds no progress service when it sets itself
    // up.
    locator().Clear<IProgressData>();
    // Opened straight through the UI system, because Play would go through the dialogue service
    // this test leaves out.
    Await(ui->OpenScreenAsync(ScreenSpec{dialogueData, true, false}, false, LoadingType::Default,
                              true));
    bus().Invoke(IntroDialogueDataEvent{intro});
    EXPECT_EQ(Dialogue()->introDialogueData, nullptr);
    EXPECT_EQ(bus().ListenerCount<IntroDialogueDataEvent>(), 0u);
    // With the button connected this press would move the dialogue on or close it; the index
    // staying at 0 shows that nothing listens.
    Dialogue()->_nextScreenButton->Press();
    EXPECT_EQ(Dialogue()->CurrentIndex(), 0);
}

TEST_F(IntroDialogueTest, WithoutAScreenManagerTheTextsAreStillAnnounced) {
    int heard = 0;
    // Connected before Play, because the event is sent while Play runs.
    bus().Keep(
        bus().Connect<IntroDialogueDataEvent>([&](const IntroDialogueDataEvent&) { ++heard; }));
    // This removes the locator entry alone. The UISystem object lives on, so its history can still
    // be read through `ui`.
    locator().Clear<IUIService>();
    Play();
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(ui->HistorySize(), 1);
}

TEST_F(IntroDialogueTest, TheIntroTextsLoadFromTheDataFolder) {
    auto home = LoadScreenIntroText("Home");
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->ScreenName(), "HomeScreen");
    EXPECT_FALSE(home->ScreenText().empty());
    // A key that leads out of the folder gives null, as a caller must expect.
    EXPECT_EQ(LoadScreenIntroText("../ScreenData/Welcome"), nullptr);
}

class TextEffectorTest : public testing::WorldTest {
protected:
    // Member initialisers run after the WorldTest base is constructed, so a world already exists
    // for the object created here.
    std::shared_ptr<TextEffector> effector = [] {
        auto object = engine::GameObject::Create("Text");
        auto component = object->AddComponent<TextEffector>();
        component->_interval = 10;
        return component;
    }();
    // Records the texts the label goes through. The first is taken before any frame runs, because
    // a reveal writes its first piece at once; after that a text is added when it differs from the
    // last one. The loop ends when the reveal completes, so pass one that will.
    std::vector<std::string> Steps(tasks::Task<void> reveal) {
        std::vector<std::string> steps{effector->_text->text()};
        while (!reveal.IsCompleted()) {
            StepSeconds(0.01);
            if (steps.back() != effector->_text->text())
                steps.push_back(effector->_text->text());
        }
        return steps;
    }
};

TEST_F(TextEffectorTest, LettersAreWholeCharactersAndWordsKeepTheirSpaces) {
    ASSERT_NE(effector->_text, nullptr);  // taken from its own object
    // In UTF-8 "á" takes two bytes and "✓" three, so the string has 8 bytes but 5 characters. The
    // five steps show that no character is ever cut in half.
    EXPECT_EQ(Steps(effector->DisplayTextLetterByLetter(
                  "Olá ✓", std::make_shared<tasks::CancellationTokenSource>())),
              (std::vector<std::string>{"O", "Ol", "Olá", "Olá ", "Olá ✓"}));
    // The two spaces enclose an empty word. It adds just its own space, giving "a ", "a  " and "a
    // b ", so the last word is followed by a space too.
    EXPECT_EQ(Steps(effector->DisplayTextWordByWord(
                  "a  b", std::make_shared<tasks::CancellationTokenSource>())),
              (std::vector<std::string>{"a ", "a  ", "a  b "}));
}

TEST_F(TextEffectorTest, ACancelledRevealStopsWithoutWriting) {
    auto source = std::make_shared<tasks::CancellationTokenSource>();
    auto reveal = effector->DisplayTextLetterByLetter("abcdef", source);
    // Long enough to start the reveal but too short for six letters, so the cancel comes in the
    // middle.
    StepSeconds(0.025);
    source->Cancel();
    // Copied at the moment of the cancel, as the label itself could still change during the wait
    // below.
    const std::string shown = effector->_text->text();
    EXPECT_LT(shown.size(), 6u);
    StepSeconds(0.2);
    EXPECT_TRUE(reveal.IsCompleted());
    EXPECT_EQ(effector->_text->text(), shown);
}

}  // namespace
}  // namespace gorvane
