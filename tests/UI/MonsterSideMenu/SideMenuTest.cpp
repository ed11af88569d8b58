// The side menu and the monster carousel: the entries, the selection of the open screen's entry,
// an entry's click (the open first, then the group's close), the cells' looks sampled from their
// places, the carousel's toggle, its items and a cell's press.
#include <gtest/gtest.h>

#include "Platform/Engine/Engine.h"
#include "Platform/Services/ServiceLocator.h"
#include "UI/MonsterCarousel/MonsterCarousel.h"
#include "UI/MonsterCarousel/MonsterCarouselScene.h"
#include "UI/MonsterOverview/MonsterScreenEvents.h"
#include "UI/MonsterSideMenu/SideMenu.h"
#include "UI/MonsterSideMenu/SideMenuScene.h"
#include "core/UI/IUIService.h"
#include "tests/Backend/Systems/AuthTestSupport.h"
#include "tests/Support/ScreenTestKit.h"
#include "tests/Support/TestSubscriptions.h"
#include "tests/Support/WorldFixture.h"
#include "tests/UI/MonsterEditDna/MonsterScreenDoubles.h"

namespace gorvane {
namespace {

using testing::MakeScreenData;
using testing::MonsterRecord;

// Looks at root objects and not their children, and gives null when no root carries an `S`. The
// fixtures use the result unchecked, so a scene builder must keep the screen component on a root.
template <class S>
std::shared_ptr<S> RootOf(const std::shared_ptr<engine::Scene>& scene) {
    for (const auto& root : scene->GetRootGameObjects())
        if (auto found = root->GetComponent<S>())
            return found;
    return nullptr;
}

class SideMenuTest : public testing::WorldTest {
protected:
    // The members declared below are already initialised when this body runs, so `ui` can be
    // registered here. The tests read the same object back through the shared pointer.
    SideMenuTest() {
        locator().Register<IUIService>(ui);
        // Overview, EditDna and Skills are part of the build; the inventory is not.
        for (const char* scene : {"MonsterOverview", "EditDna", "Skills", "Wardrobe"})
            engine().scenes().Register(scene, [](engine::Scene&) {});
        // The position in this list is the entry's index in the menu: MonsterOverview 0, EditDna
        // 1, MyInventory 2, Wardrobe 3, Skills 4. The indices in the tests depend on this order.
        screens = {MakeScreenData("MonsterOverview"), MakeScreenData("EditDna"),
                   MakeScreenData("MyInventory"), MakeScreenData("Wardrobe"),
                   MakeScreenData("Skills")};
        // The lambda captures `this` and reads `screens` when the scene loads, not when it is
        // registered.
        engine().scenes().Register(
            kSideMenuScene, [this](engine::Scene& scene) { BuildSideMenuScene(scene, screens); });
        listeners.Add<ChangeSceneSideMenuEvent>([this](const ChangeSceneSideMenuEvent& e) {
            order.push_back("change " + e.NewScene->SceneName());
        });
        // The line holds the number of opens recorded so far, so the text itself shows whether the
        // open came before the close. The reason is written as its integer value.
        listeners.Add<CloseScreenEvent>([this](const CloseScreenEvent& e) {
            order.push_back("close " + std::to_string(static_cast<int>(e.ReasonsToEnded)) + " " +
                            e.ButtonName + " after " + std::to_string(ui->calls.size()) + " open");
        });
    }
    // Opened over `under` (a loaded screen's scene).
    std::shared_ptr<SideMenuScreen> OpenOver(const std::string& under) {
        // The screen's scene goes in first, because `Setup` selects the entry of the screen that
        // is already open. Loaded the other way round, there would be nothing to match.
        engine().scenes().LoadSceneNow(under);
        auto menu = RootOf<SideMenuScreen>(engine().scenes().LoadSceneNow(kSideMenuScene));
        menu->Setup();
        return menu;
    }
    // Finds the cell by its object's name, and gives null when no cell has it.
    std::shared_ptr<SideMenuComponent> Entry(const std::shared_ptr<SideMenuScreen>& menu,
                                             const std::string& name) {
        for (const auto& cell : menu->scrollView->cells())
            if (cell->gameObject()->name() == name)
                return cell->gameObject()->GetComponent<SideMenuComponent>();
        return nullptr;
    }

