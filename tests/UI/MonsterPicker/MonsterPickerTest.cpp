// The all-monsters picker and the my-monsters screen: page counts and the cards each page shows,
// the level order that reverses equal levels, the genesis filter modes, the controls locked
// during a render and given back after it (a failed picture included), and the screen's two
// modes (home: default monster; lobby: pick for a team slot).
#include <gtest/gtest.h>

#include <algorithm>

#include "Backend/Events/PopoverEvents.h"
#include "Backend/Services/IUserDatabaseService.h"
#include "Gameplay/Monsters/IMonsterSpawnService.h"
#include "Platform/Render2D/RenderTexture.h"
#include "Rendering/CameraDeaphRendering.h"
#include "UI/MonsterOverview/MonsterScreenEvents.h"
#include "UI/MonsterPicker/PickerRules.h"
#include "UI/MyMonsters/MyMonsterScreen.h"
#include "UI/MyMonsters/MyMonstersScene.h"
#include "UI/Tutorial/ScreenIntroTextSO.h"
#include "UI/Tutorial/TutorialScreen.h"
#include "UI/Widgets/SharedWidgets.h"
#include "tests/Support/CountingIntros.h"
#include "tests/Support/MonsterDoubles.h"
#include "tests/Support/TestSubscriptions.h"
#include "tests/Support/UserDataFakes.h"
#include "tests/Support/WorldFixture.h"
#include "tests/UI/MonsterEditDna/MonsterScreenDoubles.h"

