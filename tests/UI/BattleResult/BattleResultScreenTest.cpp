// The result screen over a finished match's battle service: it reads its own copy of the results
// (the leave ends the battle service), leaves the match once whatever happens while it shows
// them, and applies the level-up reward rules kept on the device.
#include <gtest/gtest.h>

#include "Audio/IAudioService.h"
#include "Backend/Services/IUserDatabaseService.h"
#include "Gameplay/Battle/BattleResultRewardIconData.h"
#include "Gameplay/Battle/IBattleService.h"
#include "Gameplay/Items/IItemService.h"
#include "Platform/Content/ContentSystem.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Prefs/Preferences.h"
#include "Platform/Services/ServiceLocator.h"
#include "UI/BattleResult/BattleResultScreen.h"
#include "UI/Core/ScreenSceneParts.h"
#include "tests/Support/IdleMatchmakingService.h"
#include "tests/Support/MonsterDoubles.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane {
namespace {

// Keeps a match's outcome in public fields, so that a test can set it directly. Many accessors
// return references to those fields, so a caller that holds on to one sees it emptied by End().
// Only values copied before the leave outlive it.
class FinishedBattle : public IBattleService {
public:
    // True is a win, false a defeat, and empty means the match's scope has ended, which the first
    // test uses to prove that End() ran.
    std::optional<bool> winner;
    std::vector<float> exp, toNext;
    float pot = 0;
    std::vector<MissionDbo> post, pre;
    std::string enemyName = "Trainer";
    std::shared_ptr<UserPresence> enemy;
    std::vector<RoundResult> rounds;
    BattleMonstersData monsters;
    AnimationSetMap animations;
    MonsterMap spawned;
    std::vector<MonsterDbo> updated;

    // What the end of the match's scope does to it.
    void End() {
        // The next screen opened on this object would find no winner, pot or enemy, so a test that
        // opens several screens has to set them again. The fields toNext, animations and spawned
        // keep their values.
        winner.reset();
        exp.clear();
        pot = 0;
        post.clear();
        pre.clear();
        enemyName.clear();
        enemy.reset();
        rounds.clear();
        monsters = {};
        updated.clear();
    }

