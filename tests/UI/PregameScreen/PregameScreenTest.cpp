// The pregame screen's work from the download to the Home button: its texts and bar on their
// frames, the order of the steps, the Home button, and the error path of a failed step.
#include <gtest/gtest.h>

#include "Platform/Engine/Engine.h"
#include "Platform/Services/ServiceLocator.h"
#include "Platform/Tasks/Unobserved.h"
#include "UI/Loading/LoadingScreen.h"
#include "core/UI/FinishedLoadingEvent.h"
#include "tests/UI/PregameScreen/PregameTestSupport.h"

namespace gorvane {
namespace {

using testing::PregameTest;

// Halves go to the even neighbour, so 12.5 gives 12, 42.5 gives 42 and 43.5 gives 44. As a float,
// 0.425f lies slightly above 0.425, and the product lands on exactly 42.5 only when it is rounded
// to float again. The same product kept in double is about 42.500001 and would round to 43, so
// this case also pins the precision of the calculation.
TEST(PregameProgressTest, ThePercentRoundsHalvesToTheEvenNeighbour) {
    struct Case {
        float progress;
        int percent;
    };
    for (const Case& c : {Case{0, 0}, Case{0.425f, 42}, Case{0.435f, 44}, Case{0.125f, 12},
                          Case{0.126f, 13}, Case{1.0f / 3.0f, 33}, Case{0.994f, 99}, Case{1, 100}})
        EXPECT_EQ(PregameScreen::ProgressPercent(c.progress), c.percent) << c.progress;
}

TEST_F(PregameTest, TheWorkRunsStepByStepUpToTheHomeButton) {
    std::vector<FinishedLoadingEvent> finished;
    // The listener has to be in place before the pregame opens, because the event is sent while
    // the screen is opening and would be missed afterwards.
    listeners.Add<FinishedLoadingEvent>(
        [&](const FinishedLoadingEvent& e) { finished.push_back(e); });
    OpenPregame();
    ASSERT_TRUE(screen);
    ASSERT_EQ(finished.size(), 1u) << "it reports at once that it is ready";
    EXPECT_TRUE(finished[0].NeedSession());

    ASSERT_EQ(download->keys.size(), 1u);
    EXPECT_EQ(download->keys[0], (std::vector<std::string>{"default", "MonsterSpriteAtlases"}));
    EXPECT_TRUE(logs.Contains(log::Level::Info, "file: PregameScreen:76 Setup() key: default"));
    ASSERT_EQ(audio->played.size(), 1u);
    EXPECT_EQ(audio->played[0].data, music);
    EXPECT_EQ(audio->played[0].type, VolumeTypes::Music);
    // The screen passes a list for the audio handles along with the music; the double notes just
    // that the pointer was not null.
    EXPECT_TRUE(audio->played[0].handles);
    EXPECT_FALSE(HomeShown());
    EXPECT_EQ(BarText(), "Loading 0%");

    // While the download runs the bar shows at most a third.
    download->percent = 0.995f;
    // The download is one of three equal parts, so 0.995 / 3 = 0.3317 shows as 33% while the info
    // text shows the download's own 99.50%. Twelve frames contain two refreshes of the bar text
    // and four of the info text, whatever frame the test starts on.
    Step(12);
    EXPECT_EQ(Info(), "We are downloading the game files, please wait a moment. 99.50% Completed");
    EXPECT_EQ(BarText(), "Loading 33%");
    EXPECT_EQ(atlases->preloads.Calls(), 0) << "nothing preloads before the download ends";

    // No frame is stepped between this call and the checks below, so the new text and both preload
    // calls must come directly from the event and the completed task.
    FinishDownload();
    EXPECT_TRUE(screen->FinishingDownload());
    EXPECT_EQ(Info(), "Loading Monsters assets to the game...");
    EXPECT_EQ(atlases->preloads.Calls(), 1);
    EXPECT_EQ(materials->preloads.Calls(), 1);

    // The bar is the mean of the download and the two preloads.
    atlases->progress = 0.5f;
    // (1 + 0.5 + 0.25) / 3 = 0.583, shown as 58%. The info text must stay on the monsters line
    // during these frames, which shows that the download text is no longer written over it.
    materials->progress = 0.25f;
    Step(12);
    EXPECT_EQ(BarText(), "Loading 58%");
    EXPECT_EQ(Info(), "Loading Monsters assets to the game...");
    // The bar's value runs on a scale of 0 to 100, not 0 to 1, and has to match the rounded
    // percent.
    EXPECT_NEAR(screen->_loadingBar->value(), 58, 0.01) << "the bar reaches its value";

    // Both preloads must end before the roster loads.
    atlases->progress = 1;
    // One finished preload is not enough. The three frames give a wrongly started roster load time
    // to show up before the count is checked.
    atlases->preloads.Last().TrySetResult();
    Step(3);
    EXPECT_EQ(roster->reloads.Calls(), 0);
    materials->progress = 1;
    // The second preload's completion moves the work on within this call, so the text, the log
    // entry and the roster load are checked without a step.
    materials->preloads.Last().TrySetResult();
    EXPECT_EQ(Info(), "Loading your Gorvanes...");
    EXPECT_TRUE(logs.Contains(log::Level::Info, "SetupMonsterSpriteAtlasAndMaterials LOADED"));
    ASSERT_EQ(roster->reloads.Calls(), 1);
    EXPECT_EQ(roster->optimize, std::vector<bool>{false});
    EXPECT_EQ(screen->_monsterPersistence->gameObject()->scenePtr(),
              engine().scenes().dontDestroyOnLoadScene())
        << "the roster object outlives the screen";

    // The result alone does not show the button: the work waits for one more frame, and the two
    // HomeShown() checks around Step() pin that wait.
    roster->reloads.Last().TrySetResult(true);
    EXPECT_FALSE(HomeShown()) << "a frame passes first";
    Step();
    EXPECT_TRUE(HomeShown());
    EXPECT_FALSE(screen->_loadingBarContainer->activeInHierarchy());
    EXPECT_TRUE(logs.Contains(log::Level::Info, "file: PregameLoadMonsters:41 ~ FinishPregame"));
    EXPECT_TRUE(errors.empty());
}

// The percent grows on every frame, so a text written on a wrong frame would differ from the last
// one and be recorded with that frame's number. The frame numbers are the engine's own count, so
// the rhythm does not depend on when the screen was opened.
TEST_F(PregameTest, TextsChangeOnEveryThirdFrameAndTheBarOnEverySixth) {
    OpenPregame();
    std::vector<std::int64_t> infoFrames, barFrames;
    std::string info = Info(), bar = BarText();
    for (int i = 0; i < 36; ++i) {
        // One point per frame makes every refresh visible. Between two bar refreshes the download
        // gains six points, which is 6 / 3 = 2 points on the bar, so rounding cannot hide a
        // change.
        download->percent = static_cast<float>(i + 1) / 100.0f;
        Step();
        const std::int64_t frame = engine().time().frameCount;
        if (Info() != info)
            infoFrames.push_back(frame);
        if (BarText() != bar)
            barFrames.push_back(frame);
        info = Info();
        bar = BarText();
    }
    // In 36 frames there are 12 info refreshes and 6 bar refreshes. The lower limits here leave
    // some slack and keep the loops from passing on empty lists.
    ASSERT_GE(infoFrames.size(), 10u);
    for (auto frame : infoFrames)
        EXPECT_EQ(frame % 3, 0) << frame;
    ASSERT_GE(barFrames.size(), 2u);
    for (auto frame : barFrames)
        EXPECT_EQ(frame % 6, 0) << frame;
}

TEST_F(PregameTest, WithAServiceMissingTheScreenShowsItsEditorStateAndDoesNothing) {
    // Each pass takes away one of the four services and leaves the other three registered. The
    // doubles are shared by the passes, so their empty records prove that none of the passes so
    // far started a download or music.
    for (int missing = 0; missing < 4; ++missing) {
        switch (missing) {
            case 0:
                locator().Clear<IAudioService>();
                break;
            case 1:
                locator().Clear<IDownloadService>();
                break;
            case 2:
                locator().Clear<IMonsterSpriteAtlasLoader>();
                break;
            case 3:
                locator().Clear<IMonsterMaterialLoader>();
                break;
        }
        // A value other than zero, so that a tick would write a visible text instead of leaving
        // the info empty.
        download->percent = 0.5f;
        OpenPregame();
        Step(12);
        EXPECT_TRUE(download->keys.empty()) << missing;
        EXPECT_TRUE(audio->played.empty()) << missing;
        if (missing < 2) {
            EXPECT_EQ(Info(), "") << "without the download service it never ticks";
        }
        EXPECT_EQ(screen->_tipsContainer->Tips().size(), 0u);
        screen->CloseSelf();
        Step(2);
        // All four are registered again, whichever was cleared, so the next pass lacks a single
        // service.
        locator().Register<IAudioService>(audio);
        locator().Register<IDownloadService>(download);
        locator().Register<IMonsterSpriteAtlasLoader>(atlases);
        locator().Register<IMonsterMaterialLoader>(materials);
    }
}

TEST_F(PregameTest, TheHomeButtonOpensTheHomeScreenAndClosesThePregame) {
    OpenPregame();
    FinishDownload();
    FinishPreloads();
    roster->reloads.Last().TrySetResult(true);
    Step(2);
    ASSERT_TRUE(HomeShown());
    ASSERT_TRUE(driver.Click("Pregame:PregameScreen/HomeButton").ok);
    EXPECT_EQ(audio->clicks, 1) << "with the common click sound";
    // The click just starts the change of screen; opening Home takes a number of frames, so the
    // test waits for the active screen's scene instead of counting them.
    ASSERT_TRUE(RunUntil([&] {
        return ui->ActiveScreen() && ui->ActiveScreen()->Scene() &&
               ui->ActiveScreen()->Scene()->name() == "Home";
    }));
    // The pregame closes as part of the same change, and the extra frames let its removal finish
    // before the history and IsDestroyed() are checked.
    Step(2);
    for (const auto& entry : ui->History())
        EXPECT_NE(entry.Screen, std::static_pointer_cast<IUIScreen>(screen))
            << "the pregame left the history";
    EXPECT_EQ(ui->History().back().Spec.Data->SceneName(), "Home");
    EXPECT_FALSE(ui->History().back().Spec.IsAdditive);
    ASSERT_NE(services::GetService<ILoadingService>(), nullptr) << "behind the Splash overlay";
    EXPECT_EQ(std::dynamic_pointer_cast<LoadingScreen>(services::GetService<ILoadingService>())
                  ->CurrentLoadingType(),
              LoadingType::Splash);
    EXPECT_TRUE(screen->IsDestroyed());
    // The fixture itself listens for ResponseErrorEvent and not for this event, so a listener left
    // here would belong to the closed screen.
    EXPECT_EQ(bus().ListenerCount<FinishDownloadEvent>(), 0u) << "its listeners are removed";
}

// A step that fails reports on the shared error path; its retry runs the step again, and the
// work goes on from there.
TEST_F(PregameTest, AFailedStepShowsTheErrorWithARetryInsteadOfLeavingTheScreenStuck) {
    // The two roster cases stay last, because the count of roster loads below compares with >=
    // RosterFails. The trailing underscore keeps the enum from hiding the fixture's Step().
    enum class Step_ { Download, AtlasPreload, MaterialPreload, RosterFails, RosterFalse };
    for (Step_ failing : {Step_::Download, Step_::AtlasPreload, Step_::MaterialPreload,
                          Step_::RosterFails, Step_::RosterFalse}) {
        SCOPED_TRACE(static_cast<int>(failing));
        // New doubles for each case start the call counts at zero. They must be registered before
        // the screen opens, as the locator still holds those of the previous case.
        download = std::make_shared<testing::FakeDownloadService>();
        atlases = std::make_shared<testing::FakeAtlasLoader>();
        materials = std::make_shared<testing::FakeMaterialLoader>();
        roster = std::make_shared<testing::PregameRoster>();
        locator().Register<IDownloadService>(download);
        locator().Register<IMonsterSpriteAtlasLoader>(atlases);
        locator().Register<IMonsterMaterialLoader>(materials);
        locator().Register<IMonsterPersistence>(roster);
        errors.clear();
        OpenPregame();

        // A generic lambda, because the download and the preloads are Pending<void> while the
        // roster's loads are Pending<bool>.
        const auto fail = [](auto& pending) {
            pending.Last().TrySetException(std::make_exception_ptr(std::runtime_error("broken")));
        };
        if (failing == Step_::Download) {
            fail(download->downloads);
        } else {
            FinishDownload();
            if (failing == Step_::AtlasPreload || failing == Step_::MaterialPreload) {
                // The other preload succeeds first, so the error comes from the chosen one alone.
                const bool atlasFails = failing == Step_::AtlasPreload;
                (atlasFails ? materials->preloads : atlases->preloads).Last().TrySetResult();
                fail(atlasFails ? atlases->preloads : materials->preloads);
            } else {
                FinishPreloads();
                if (failing == Step_::RosterFails)
                    fail(roster->reloads);
                else
                    roster->reloads.Last().TrySetResult(false);
            }
        }
        Step(3);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_FALSE(errors[0].ErrorMessage.Str().empty());
        // A roster load that answers false carries no exception, so there is no "broken" to find;
        // its message just has to be non-empty.
        if (failing != Step_::RosterFalse) {
            EXPECT_NE(errors[0].ErrorMessage.Str().find("broken"), std::string::npos)
                << errors[0].ErrorMessage.Str();
        }
        ASSERT_TRUE(errors[0].ErrorCallback);
        EXPECT_FALSE(HomeShown());
        if (failing == Step_::Download)
            EXPECT_EQ(atlases->preloads.Calls(), 0) << "a failed download announces nothing";

        // The player closes the popover: the step runs again and the work completes.
        errors[0].ErrorCallback();
        // A failed download is asked for again with the same keys, and the later steps then run
        // for the first time.
        if (failing == Step_::Download) {
            ASSERT_EQ(download->downloads.Calls(), 2);
            EXPECT_EQ(download->keys[1], download->keys[0]);
            FinishDownload();
            FinishPreloads();
        } else if (failing == Step_::AtlasPreload || failing == Step_::MaterialPreload) {
            // Both preloads run again, also the one that had succeeded, because they are retried
            // as one step.
            ASSERT_EQ(atlases->preloads.Calls(), 2);
            ASSERT_EQ(materials->preloads.Calls(), 2);
            FinishPreloads();
        }
        // The roster is loaded twice when it was the failing step. After an earlier failure the
        // first attempt did not reach it, so the count is 1.
        ASSERT_EQ(roster->reloads.Calls(), failing >= Step_::RosterFails ? 2 : 1);
        roster->reloads.Last().TrySetResult(true);
        Step(2);
        EXPECT_TRUE(HomeShown());
        // Still the first error: the successful retry must not report a second one.
        EXPECT_EQ(errors.size(), 1u);
        screen->CloseSelf();
        Step(2);
    }
}

}  // namespace
}  // namespace gorvane