namespace gorvane {
namespace {

using testing::MonsterRecord;

// Builds a record whose nickname is "Mon " plus its id, so a test can tell whether a text uses the
// name or the id. Without a third argument the genesis list is empty, a case the filter treats
// specially.
MonsterDbo Monster(std::string id, std::uint32_t level, std::vector<Genesis> genesis = {}) {
    MonsterDbo record = MonsterRecord(id, "Mon " + id, level, Tier::F2P);
    record.Genesis = json::List<Genesis>(genesis);
    return record;
}

// Reduces a list to its ids in order, so that a failed comparison prints something readable.
std::vector<std::string> Ids(const std::vector<MonsterDbo>& list) {
    std::vector<std::string> ids;
    for (const auto& m : list)
        ids.push_back(m.NftId.Str());
    return ids;
}

TEST(PickerRulesTest, LastPageIndexCountsWholePagesOfTwenty) {
    // The index starts at 0. A full page opens no further one: 20 monsters end at index 0, the
    // 21st starts index 1, and 60 end at index 2. An empty list still has page 0.
    const std::pair<std::size_t, int> cases[] = {{0, 0},  {1, 0},  {20, 0},
                                                 {21, 1}, {45, 2}, {60, 2}};
    for (const auto& [count, last] : cases)
        EXPECT_EQ(LastPageIndex(count), last) << count;
}

TEST(PickerRulesTest, EverySortReversesEqualLevelsAndASecondSortRestoresThem) {
    // A and B share level 5, so their order shows what a sort does with equals. False puts high
    // levels first and gives B, A, C, and a second run gives A, B, C. Sorting that with true puts
    // C first and swaps the pair once more. The order of equals thus depends on how often the list
    // was sorted before.
    std::vector<MonsterDbo> list{Monster("A", 5), Monster("B", 5), Monster("C", 3)};
    MergeSortByLevel(list, false);
    EXPECT_EQ(Ids(list), (std::vector<std::string>{"B", "A", "C"}));
    MergeSortByLevel(list, false);
    EXPECT_EQ(Ids(list), (std::vector<std::string>{"A", "B", "C"}));
    MergeSortByLevel(list, true);
    EXPECT_EQ(Ids(list), (std::vector<std::string>{"C", "B", "A"}));

    // An odd count does not split evenly, and (i * 37) % 13 scatters the levels over 0 to 12, so
    // many are equal: 1 gives 11, 2 gives 9 and 14 gives 11 again.
    std::vector<MonsterDbo> many;
    for (int i = 0; i < 101; ++i)
        many.push_back(Monster(std::to_string(i), static_cast<std::uint32_t>((i * 37) % 13)));
    MergeSortByLevel(many, true);
    // Compares levels alone, so it accepts equal levels in whatever order. The size check after it
    // catches a record lost in a merge.
    EXPECT_TRUE(std::is_sorted(many.begin(), many.end(),
                               [](const auto& a, const auto& b) { return a.Level < b.Level; }));
    EXPECT_EQ(many.size(), 101u);
}

TEST(PickerRulesTest, GenesisFilterModes) {
    using G = Genesis;
    // The wasShown column matters for monsters without a genesis: FirstGenesis leaves such a card
    // as it was, while IncludeAll hides it. A filter of None shows the card. In the other rows the
    // result goes against wasShown, which proves that the old state is not simply kept.
    const struct {
        std::vector<G> genesis;
        G filter;
        SortByGenesis mode;
        bool wasShown, shown;
    } cases[] = {
        {{G::Water, G::Fire}, G::Fire, SortByGenesis::FirstGenesis, true, false},
        {{G::Fire, G::Water}, G::Fire, SortByGenesis::FirstGenesis, false, true},
        {{G::Water, G::Fire}, G::Fire, SortByGenesis::IncludeAll, false, true},
        {{G::Fire, G::Water}, G::Fire, SortByGenesis::IncludeAll, false, true},
        {{}, G::Fire, SortByGenesis::FirstGenesis, true, true},
        {{}, G::Fire, SortByGenesis::FirstGenesis, false, false},
        {{}, G::Fire, SortByGenesis::IncludeAll, true, false},
        {{G::Ice}, G::None, SortByGenesis::IncludeAll, false, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GenesisFilterShows(c.genesis, c.filter, c.mode, c.wasShown), c.shown)
            << static_cast<int>(c.filter) << " mode " << static_cast<int>(c.mode);
}

// A roster with a dictionary, a battle team and a picture monster whose photos are counted
// (a photo of `failing` throws).
class PickerRoster : public testing::RecordRoster, public testing::IdleMonsterSpawnService {
public:
    MonsterMap map;
    BattleTeam team{};
    // Both lists hold ids in call order: photographed one entry per photo asked for, defaults one
    // per change of the default monster.
    std::vector<std::string> photographed, defaults;
    std::vector<std::pair<std::string, int>> teamWrites;
    std::string failing;

    // Replaces the list and the dictionary together, so both describe the same monsters. The
    // battle team is left alone, which lets a test set it before opening the screen. With a
    // repeated id the dictionary keeps the last record.
    void Fill(std::vector<MonsterDbo> list) {
        records = std::move(list);
        map = MonsterMap{};
        for (const auto& m : records)
            map.insert_or_assign(m.NftId.Str(), m);
    }
    const MonsterMap& MonsterDboDictionary() const override { return map; }
    const BattleTeam& MonsterBattleTeam() const override { return team; }
    void UpdateDefaultIndexMonster(const std::string& id) override { defaults.push_back(id); }
    // Just notes the write. The team itself stays as the test set it, so a pick does not change
    // what later team checks see.
    void UpdateMonsterSelectedTeam(const MonsterDbo& m, int slot) override {
        teamWrites.emplace_back(m.NftId.Str(), slot);
    }

    class PictureMonster : public testing::StatMonster {
    public:
        // Has to be set before a photo is taken. SpawnMonsterToTakePicture does that right after
        // it makes the monster.
        PickerRoster* owner = nullptr;
        tasks::Task<std::shared_ptr<render2d::RenderTexture>> SinglePhotoTextureAsync() override {
            // Noted before the throw, so a failing photo counts as well. The exception leaves the
            // call itself, before there is a task to await.
            owner->photographed.push_back(record.NftId.Str());
            if (record.NftId.Str() == owner->failing)
                throw std::runtime_error("no photo");
            return tasks::FromResult(std::make_shared<render2d::RenderTexture>(1024, 512, 24));
        }
    };
    std::shared_ptr<PictureMonster> picture;
    bool removedPicture = false;
    tasks::Task<std::shared_ptr<IMonster>> SpawnMonsterToTakePicture() override {
        picture = std::make_shared<PictureMonster>();
        picture->owner = this;
        return tasks::FromResult(std::shared_ptr<IMonster>(picture));
    }
    tasks::Task<void> SetMonsterData(std::shared_ptr<IMonster> monster, MonsterDbo dbo,
                                     bool) override {
        // Copies the record into the double, since the next photo is booked under the id found
        // there. Other kinds of monster are ignored.
        if (auto shown = std::dynamic_pointer_cast<testing::StatMonster>(monster))
            shown->record = dbo;
        return tasks::CompletedTask();
    }
    void RemoveMonster(const std::shared_ptr<IMonster>& m) override {
        // Stays true once the picture monster was removed, whatever is removed after it.
        removedPicture = removedPicture || m == picture;
    }
};

class MyMonstersTest : public testing::WorldTest {
protected:
    MyMonstersTest() {
        locator().Register<IMonsterPersistence>(roster);
        // The same object serves as roster and as spawn service, so the photos, team writes and
        // default changes of one run can be read in one place.
        locator().Register<IMonsterSpawnService>(roster);
        RegisterUserData(locator(), std::make_shared<testing::FakeProgress>());
        locator().Register<IIntroDialogueProgressService>(intros);
        listeners.Add<FinishLoadingMonstersEvent>(
            [this](const FinishLoadingMonstersEvent&) { ++finished; });
        listeners.Add<SimplePopoverEvent>(
            [this](const SimplePopoverEvent& e) { popovers.push_back(e.Message.Str()); });
        listeners.Add<ConfirmSelectMonsterEvent>([this](const ConfirmSelectMonsterEvent& e) {
            confirmed.emplace_back(e.SelectedMonster.NftId.Str(), e.Index);
        });
        home->_sceneName = "HomeScene";
    }
    // The handlers write to members declared after the listener set, which are therefore destroyed
    // before it. Removing the handlers in the destructor body comes ahead of both.
    ~MyMonstersTest() override { listeners.RemoveAll(); }

    // Builds the scene, runs Setup and, unless load is false, waits until the screen has loaded
    // and the first page is rendered. Pass false when the setup is expected to stop early, or the
    // wait would fail.
    void Open(std::vector<MonsterDbo> list, bool load = true) {
        // The roster is filled before the scene exists, so the first page already has its monsters
        // when Setup runs.
        roster->Fill(std::move(list));
        auto scene = engine().scenes().activeScene();
        engine().BeginBuild(scene);
        BuildMyMonstersScene(*scene, {home, nullptr, intro, introScreen});
        engine().EndBuild();
        for (const auto& root : scene->GetRootGameObjects())
            if (auto found = root->GetComponent<MyMonsterScreen>())
                screen = found;
        picker = screen->_popUpAllMonsters;
        // The detail panel has to be the first manager. With none in the list, at throws, and with
        // another type in that place the cast gives null.
        detail = std::dynamic_pointer_cast<MonsterSelectedDataInfo>(screen->_managers.at(0));
        screen->Setup();
        // A failed ASSERT returns from this function but not from the test that called it, so
        // checks after Open still run.
        if (load)
            ASSERT_TRUE(RunUntil([this] { return screen->Loaded() && !picker->Rendering(); }));
    }
    // Destroys the root objects and steps once, so that a test looping over cases can open a fresh
    // screen without finding the old one.
    void CloseScene() {
        for (const auto& root : engine().scenes().activeScene()->GetRootGameObjects())
            engine::GameObject::Destroy(root);
        Step();
    }
    // Gives the ids of the active cards in card order, so a comparison covers the filter, the
    // sorting and the length of the page.
    std::vector<std::string> Shown() const {
        std::vector<std::string> ids;
        for (const auto& card : picker->Cards())
            if (card->gameObject()->activeSelf())
                ids.push_back(card->MonsterNftId());
        return ids;
    }
    std::string PageLabel() const {
        return picker->_paginationController->_currentPageText->text();
    }
    // True only if both arrows can be pressed, so a single arrow left locked shows up too.
    bool ArrowsOn() const {
        return picker->_paginationController->_leftArrowButton->interactable() &&
               picker->_paginationController->_rightArrowButton->interactable();
    }
    // Presses an arrow and waits until no render is running. When the press starts no render the
    // wait ends at once, so this also serves presses past the last page.
    void Arrow(bool right) {
        (right ? picker->_paginationController->_rightArrowButton
               : picker->_paginationController->_leftArrowButton)
            ->onClick.Invoke();
        ASSERT_TRUE(RunUntil([this] { return !picker->Rendering(); }));
        Step();
    }
    // Levels fall from 100 by one each, so m0, m1 and so on are already in the picker's order and
    // no two are equal. Keep the count at 101 or below: the next level would be -1, which wraps to
    // a huge unsigned number.
    static std::vector<MonsterDbo> Many(int count) {
        std::vector<MonsterDbo> list;
        for (int i = 0; i < count; ++i)
            list.push_back(Monster("m" + std::to_string(i), static_cast<std::uint32_t>(100 - i)));
        return list;
    }

    std::shared_ptr<PickerRoster> roster = std::make_shared<PickerRoster>();
    std::shared_ptr<ScreenData> home = std::make_shared<ScreenData>();
    std::shared_ptr<testing::CountingIntros> intros = std::make_shared<testing::CountingIntros>();
    std::shared_ptr<ScreenIntroTextSO> intro = std::make_shared<ScreenIntroTextSO>();
    std::shared_ptr<ScreenData> introScreen = std::make_shared<ScreenData>();
    std::shared_ptr<MyMonsterScreen> screen;
    std::shared_ptr<MonsterSelectedDataInfo> detail;
    std::shared_ptr<PopUpAllMonsters> picker;
    services::ListenerSet listeners;
    int finished = 0;
    std::vector<std::string> popovers;
    std::vector<std::pair<std::string, int>> confirmed;
};

TEST_F(MyMonstersTest, PagesShowTwentyCardsAndTheLastPageTheRest) {
    // The label counts pages from 1, so 21 monsters read 1/2 at first and show 20 and then 1 card.
    // An empty roster still has one page, with no cards on it.
    const struct {
        int count;
        std::string label;
        std::vector<std::size_t> perPage;
    } cases[] = {
        {0, "1/1", {0}}, {20, "1/1", {20}}, {21, "1/2", {20, 1}}, {45, "1/3", {20, 20, 5}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        Open(Many(c.count));
        EXPECT_EQ(PageLabel(), c.label);
        for (std::size_t page = 0; page < c.perPage.size(); ++page) {
            if (page > 0)
                Arrow(true);
            EXPECT_EQ(Shown().size(), c.perPage[page]) << "page " << page;
            EXPECT_EQ(picker->Page(), static_cast<int>(page));
        }
        // Only the pages shown were photographed, once per shown card.
        std::size_t total = 0;
        // For 45 monsters the pages add up to 20 + 20 + 5 = 45 photos. A larger number would mean
        // that a page was photographed ahead of time or twice.
        for (auto n : c.perPage)
            total += n;
        EXPECT_EQ(roster->photographed.size(), total);
        // Past the last page: no render, but the arrows come back.
        const auto photos = roster->photographed.size();
        const int before = finished;
        // The last page is already showing. The press must still raise the finish event once, as a
        // normal page turn does, because the arrows come back with it.
        Arrow(true);
        EXPECT_EQ(roster->photographed.size(), photos);
        EXPECT_EQ(finished, before + 1);
        EXPECT_TRUE(ArrowsOn());
        // The roster is shared by the cases and Fill does not empty this list, so it is cleared
        // before the next count.
        roster->photographed.clear();
        CloseScene();
    }
}

TEST_F(MyMonstersTest, EveryPageReusesTheTwentyPictureTextures) {
    // 25 monsters make a full page and one of five cards, so card 3 is in use on both pages.
    Open(Many(25));
    ASSERT_EQ(picker->Textures().size(), 20u);
    for (const auto& texture : picker->Textures()) {
        EXPECT_EQ(texture->width(), PopUpAllMonsters::TextureWidth);
        EXPECT_EQ(texture->height(), PopUpAllMonsters::TextureHeight);
    }
    // A copy of the pointers, not a reference, so that textures replaced by the page turn would be
    // noticed.
    const std::vector<std::shared_ptr<engine::Texture2D>> made = picker->Textures();
    auto pictureOf = [this](int card) {
        return picker->Cards()[card]->_monsterImage->sprite()->texture().get();
    };
    EXPECT_EQ(pictureOf(3), made[3].get());
    Arrow(true);
    EXPECT_EQ(picker->Textures(), made);
    EXPECT_EQ(pictureOf(3), made[3].get());
    // One upload per page: card 3 shows m3 first and m23 after the turn, both in the same texture.
    EXPECT_EQ(made[3]->uploadCount(), 2);
}

TEST_F(MyMonstersTest, FirstPageShowsHighestLevelsAndTheLevelToggleReordersIt) {
    // Given out of order, so the first check fails if the list is shown as it came.
    std::vector<MonsterDbo> list{Monster("low", 1), Monster("high", 9), Monster("mid", 5)};
    Open(list);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"high", "mid", "low"}));
    EXPECT_EQ(Ids(picker->Sorted()), (std::vector<std::string>{"high", "mid", "low"}));
    auto* up = screen->_sortByOptionsObject->Child("LevelMinToMax");
    // Switching the toggle on asks for the lowest level first and starts a render, which has to
    // finish before the cards are read.
    up->GetComponent<ui::Toggle>()->SetIsOn(true);
    ASSERT_TRUE(RunUntil([this] { return !picker->Rendering(); }));
    EXPECT_EQ(Shown(), (std::vector<std::string>{"low", "mid", "high"}));
    // The same order again renders nothing.
    const auto photos = roster->photographed.size();
    // Switching the toggle off does not bring back the other order. A fixed number of steps is
    // used, since no render is expected that could be waited for.
    up->GetComponent<ui::Toggle>()->SetIsOn(false);
    Step(2);
    EXPECT_EQ(roster->photographed.size(), photos);
}

TEST_F(MyMonstersTest, GenesisToggleFiltersTheCardsAndIsClearedWhenAPageRenders) {
    // One monster has Fire second, one has it first and one has no genesis, so the two filter
    // modes give different cards.
    Open({Monster("wf", 3, {Genesis::Water, Genesis::Fire}),
          Monster("fw", 2, {Genesis::Fire, Genesis::Water}), Monster("none", 1)});
    auto fire = screen->_monsterGenesisFilter->_specialsToggleFilters[0];
    auto* firstGenesis = screen->_sortByOptionsObject->Child("FirstGenesis");
    // The starting mode accepts Fire at either place, so wf and fw stay and the monster without a
    // genesis goes. The cards are read at once, because a filter just hides cards and renders
    // nothing.
    fire->GetComponent<ui::Toggle>()->SetIsOn(true);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"wf", "fw"}));
    // Changing the mode applies the running filter again: wf has Water first and drops out. The
    // monster without a genesis was hidden before and stays so.
    firstGenesis->GetComponent<ui::Toggle>()->SetIsOn(true);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"fw"}));
    // A level change renders: the toggle that was on is switched off and the filter cleared.
    screen->_sortByOptionsObject->Child("LevelMinToMax")->GetComponent<ui::Toggle>()->SetIsOn(true);
    // Checked without a step, so the clearing and the locking must happen as the render starts,
    // not when it ends.
    EXPECT_FALSE(fire->GetComponent<ui::Toggle>()->isOn());
    EXPECT_FALSE(fire->GetComponent<ui::Toggle>()->interactable());
    ASSERT_TRUE(RunUntil([this] { return !picker->Rendering(); }));
    EXPECT_TRUE(fire->GetComponent<ui::Toggle>()->interactable());
    // The three cards are back, which proves that the filter itself was cleared and not just its
    // toggle.
    EXPECT_EQ(Shown().size(), 3u);
}