    std::shared_ptr<testing::RecordingUIService> ui =
        std::make_shared<testing::RecordingUIService>();
    std::vector<std::shared_ptr<ScreenData>> screens;
    // One log shared by both listeners and by the test that adds the menu's own closing, so a
    // single comparison proves the sequence across all three.
    std::vector<std::string> order;
    // Declared last and therefore destroyed first, ahead of `order` and `ui`, which its callbacks
    // use.
    services::ListenerSet listeners;
};

TEST_F(SideMenuTest, OverTheDnaEditorTheListGoesToItsEntryAndFramesItAlone) {
    auto menu = OpenOver("EditDna");
    // The index is set as soon as `Setup` returns, while the scroller needs time to arrive. That
    // is why its position is checked after the 0.4 seconds.
    EXPECT_EQ(menu->scrollView->context->SelectedIndex, 1);
    StepSeconds(0.4);
    EXPECT_FLOAT_EQ(menu->scrollView->scroller->position(), 1);
    // Framed and clickable are separate: EditDna is both, Overview and Skills can be clicked
    // without being framed. The two frames are exact opposites, so one of them shows on each
    // entry.
    const struct {
        const char* name;
        bool framed, clickable;
    } entries[] = {{"SideMenu_Overview", false, true},
                   {"SideMenu_EditDna", true, true},
                   {"SideMenu_InventoryHolder", false, false},
                   {"SideMenu_Wardrobe", false, false},
                   {"SideMenu_Skills", false, true}};
    for (const auto& e : entries) {
        auto entry = Entry(menu, e.name);
        ASSERT_TRUE(entry) << e.name;
        EXPECT_EQ(entry->_selectedFrame->activeSelf(), e.framed) << e.name;
        EXPECT_EQ(entry->_unselectFrame->activeSelf(), !e.framed) << e.name;
        EXPECT_EQ(entry->gameObject()->GetComponent<ui::Button>()->interactable(), e.clickable)
            << e.name;
    }
}

TEST_F(SideMenuTest, SelectingOutsideTheEntriesOrTheSelectedOneChangesNothing) {
    auto menu = OpenOver("MonsterOverview");
    // Lets any scrolling from the opening finish, since `isScrolling` below must reflect the
    // `SelectCell` calls alone.
    StepSeconds(0.4);
    // With five entries the valid indices are 0 to 4, so -1 and 5 fall just outside, and 0 is the
    // entry already selected.
    for (int index : {-1, 5, 0}) {
        menu->scrollView->SelectCell(index);
        EXPECT_EQ(menu->scrollView->context->SelectedIndex, 0) << index;
        EXPECT_FALSE(menu->scrollView->scroller->isScrolling()) << index;
    }
    // The last valid index is still accepted, which shows that the refusals above come from the
    // bounds and not from a view that ignores every call.
    menu->scrollView->SelectCell(4);
    EXPECT_EQ(menu->scrollView->context->SelectedIndex, 4);
}

TEST_F(SideMenuTest, AnEntryOpensItsScreenBehindTheSplashAndThenClosesTheGroupItselfIncluded) {
    auto menu = OpenOver("MonsterOverview");
    bool closed = false;
    gorvane::testing::KeepForTest(menu->OnCloseSelf().Add([&](const std::shared_ptr<IUIScreen>&) {
        closed = true;
        order.push_back("menu closes");
    }));
    // The click runs its whole chain synchronously: the log is complete with no stepping in
    // between.
    Entry(menu, "SideMenu_Skills")->gameObject()->GetComponent<ui::Button>()->onClick.Invoke();
    // In "after 1 open" the UI service had already recorded the new screen when the close event
    // was raised. The menu closes last, in answer to that event.
    EXPECT_EQ(order, (std::vector<std::string>{
                         "change Skills", "close 1 SideMenu_Skills after 1 open", "menu closes"}));
    EXPECT_TRUE(closed);
    ASSERT_EQ(ui->calls.size(), 1u);
    EXPECT_EQ(ui->calls[0].screenSpec.Data->SceneName(), "Skills");
    EXPECT_TRUE(ui->calls[0].screenSpec.IsAdditive);
    EXPECT_TRUE(ui->calls[0].showLoadingScreen);
    EXPECT_EQ(ui->calls[0].loadingType, LoadingType::Splash);
    // An empty optional would not equal this one, so the entry has to pass an explicit false.
    EXPECT_EQ(ui->calls[0].doubleScene, std::optional<bool>(false));
}

TEST_F(SideMenuTest, ACellsLookIsItsScrollAnimationSampledAtItsPlaceWithTheAnimatorStopped) {
    auto menu = OpenOver("MonsterOverview");
    // Moving the selection to index 3 shifts the cells, so the sampled times are compared after a
    // scroll and not just for the opening layout.
    menu->scrollView->SelectCell(3);
    StepSeconds(0.5);
    for (const auto& cell : menu->scrollView->cells()) {
        auto side = std::static_pointer_cast<SideCell>(cell);
        const auto state = side->animator->GetCurrentAnimatorStateInfo();
        EXPECT_EQ(state.name, "scroll");
        // The cell's scroll place is used directly as the normalized time: a cell at place 0.5
        // shows the middle of the clip.
        EXPECT_FLOAT_EQ(state.normalizedTime, side->currentPosition);
        // With a speed of 0, stepping the world cannot carry the state past the sampled time.
        EXPECT_EQ(side->animator->speed, 0);
        EXPECT_TRUE(side->animator->playHistory().empty()) << "sampled, not played";
    }
}

// ---- carousel ------------------------------------------------------------------------------

class CarouselTest : public testing::WorldTest {
protected:
    CarouselTest() {
        locator().Register<IMonsterPersistence>(roster);
        engine().scenes().Register(kMonsterCarouselScene, BuildMonsterCarouselScene);
        // Record order fixes the indices the tests expect: Cinder 0, Brine 1, Boulder 2. The ids
        // are one higher, so an id and an index cannot be mistaken for each other.
        roster->records = {MonsterRecord("1", "Cinder", 3, Tier::F2P),
                           MonsterRecord("2", "Brine", 2, Tier::F2P),
                           MonsterRecord("3", "Boulder", 5, Tier::F2P)};
    }
    std::shared_ptr<CarouselScreen> Open() {
        auto screen = RootOf<CarouselScreen>(engine().scenes().LoadSceneNow(kMonsterCarouselScene));
        screen->Setup();
        return screen;
    }
    // Joins nickname and index, so a wrong order and a wrong index both show in one comparison.
    static std::vector<std::string> Names(const std::vector<CarouselData>& items) {
        std::vector<std::string> names;
        for (const auto& item : items)
            names.push_back(item.Monster.Nickname.Str() + "@" + std::to_string(item.Index));
        return names;
    }

