// The pre-battle screen in the overlay's battle container: the entry animation, the two sides
// with their portraits, and the countdown.
#include <gtest/gtest.h>

#include "Audio/IAudioService.h"
#include "Platform/Services/ServiceLocator.h"
#include "UI/Loading/BattleLoading.h"
#include "UI/MonsterOverview/NavigationWidgets.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane {
namespace {

// Plays nothing, but has to be registered: the last test shows that the screen does not do its
// work without an audio service.
class QuietAudio : public IAudioService {
public:
    void PlayAudio(std::shared_ptr<AudioData>, VolumeTypes, std::vector<AudioHandle>*) override {}
    void PlayUiAudioData(UIAudioNames) override {}
    void StopAudio(const std::string&) override {}
    void StopAllAudios() override {}
    void ClearSFX() override {}
};

// The first monster gets no genesis and the later ones get Water and Fire, so one side covers both
// the empty list and the choice of the first entry. Side("Ann", 3) gives "Ann pet 0" to "Ann pet
// 2".
BattleLoadingPlayerInfo Side(const std::string& name, int monsters) {
    BattleLoadingPlayerInfo side;
    side.Nickname = name;
    side.Rank = "Gold";
    for (int i = 0; i < monsters; ++i) {
        MonsterRoundCardType card;
        card.MonsterDbo.NftId = name + std::to_string(i);
        card.MonsterDbo.Nickname = name + " pet " + std::to_string(i);
        if (i > 0)
            card.MonsterDbo.Genesis = json::List<Genesis>{Genesis::Water, Genesis::Fire};
        side.Monsters.push_back(card);
    }
    return side;
}

class BattleLoadingTest : public testing::WorldTest {
protected:
    // The audio service is registered before any screen is made, and the counter listens on the
    // same bus as the screen. The subscription is kept in a field so that it lasts for the whole
    // test.
    BattleLoadingTest() {
        locator().Register<IAudioService>(std::make_shared<QuietAudio>());
        finished = bus().Connect<FinishedBattleLoadingScreenAnimationEvent>(
            [this](const FinishedBattleLoadingScreenAnimationEvent&) { ++entryEnds; });
    }
    // The container is off while the screen is built and goes on last. The message label is added
    // by hand in between, so it is in place before the screen becomes active and starts to listen.
    void Show() {
        container = engine::GameObject::Create("Battle");
        container->SetActive(false);
        screen = MakeBattleLoading(*container);
        screen->_loadingBattleText =
            engine::GameObject::Create("Message", container.get())->AddComponent<ui::Label>();
        container->SetActive(true);
    }
    // Returns the portraits in the order of the parent's children, which the tests match with the
    // order of the monsters. A child without the component would give a null entry.
    std::vector<std::shared_ptr<MonsterLoadingPortrait>> Portraits(bool enemy) const {
        const auto& parent = enemy ? screen->enemyPortraitParent : screen->playerPortraitParent;
        std::vector<std::shared_ptr<MonsterLoadingPortrait>> out;
        for (const auto& child : parent->children())
            out.push_back(child->GetComponent<MonsterLoadingPortrait>());
        return out;
    }
    // The timer's lines, each time it changes, over `seconds`.
    std::vector<std::string> TimerLines(double seconds) {
        // Looks at the text every 0.05 seconds, skips it while empty and keeps it if it differs
        // from the last line kept. A line that stays for a second is seen about twenty times but
        // listed once.
        std::vector<std::string> lines;
        for (double t = 0; t < seconds; t += 0.05) {
            const std::string& now = screen->timer->text();
            if (!now.empty() && (lines.empty() || lines.back() != now))
                lines.push_back(now);
            StepSeconds(0.05);
        }
        return lines;
    }

