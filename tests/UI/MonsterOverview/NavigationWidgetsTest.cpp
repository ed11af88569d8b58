// The top-bar navigation button and the genesis and tier icon rows.
#include <gtest/gtest.h>

#include "Platform/UI/Layout.h"
#include "UI/MonsterOverview/NavigationWidgets.h"
#include "tests/Backend/Systems/AuthTestSupport.h"
#include "tests/Support/TestSubscriptions.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane {
namespace {

using engine::GameObject;

// Builds one row with six cells named after their genesis, so a test can read from the child names
// which cells show and in what order.
class GenesisRowTest : public testing::WorldTest {
protected:
    GenesisRowTest() {
        row = GameObject::Create("Row");
        rowLayout = row->AddComponent<ui::HorizontalLayoutGroup>();
        show = row->AddComponent<GenesisIconShowUI>();
        // Same order as the sprite slots 0 to 5 that the sprite test expects. It also puts Fire
        // before Water in the row, which the reordering test starts from.
        const Genesis order[] = {Genesis::Fire,  Genesis::Water, Genesis::Toxic,
                                 Genesis::Earth, Genesis::Ice,   Genesis::DarkMatter};
        for (std::size_t i = 0; i < 6; ++i)
            sprites[i] =
                std::make_shared<engine::Sprite>("G" + std::to_string(i), nullptr, engine::Rect{});
        for (Genesis genesis : order) {
            auto cell = GameObject::Create(std::string(json::EnumName(genesis)), row.get());
            cell->AddComponent<ui::Image>();
            auto icon = cell->AddComponent<GenesisIcon>();
            // The sprites go in before SetGenesisType, which picks one of them. The six cells hold
            // the same sprites and differ just by genesis.
            icon->genIcons = sprites;
            icon->SetGenesisType(genesis);
            show->_genesisIcons.push_back(icon);
        }
    }
    // Returns the names of the active cells in child order, so one comparison checks both
    // visibility and position.
    std::vector<std::string> Shown() const {
        std::vector<std::string> names;
        for (const auto& child : row->children())
            if (child->activeSelf())
                names.push_back(child->name());
        return names;
    }