    std::optional<bool> IsWinner() const override { return winner; }
    std::vector<float>& expEarned() override { return exp; }
    std::vector<float>& expToNextLevel() override { return toNext; }
    float& LootpotWon() override { return pot; }
    std::vector<MissionDbo>& postBattleMissionData() override { return post; }
    std::vector<MissionDbo>& preBattleMissionData() override { return pre; }
    void SetupResultBattleScreenQuit() override {}
    // Hands back empty data in a finished task and leaves the monsters field alone, so a caller
    // that awaits it has nothing to wait for.
    tasks::Task<BattleMonstersData> SetupMonstersAsync(LoadingInfoMessage) override {
        return tasks::FromResult(BattleMonstersData{});
    }
    std::string& EnemyName() override { return enemyName; }
    std::shared_ptr<UserPresence>& Enemy() override { return enemy; }
    const std::vector<RoundResult>& RoundResults() const override { return rounds; }
    BattleMonstersData BattleMonsters() const override { return monsters; }
    AnimationSetMap& MonsterAnimationSets() override { return animations; }
    const MonsterMap& Monsters() const override { return spawned; }
    const std::vector<MonsterDbo>& UpdatedMonsters() const override { return updated; }
};

// Ends the battle service on the leave, as the match scope does.
class LeavingMatchmaking : public testing::IdleMatchmakingService {
public:
    // Null until the fixture's constructor links it, hence the check before End() is called.
    std::shared_ptr<FinishedBattle> battle;
    int leaves = 0;
    // Ends the battle before the task is returned, not when it is awaited. Whatever the caller
    // reads from the battle service after this call is already empty.
    tasks::Task<void> LeaveMatchAsync() override {
        ++leaves;
        if (battle)
            battle->End();
        return tasks::CompletedTask();
    }
};

class QuietAudio : public IAudioService {
public:
    // PlayAudio appends to both lists, so entry i of each describes the same call as long as
    // neither is cleared alone.
    std::vector<std::string> played;
    std::vector<float> times;
    void PlayAudio(std::shared_ptr<AudioData> data, VolumeTypes,
                   std::vector<AudioHandle>*) override {
        // A call without data or without a clip is recorded as an empty name, so it still counts
        // and makes a comparison of the list fail.
        played.push_back(data && data->AudioClip() ? data->AudioClip()->name() : "");
        times.push_back(static_cast<float>(engine::CurrentTime().time));
    }
    void PlayUiAudioData(UIAudioNames) override {}
    void StopAudio(const std::string&) override {}
    void StopAllAudios() override {}
    void ClearSFX() override {}
};

// Both lookups finish at once with a null item, so the screen is shown without any item data.
class NoItems : public IItemService {
public:
    tasks::Task<std::shared_ptr<ItemData>> GetItemDataAsync(std::string) override {
        return tasks::FromResult(std::shared_ptr<ItemData>());
    }
    tasks::Task<std::shared_ptr<ItemData>> GetItemDataByExactlyIdAsync(std::string) override {
        return tasks::FromResult(std::shared_ptr<ItemData>());
    }
    std::string StaminaPotionItemId() const override { return {}; }
    void Dispose() override {}
};

// Counts the layouts of the battle team.
class CountingRoster : public testing::IdleMonsterPersistence {
public:
    int layouts = 0;
    tasks::Task<MonsterList> SpawnTheMonsters(
        std::vector<MonsterDbo>& team, std::vector<std::shared_ptr<MonsterSpawnSystemSettings>> s,
        std::vector<std::shared_ptr<SpawnPoints>> near,
        std::vector<std::shared_ptr<SpawnPoints>> far) override {
        // Counts first and then forwards to the base class, so the caller still gets the idle
        // roster's own result.
        ++layouts;
        return IdleMonsterPersistence::SpawnTheMonsters(team, s, near, far);
    }
};

// One object fills two roles, the user database and the monster growth, and the fixture hands it
// to RegisterUserData for them.
class LevelRewards : public testing::RosterDatabase, public testing::FakeMonsterGrowth {
public:
    tasks::Task<std::shared_ptr<LevelRewardMap>> FetchMonsterLevelRewards() override {
        // The map is empty but not null: a lookup in it is valid and finds no reward for any
        // level.
        return tasks::FromResult(std::make_shared<LevelRewardMap>());
    }
};

// Starts from a match won against the computer, with one round and no pot. Tests change the battle
// before calling Open, because Open runs Setup and the leave that follows wipes the service.
class BattleResultScreenTest : public testing::WorldTest {
protected:
    BattleResultScreenTest() {
        // The doubles declared below already exist here, since default member initialisers run
        // before the constructor's body.
        auto* locator = services::ServiceLocator::Current();
        RegisterUserData(*locator, database);
        locator->Register<IMonsterPersistence>(persistence);
        locator->Register<IAudioService>(audio);
        locator->Register<IBattleService>(battle);
        locator->Register<IItemService>(items);
        locator->Register<IMatchmakingService>(matchmaking);
        // Must be the same object as the registered battle service. Otherwise a leave would end a
        // battle the screen never read.
        matchmaking->battle = battle;
        battle->winner = true;
        battle->enemy = std::make_shared<UserPresence>();
        // The first test expects the report button to be disabled for this id. The second test
        // replaces it with a player's id and expects the button enabled.
        battle->enemy->UserId = json::Text("npc");
        battle->rounds.emplace_back(true, 0, std::vector<float>{5}, 0, 0);
    }

    // The screen with what its set-up reads; the reward icons name `iconKey`.
    std::shared_ptr<BattleResultScreen> Open(const std::string& iconKey = "IC_Reward_GVT") {
        auto screen = scene_parts::AddScreenRoot<BattleResultScreen>("BattleResultScreen");
        auto& root = *screen->gameObject();
        screen->_resultText = scene_parts::AddLabel(root, "Result");
        screen->_opponentNameText = scene_parts::AddLabel(root, "Opponent");
        screen->_reportButton = scene_parts::AddButton(root, "ReportButton", "Report");
        screen->_rewardContainer = engine::GameObject::Create("Rewards", &root);
        // Its active state is how the tests tell whether a loot pot was won: active means none.
        screen->_lockRewardObject = scene_parts::Child(*screen->_rewardContainer, "Lock");
        // Builds the content of a card. The tests read the amount through _rewardText, so the
        // label has to be assigned here.
        screen->_rewardCardTemplate = {"Card", [](engine::GameObject& card) {
                                           card.AddComponent<RewardCardView>()->_rewardText =
                                               scene_parts::AddLabel(card, "Amount");
                                       }};
        // A length of 3.9 tells cutting from rounding: the music delay must come out as 3 seconds,
        // not 4. The defeat clip's 2.5 is cut to 2.
        screen->_backgrounVictoryAudioData = AudioData::Create("BattleVictoryMusic", 3.9f);
        screen->_backgroundDefeatAudioData = AudioData::Create("BattleDefeatMusic", 2.5f);
        screen->_backgroundAudioData = AudioData::Create("LobbyMusic", 60, true);
        auto icons = std::make_shared<BattleResultRewardIconData>();
        icons->coinRewardIcon = content::AssetReference(iconKey);
        icons->missionRewardsIcon = content::AssetReference(iconKey);
        screen->rewardsIconData = icons;
        // Has to come last, because a part assigned after it would be missing while it runs.
        screen->Setup();
        return screen;
    }