    std::shared_ptr<engine::GameObject> container;
    std::shared_ptr<BattleLoading> screen;
    int entryEnds = 0;
    services::Subscription finished;
};

TEST_F(BattleLoadingTest, TheEntryAnimationThenTheSidesThenSixCountdownLines) {
    Show();
    ASSERT_FALSE(screen->animPortraits->GetBool("ready"));
    bus().Invoke(LoadingBattleTextEvent{std::string("Preparing Monsters for Battle...")});
    EXPECT_EQ(screen->_loadingBattleText->text(), "Preparing Monsters for Battle...");
    // The set-up arrives before the animation was started: it waits for it.
    bus().Invoke(SetupBattleLoadingUIEvent{Side("Ann", 3), Side("Bob", 1), {}});
    // Two seconds are more than the whole entry animation takes, so an empty name afterwards means
    // that the set-up is really waiting and not just slow.
    StepSeconds(2);
    EXPECT_EQ(screen->playerName->text(), "");
    bus().Invoke(StartBattleLoadingScreenAnimationEvent(""));
    StepSeconds(1.1);
    EXPECT_EQ(entryEnds, 1);
    EXPECT_EQ(screen->_battleLoadingAnimation->_foundImage->transform().anchoredPosition,
              (engine::Vector2{0, -100}));
    EXPECT_EQ(screen->_battleLoadingAnimation->_battleImage->transform().anchoredPosition,
              (engine::Vector2{0, 100}));
    // The entry animation is over but the pre-screen still covers the view; the sides follow after
    // a further pause, which the next step runs through.
    EXPECT_TRUE(screen->FinishedEntryAnimation());
    EXPECT_TRUE(screen->preScreen->activeSelf());

    StepSeconds(1.55);
    EXPECT_EQ(screen->playerName->text(), "Ann");
    EXPECT_EQ(screen->enemyName->text(), "Bob");
    EXPECT_EQ(screen->playerRank->text(), "Gold");
    EXPECT_FALSE(screen->preScreen->activeSelf());
    EXPECT_TRUE(screen->animPortraits->GetBool("ready"));
    const auto mine = Portraits(false), theirs = Portraits(true);
    ASSERT_EQ(mine.size(), 3u);
    ASSERT_EQ(theirs.size(), 1u);
    for (const auto& portrait : mine)
        EXPECT_EQ(portrait->_monsterPhoto->transform().localScale.x, 1.0f);
    // The enemy's photo is mirrored by a negative x scale so that it faces the other way; the
    // player's photos keep 1.
    EXPECT_EQ(theirs[0]->_monsterPhoto->transform().localScale.x, -1.0f);
    EXPECT_EQ(mine[1]->monsterName->text(), "Ann pet 1");
    EXPECT_EQ(mine[0]->gIcon->GenesisType(), Genesis::None) << "an empty genesis list";
    EXPECT_EQ(mine[1]->gIcon->GenesisType(), Genesis::Water) << "the first genesis";

    const std::vector<std::string> expected = {
        "Match starting in <color=#FFB000> 5 secs...</color>",
        "Match starting in <color=#FFB000> 4 secs...</color>",
        "Match starting in <color=#FFB000> 3 secs...</color>",
        "Match starting in <color=#FFB000> 2 secs...</color>",
        "Match starting in <color=#FFB000> 1 secs...</color>",
        "Match starting in <color=#FFB000> 0 secs...</color>",
        "Match starting <color=#FFB000>now</color>.",
    };
    // 6.5 seconds leave room for the six numbered lines from 5 to 0 and the final one. Comparing
    // the full list also catches a skipped number or a wrong order.
    EXPECT_EQ(TimerLines(6.5), expected);
}

TEST_F(BattleLoadingTest, ZeroSecondsToStartShowsOnlyTheLastStep) {
    Show();
    // Has to be set before the countdown begins. The set-up also comes after the entry animation
    // here, the reverse of the order in the test above.
    screen->secondsToStart = 0;
    bus().Invoke(StartBattleLoadingScreenAnimationEvent(""));
    StepSeconds(1.1);
    bus().Invoke(SetupBattleLoadingUIEvent{Side("Ann", 1), Side("Bob", 1), {}});
    StepSeconds(1.45);
    const std::vector<std::string> expected = {
        "Match starting in <color=#FFB000> 0 secs...</color>",
        "Match starting <color=#FFB000>now</color>.",
    };
    // A start value of 0 still gives the "0 secs" line before "now": the countdown includes zero,
    // as 5 gives six numbered lines.
    EXPECT_EQ(TimerLines(1.5), expected);
}

TEST_F(BattleLoadingTest, TheScreenListensOnlyWhileItsContainerIsOnAndHasItsServices) {
    Show();
    // While the container is off the start event must go unheard. The 1.1 seconds that follow are
    // the time in which the first test saw the animation finish.
    container->SetActive(false);
    bus().Invoke(StartBattleLoadingScreenAnimationEvent(""));
    StepSeconds(1.1);
    EXPECT_FALSE(screen->FinishedEntryAnimation());
    EXPECT_EQ(entryEnds, 0);

    // The service is taken away while the container is off, so the screen meets the null when it
    // is switched on again. The end event is then sent by hand, without an animation, and must
    // leave the screen's state alone.
    locator().Register<IAudioService>(nullptr);
    container->SetActive(true);
    bus().Invoke(FinishedBattleLoadingScreenAnimationEvent(""));
    EXPECT_FALSE(screen->FinishedEntryAnimation());
    EXPECT_TRUE(logs.Contains("BattleLoadingScreen Dispose called."));
}

}  // namespace
}  // namespace gorvane