    // `favourites` starts empty, so no monster is a favourite until a test names some.
    struct FavouriteRoster : testing::RecordRoster {
        std::vector<std::string> favourites;
        bool CheckMonsterIsFavorite(const std::string& id) const override {
            return std::find(favourites.begin(), favourites.end(), id) != favourites.end();
        }
    };
    std::shared_ptr<FavouriteRoster> roster = std::make_shared<FavouriteRoster>();
};

TEST_F(CarouselTest, TheItemsAreTheFavouritesOrEveryMonsterWhenNoneIsOne) {
    EXPECT_EQ(Names(CarouselItems(*roster)),
              (std::vector<std::string>{"Cinder@0", "Brine@1", "Boulder@2"}));
    // The ids are given in reverse, yet the items follow roster order. Their indices stay those of
    // the full roster: Brine keeps 1 although it is now first.
    roster->favourites = {"3", "2"};
    EXPECT_EQ(Names(CarouselItems(*roster)), (std::vector<std::string>{"Brine@1", "Boulder@2"}));
}

TEST_F(CarouselTest, TheToggleSlidesTheContainerOpenAndClosedAgain) {
    auto screen = Open();
    // The sprite names what the next press will do, so an open carousel shows "CloseCarousel". The
    // rows are successive presses on one screen and must stay in this order.
    const struct {
        bool open;
        const char* sprite;
        float y;
    } presses[] = {{true, "CloseCarousel", -2}, {false, "OpenCarousel", -4}};
    EXPECT_EQ(screen->_openCloseCarrouselImage->sprite()->name(), "OpenCarousel");
    for (const auto& press : presses) {
        screen->_openCloseCarrouselButton->onClick.Invoke();
        EXPECT_EQ(screen->IsOpen(), press.open);
        EXPECT_EQ(screen->_openCloseCarrouselImage->sprite()->name(), press.sprite);
        // State and sprite change at the press itself; the container reaches its height after the
        // slide has had time to end.
        StepSeconds(0.3);
        EXPECT_FLOAT_EQ(screen->_container->transform().position().y, press.y);
    }
}

TEST_F(CarouselTest, APressedCellSelectsItsMonsterAndTheGroupClosesTheCarousel) {
    auto screen = Open();
    std::vector<std::string> selected;
    services::ListenerSet listeners;
    listeners.Add<MonsterCardSelectedEvent>([&](const MonsterCardSelectedEvent& e) {
        selected.push_back(e.SelectedMonster.NftId.Str() + "@" + std::to_string(e.Index));
    });
    std::shared_ptr<CarouselCell> third;
    for (const auto& cell : screen->_scrollView->cells())
        if (cell->gameObject()->name() == "Monster_2")
            third = std::static_pointer_cast<CarouselCell>(cell);
    ASSERT_TRUE(third);
    EXPECT_EQ(third->nameText->text(), "Boulder");
    third->button->onClick.Invoke();
    // The press writes the roster's index as well as raising the event. "Monster_2" is Boulder,
    // with id "3" at index 2, hence "3@2" below.
    EXPECT_EQ(roster->index, 2);
    EXPECT_EQ(selected, std::vector<std::string>{"3@2"});
    EXPECT_EQ(screen->_scrollView->context->SelectedIndex, 2);

    bool closed = false;
    gorvane::testing::KeepForTest(
        screen->OnCloseSelf().Add([&](const std::shared_ptr<IUIScreen>&) { closed = true; }));
    // The carousel listens for the group's close event, so raising it directly is enough and the
    // closing happens before `Raise` returns.
    services::Raise(CloseScreenEvent(ReasonsToEnded::click_button, "HomeButton"));
    EXPECT_TRUE(closed);
}

}  // namespace
}  // namespace gorvane