    std::shared_ptr<LevelRewards> database = std::make_shared<LevelRewards>();
    std::shared_ptr<CountingRoster> persistence = std::make_shared<CountingRoster>();
    std::shared_ptr<QuietAudio> audio = std::make_shared<QuietAudio>();
    std::shared_ptr<FinishedBattle> battle = std::make_shared<FinishedBattle>();
    std::shared_ptr<NoItems> items = std::make_shared<NoItems>();
    std::shared_ptr<LeavingMatchmaking> matchmaking = std::make_shared<LeavingMatchmaking>();
};

TEST_F(BattleResultScreenTest, TheScreenShowsItsOwnCopyAfterTheLeaveHasEndedTheBattle) {
    battle->pot = 25000;
    MissionDbo before, after;
    // The mission goes from open to completed during the battle, which is what earns the second
    // card with its 40.
    before.Completed = false;
    after.Completed = true;
    after.Reward = 40;
    battle->pre = {before};
    battle->post = {after};
    // Installed before Open, so that the icon references can be resolved once the screen starts to
    // show rewards.
    content::ContentSystem::Install(
        content::ContentSystem::Create(content::ContentSettings::FromEnvironment()));
    auto screen = Open();
    ASSERT_TRUE(RunUntil([&] { return matchmaking->leaves > 0; }, 600));
    // The outcome is ignored here on purpose: if the cards do not arrive, the size check below
    // fails with its own message.
    RunUntil([&] { return screen->RewardCards().size() == 2; }, 600);

    EXPECT_EQ(matchmaking->leaves, 1);
    EXPECT_FALSE(battle->winner.has_value()) << "the leave ended the battle service";
    // By now the service has no winner and an empty enemy name, so both texts must come from
    // values read before the leave.
    EXPECT_EQ(screen->_resultText->PlainText(), "YOU WON");
    EXPECT_EQ(screen->_opponentNameText->PlainText(), "You played: @Trainer");
    EXPECT_FALSE(screen->_reportButton->interactable()) << "the computer cannot be reported";
    // An ASSERT, because the next lines index both cards.
    ASSERT_EQ(screen->RewardCards().size(), 2u) << "the loot pot, then the mission reward";
    EXPECT_EQ(screen->RewardCards()[0]->_rewardText->PlainText(), "25000");
    EXPECT_EQ(screen->RewardCards()[1]->_rewardText->PlainText(), "40");
    EXPECT_FALSE(screen->_lockRewardObject->activeSelf());
    // The service's own list is empty by this point, so the one entry can only be in the screen's
    // copy.
    EXPECT_EQ(screen->results().postBattleMissionData.size(), 1u);
    // Longer than the 3 second wait for the background music, and time enough for a second leave
    // to show itself.
    StepSeconds(5);
    EXPECT_EQ(matchmaking->leaves, 1) << "once per result screen";
    ASSERT_EQ(audio->played, (std::vector<std::string>{"BattleVictoryMusic", "LobbyMusic"}));
    EXPECT_NEAR(audio->times[1] - audio->times[0], 3.0f, 0.05f)
        << "the background music waits the whole seconds of the victory clip";
}

TEST_F(BattleResultScreenTest, TheMatchIsLeftTheTeamLaidOutAndTheMusicPlayedAlsoWhenShowingFails) {
    struct Case {
        const char* name;
        bool won;
        float pot;
        const char* iconKey;  // the loot pot icon: a key the content does not list fails
        bool lockShown;
    };
    // The lock goes away only for a win with a pot above zero: 1000 hides it, while 0 and a defeat
    // with 50000 keep it. No case gives a card, the first one because its icon cannot load.
    const Case cases[] = {
        {"a win with a pot whose icon cannot load", true, 1000, "NoSuchIcon", false},
        {"a win with no pot", true, 0, "NoSuchIcon", true},
        {"a defeat", false, 50000, "NoSuchIcon", true},
    };
    content::ContentSystem::Install(
        content::ContentSystem::Create(content::ContentSettings::FromEnvironment()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The doubles live through all cases while each case opens a new screen, so the counts
        // start again here.
        matchmaking->leaves = 0;
        persistence->layouts = 0;
        audio->played.clear();
        // The leave of the previous case has reset these, so they are filled again before Open.
        battle->winner = c.won;
        battle->pot = c.pot;
        battle->enemy = std::make_shared<UserPresence>();
        battle->enemy->UserId = json::Text("player-2");
        auto screen = Open(c.iconKey);
        ASSERT_TRUE(RunUntil([&] { return matchmaking->leaves > 0; }, 600));
        // Gives a second leave or a late card time to appear before the exact counts are checked.
        Step(30);
        EXPECT_EQ(matchmaking->leaves, 1);
        EXPECT_TRUE(screen->RewardCards().empty());
        EXPECT_EQ(screen->_lockRewardObject->activeSelf(), c.lockShown);
        EXPECT_EQ(screen->_resultText->PlainText(), c.won ? "YOU WON" : "DEFEATED");
        EXPECT_TRUE(screen->_reportButton->interactable()) << "a player can be reported";
        EXPECT_EQ(persistence->layouts, 1);
        // The lobby music follows only after the delay, 3 seconds for the victory clip and 2 for
        // the defeat clip, so it has to be waited for.
        ASSERT_TRUE(RunUntil([&] { return audio->played.size() == 2; }, 600));
        EXPECT_EQ(audio->played,
                  (std::vector<std::string>{c.won ? "BattleVictoryMusic" : "BattleDefeatMusic",
                                            "LobbyMusic"}));
        // The old screen must be gone before the next case, or its calls could end up in that
        // case's counts.
        engine::GameObject::Destroy(screen->gameObjectPtr());
        Step();
    }
}

TEST(BattleResultRulesTest, LevelRewardsNeedALevelAboveTheOneSeenLast) {
    using L = BattleResultScreen::LevelCheck;
    // Each row is the stored level, the current level and the expected answer. A stored 0 stands
    // for a monster not seen before, and a level below the stored one, as in 8 and 7, counts as
    // unchanged.
    const std::tuple<int, std::uint32_t, L> cases[] = {
        {0, 7, L::FirstSeen},  // the first time the screen sees the monster: no reward
        {7, 7, L::Unchanged}, {8, 7, L::Unchanged}, {7, 8, L::LevelUp},
        {7, 10, L::LevelUp},  // several levels in one battle: one reward, of the new level
    };
    for (const auto& [stored, level, expected] : cases)
        EXPECT_EQ(BattleResultScreen::CheckLevel(stored, level), expected)
            << stored << " -> " << level;
    // The id is joined in without separators. A changed format would no longer find the levels
    // already stored on a device.
    EXPECT_EQ(BattleResultScreen::LevelPreferenceKey("m-1"), "Monsterm-1Level");
}

TEST(BattleResultRulesTest, ExperienceBarsAndTheMusicDelayUseFractions) {
    // 30 of 120 fills a quarter, and 45.5 more makes 75.5 of 120, about 0.63. Whole-number
    // arithmetic would lose both fractions.
    const auto bar = XpBarController::FillFor(30, 120, 45.5f);
    EXPECT_FALSE(bar.maxLevel);
    EXPECT_FLOAT_EQ(bar.before, 0.25f);
    EXPECT_FLOAT_EQ(bar.after, 75.5f / 120.0f);
    // A need of 0 for the next level marks the highest level: the bar is full, and nothing is
    // divided by zero.
    const auto max = XpBarController::FillFor(500, 0, 10);
    EXPECT_TRUE(max.maxLevel);
    EXPECT_FLOAT_EQ(max.after, 1.0f);
    // Whole seconds are kept and turned into milliseconds: 3.9 gives 3000 and 0.5 gives 0.
    // Infinity needs its own answer, since converting it to an integer is undefined in C++.
    EXPECT_EQ(BattleResultScreen::MusicDelayMs(3.9f), 3000);
    EXPECT_EQ(BattleResultScreen::MusicDelayMs(0.5f), 0);
    EXPECT_EQ(BattleResultScreen::MusicDelayMs(std::numeric_limits<float>::infinity()), 0);
}

}  // namespace
}  // namespace gorvane