TEST_F(MyMonstersTest, AFailedPictureStillEndsTheRenderAndUnlocksTheControls) {
    // Set before Open, so the photo fails during the first render. The monster in the middle is
    // chosen, so that c shows whether the render goes on after the failure.
    roster->failing = "b";
    Open({Monster("a", 3), Monster("b", 2), Monster("c", 1)});
    // The card whose photo failed is still shown, at its place in the order.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_FALSE(picker->_loadingObject->activeSelf());
    EXPECT_GE(finished, 1);
    EXPECT_TRUE(ArrowsOn());
}

TEST_F(MyMonstersTest, ModesFollowTheOpener) {
    auto lobby = std::make_shared<ScreenData>();
    lobby->_sceneName = "BattleLobby";
    // The opener decides which button the detail panel offers: the default button for home, the
    // select button for the lobby. Without an opener the event is not raised and both stay
    // visible, as the scene builds them.
    const struct {
        std::shared_ptr<ScreenData> opener;
        bool select, defaultButton;
    } cases[] = {{home, false, true}, {lobby, true, false}, {nullptr, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opener ? c.opener->SceneName() : "none");
        Open({Monster("a", 3)});
        if (c.opener)
            services::Raise(ReceivePreviousScreenEvent(c.opener));
        EXPECT_EQ(detail->_selectButton->gameObject()->activeSelf(), c.select);
        EXPECT_EQ(detail->_defaultButton->gameObject()->activeSelf(), c.defaultButton);
        CloseScene();
    }
}