    std::shared_ptr<GameObject> row;
    std::shared_ptr<ui::HorizontalLayoutGroup> rowLayout;
    std::shared_ptr<GenesisIconShowUI> show;
    std::array<std::shared_ptr<engine::Sprite>, 6> sprites;
};

TEST_F(GenesisRowTest, EachSingleGenesisHasItsSpriteAndAnythingElseNone) {
    // One icon goes through the whole table, so a case also shows that the sprite of the case
    // before it was replaced or cleared.
    auto icon = show->_genesisIcons[0];
    // A slot of -1 means no sprite. Fire | Ice is a combined value and gets none, although Fire
    // and Ice alone have slots 0 and 4.
    const std::pair<Genesis, int> cases[] = {
        {Genesis::Fire, 0},  {Genesis::Water, 1},
        {Genesis::Toxic, 2}, {Genesis::Earth, 3},
        {Genesis::Ice, 4},   {Genesis::DarkMatter, 5},
        {Genesis::None, -1}, {Genesis::Fire | Genesis::Ice, -1}};
    for (const auto& [genesis, slot] : cases) {
        icon->SetGenesisType(genesis);
        EXPECT_EQ(icon->GetComponent<ui::Image>()->sprite(), slot < 0 ? nullptr : sprites[slot])
            << static_cast<int>(genesis);
    }
}

TEST_F(GenesisRowTest, ShowIconsPutsTheFirstGenesisFirstAndShowsOnlyTheListed) {
    // Fire was built ahead of Water, so the expected order comes out only if Water's cell is moved
    // in front.
    show->ShowIcons({Genesis::Water, Genesis::Fire});
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Water", "Fire"}));
    show->ShowIcons({});
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(row->children().front()->name(), "Water") << "an empty list moves nothing";
}

TEST_F(GenesisRowTest, ShowFirstIconShowsOneCellAndSetsThePaddings) {
    struct Case {
        Genesis genesis;
        bool fix;
        float paddingAfter;
    };
    // The row is the cells' parent: the row's own padding is set first, then the cell's.
    const Case cases[] = {{Genesis::Ice, true, -7},
                          {Genesis::Fire, true, -1},
                          {Genesis::DarkMatter, false, -7},
                          {Genesis::Earth, false, -1}};
    for (const auto& c : cases) {
        // 99 is none of the expected paddings, so a call that left the padding alone would fail,
        // as would a value kept from the case before.
        rowLayout->padding.left = 99;
        // Water is listed second in these cases and must stay hidden, because just the first
        // genesis of the list counts.
        show->ShowFirstIcon({c.genesis, Genesis::Water}, c.fix);
        EXPECT_EQ(Shown(), std::vector<std::string>{std::string(json::EnumName(c.genesis))});
        EXPECT_EQ(rowLayout->padding.left, c.paddingAfter);
    }
    show->ShowFirstIcon({}, true);
    EXPECT_TRUE(Shown().empty());
}

class TierRowTest : public testing::WorldTest {};

TEST_F(TierRowTest, OnlyTheCellsOfTheTierShowAndATierNoCellCarriesHidesTheRow) {
    auto row = GameObject::Create("Tiers");
    auto show = row->AddComponent<MonsterTierIconShowUI>();
    // Rare appears twice to show that a tier can light several cells. Unique has no cell, which
    // the last check uses.
    for (Tier tier : {Tier::F2P, Tier::Rare, Tier::Epic, Tier::Rare}) {
        auto cell = GameObject::Create(std::string(json::EnumName(tier)), row.get());
        cell->AddComponent<ui::Image>();
        auto icon = cell->AddComponent<MonsterTierIcon>();
        icon->MonsterTier = tier;
        show->_monsterTierIcons.push_back(icon);
    }
    auto shown = [&] {
        std::vector<std::string> names;
        for (const auto& child : row->children())
            if (child->activeSelf())
                names.push_back(child->name());
        return names;
    };
    show->ShowIcons(Tier::Rare);
    EXPECT_EQ(shown(), (std::vector<std::string>{"Rare", "Rare"}));
    // Asked right after Rare, so the two cells shown before must be hidden again.
    show->ShowIcons(Tier::Unique);
    EXPECT_TRUE(shown().empty());
}

// The screen manager is left unregistered here, so a test can first press the button without one
// and then register it.
class BackToHomeButtonTest : public testing::WorldTest {
protected:
    BackToHomeButtonTest() {
        auto object = GameObject::Create("HomeButton");
        object->AddComponent<ui::Image>();
        button = object->AddComponent<ui::Button>();
        back = object->AddComponent<BackToHomeButton>();
        back->_sceneToBack = std::make_shared<ScreenData>();
        // The target screen is filled in before Setup runs on the button.
        back->_sceneToBack->_sceneName = "HomeScene";
        back->Setup();
    }
    std::shared_ptr<ui::Button> button;
    std::shared_ptr<BackToHomeButton> back;
    std::shared_ptr<testing::RecordingUIService> ui =
        std::make_shared<testing::RecordingUIService>();
};

TEST_F(BackToHomeButtonTest, AClickRunsTheBeforeHandlersOpensWithTheSplashOverlayThenTheAfterOnes) {
    button->Press();
    Step();
    EXPECT_TRUE(ui->calls.empty()) << "without a screen manager nothing happens";

    // Registered after Setup and after a first press, so the button has to look the service up
    // when it is pressed.
    locator().Register<IUIService>(ui);
    std::vector<std::string> order;
    // Both handlers note how many opens were recorded when they ran. "before 0" and "after 1"
    // therefore prove that the open happened between them.
    gorvane::testing::KeepForTest(back->OnChangeScene.Add(
        [&] { order.push_back("before " + std::to_string(ui->calls.size())); }));
    gorvane::testing::KeepForTest(back->OnAfterChangeScene.Add(
        [&] { order.push_back("after " + std::to_string(ui->calls.size())); }));
    button->Press();
    Step();
    ASSERT_EQ(ui->calls.size(), 1u);
    const auto& call = ui->calls[0];
    EXPECT_EQ(call.screenSpec.Data, back->_sceneToBack);
    EXPECT_TRUE(call.screenSpec.IsAdditive);
    EXPECT_FALSE(call.screenSpec.IsPersistent);
    EXPECT_TRUE(call.showLoadingScreen);
    EXPECT_EQ(call.loadingType, LoadingType::Splash);
    // The optional must hold false, which is not the same as being unset.
    EXPECT_EQ(call.doubleScene, std::optional<bool>(false));
    EXPECT_EQ(order, (std::vector<std::string>{"before 0", "after 1"}));

    // A handler that throws ends the change there.
    gorvane::testing::KeepForTest(
        back->OnChangeScene.Add([] { throw std::runtime_error("closing failed"); }));
    // The count is still 1 from the earlier press, so the first handler writes "before 1". The
    // throwing handler was added after it and stops the open and the after handlers, so no second
    // call and no "after" entry appear.
    order.clear();
    button->Press();
    Step();
    EXPECT_EQ(ui->calls.size(), 1u);
    EXPECT_EQ(order, std::vector<std::string>{"before 1"});
    // The exception is caught on the way and logged as an error instead of reaching the test.
    EXPECT_TRUE(logs.Contains(log::Level::Error, "closing failed"));
}

}  // namespace
}  // namespace gorvane