TEST_F(MyMonstersTest, DefaultButtonNamesTheMonsterAndTellsTheRoster) {
    Open({Monster("a", 3), Monster("b", 2)});
    services::Raise(ReceivePreviousScreenEvent(home));
    // Nothing was picked by hand: "a" has the highest level and is the monster selected after
    // loading. The message uses its nickname and the roster gets its id.
    detail->_defaultButton->onClick.Invoke();
    EXPECT_EQ(popovers, (std::vector<std::string>{"Mon a is now your default monster."}));
    EXPECT_EQ(roster->defaults, (std::vector<std::string>{"a"}));
}

TEST_F(MyMonstersTest, LobbyPickFillsTheAskedSlotUnlessTheMonsterIsInTheTeam) {
    auto lobby = std::make_shared<ScreenData>();
    lobby->_sceneName = "BattleLobby";
    // Put into the team before the screen opens, so the first render can mark the card of "a" as
    // taken.
    roster->team[0] = Monster("a", 3);
    Open({Monster("a", 3), Monster("b", 2)});
    services::Raise(ReceivePreviousScreenEvent(lobby));
    // The lobby asks for slot 2 here. The later pick must use this number, not the card's
    // position.
    services::Raise(SelectMonsterEvent(2, nullptr));
    // "a" (the selected monster, its card switched on by the render) is in the team: the select
    // button is off and a press does nothing.
    EXPECT_TRUE(picker->Cards()[0]->_selectedMonsterToggle->isOn());
    EXPECT_TRUE(picker->Cards()[0]->_monsterInBattleTeamImage->gameObject()->activeSelf());
    EXPECT_EQ(detail->Monster().NftId.Str(), "a");
    EXPECT_FALSE(detail->_selectButton->_button->interactable());
    // The click event is invoked directly and not through the button, so being greyed out is not
    // the only thing expected to stop the pick.
    detail->_selectButton->_button->onClick.Invoke();
    EXPECT_TRUE(roster->teamWrites.empty());
    // "b" is not: it goes into slot 2 and the lobby hears it.
    picker->Cards()[1]->_selectedMonsterToggle->SetIsOn(true);
    // Switching a card on also moves the roster's selected index, here to "b" at index 1, and the
    // select button becomes available.
    EXPECT_EQ(roster->index, 1);
    EXPECT_TRUE(detail->_selectButton->_button->interactable());
    detail->_selectButton->_button->onClick.Invoke();
    Step(2);
    // Both lists must name "b" with slot 2: the first is the write to the roster, the second the
    // event that tells the lobby.
    EXPECT_EQ(roster->teamWrites, (std::vector<std::pair<std::string, int>>{{"b", 2}}));
    EXPECT_EQ(confirmed, (std::vector<std::pair<std::string, int>>{{"b", 2}}));
}

TEST_F(MyMonstersTest, SetupRegistersTheScreenAndPanelAndRunsCameraTutorialAndIntro) {
    Open({Monster("a", 3)});
    // The screen is compared as a pointer to its interface, because with several base classes that
    // address can differ from the object's own.
    EXPECT_EQ(services::GetService<IMyMonsterScreen>().get(),
              static_cast<IMyMonsterScreen*>(screen.get()));
    EXPECT_EQ(services::GetService<IMonsterSelectedDataInfo>().get(),
              static_cast<IMonsterSelectedDataInfo*>(detail.get()));
    EXPECT_EQ(intros->plays, 1);
    // The camera must have a texture, and the raw image must show that same one.
    ASSERT_TRUE(screen->_cameraRef->texture());
    EXPECT_EQ(screen->_cameraRef->_rawImageRender->texture(), screen->_cameraRef->texture());
    // The tutorial stays hidden after loading and opens when its button is clicked.
    EXPECT_FALSE(screen->_tutorialScreen->gameObject()->activeSelf());
    screen->_tutorialButton->onClick.Invoke();
    EXPECT_TRUE(screen->_tutorialScreen->gameObject()->activeSelf());

    // The lobby's back-to-home control closes the screen too.
    int closed = 0;
    gorvane::testing::KeepForTest(
        screen->OnCloseSelf().Add([&closed](std::shared_ptr<IUIScreen>) { ++closed; }));
    services::Raise(CloseSceneEvent(ReasonsToEnded::click_button, "BackToHome"));
    EXPECT_EQ(closed, 1);
    // Dispose has to take both services out of the locator, or a later caller would be handed a
    // screen that is gone.
    screen->Dispose();
    EXPECT_FALSE(services::GetService<IMyMonsterScreen>());
    EXPECT_FALSE(services::GetService<IMonsterSelectedDataInfo>());
}

TEST_F(MyMonstersTest, AMissingIntroServiceEndsTheSetup) {
    // Cleared before Open, so Setup meets the gap on its first run. The screen then does not load,
    // which is why Open is told not to wait.
    locator().Clear<IIntroDialogueProgressService>();
    Open({Monster("a", 3)}, false);
    // A fixed number of steps gives a setup that wrongly carried on the time to show itself in the
    // checks below.
    Step(5);
    EXPECT_FALSE(screen->Loaded());
    EXPECT_TRUE(roster->photographed.empty());
    int closed = 0;
    gorvane::testing::KeepForTest(
        screen->OnCloseSelf().Add([&closed](std::shared_ptr<IUIScreen>) { ++closed; }));
    // The same event closes a screen whose setup ran through, as the test before shows. Here the
    // count stays at 0, so a setup that ended early does not react to it.
    services::Raise(CloseSceneEvent(ReasonsToEnded::click_button, "BackToHome"));
    EXPECT_EQ(closed, 0);
}

TEST(MonsterDetailTextTest, RatioAndEnergy) {
    // Without matches the ratio is "0%" and nothing is divided. No wins also read "0%", without
    // decimals, while 1 of 3 gives "33.33%" and 4 of 4 "100.00%". Energy is a share of 1 shown as
    // a whole percentage without a sign: 0.6 gives "60" and 0.055, which is 5.5 percent, gives
    // "6".
    const struct {
        int matches, wins;
        float energy;
        std::string ratio, energyText;
    } cases[] = {{0, 0, 0.6f, "0%", "60"},
                 {3, 0, 1.0f, "0%", "100"},
                 {3, 1, 0.055f, "33.33%", "6"},
                 {4, 4, 0, "100.00%", "0"},
                 // Halves round away from zero.
                 {32, 1, 0.125f, "3.13%", "13"}};
    for (const auto& c : cases) {
        MonsterDbo m = Monster("a", 1);
        // The losses are worked out from the other two numbers, so the history adds up in each
        // case.
        m.MatchHistory = MonsterMatchHistory{c.matches, c.wins, c.matches - c.wins};
        m.CurrentEnergyPoints.Percentage = c.energy;
        EXPECT_EQ(MonsterSelectedDataInfo::RatioText(m), c.ratio);
        EXPECT_EQ(MonsterSelectedDataInfo::EnergyText(m), c.energyText);
    }
    // This record had no match history assigned at all, and it must read the same as one with zero
    // matches.
    EXPECT_EQ(MonsterSelectedDataInfo::RatioText(Monster("none", 1)), "0%");
}

}  // namespace
}  // namespace gorvane
