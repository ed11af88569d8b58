/*
 * Builds the leaderboard's object tree in code and hands the pieces to a LeaderboardScreen through
 * its public fields. Labels, buttons, the own row and the prize rows are made at once, while tabs
 * and board rows are stored as prefabs whose builder functions run when LeaderboardScreen::Setup
 * instantiates them. Small helpers make the repeated parts, so a board row and the player's own
 * row carry the same labels. No records are read here: the texts keep their first values until the
 * screen's updates fill them.
 */
#include "UI/Leaderboard/LeaderboardScene.h"

#include "Gameplay/Monsters/MonsterTemplate.h"
#include "Gameplay/Monsters/SpawnPoints.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Layout.h"
#include "Platform/UI/ScrollRect.h"
#include "Platform/UI/Slider.h"
#include "Platform/UI/Toggle.h"
#include "UI/Core/ScreenSceneParts.h"
#include "UI/Leaderboard/LeaderboardParts.h"
#include "UI/Leaderboard/LeaderboardScreen.h"
#include "UI/Widgets/ToggleForPanels.h"

namespace gorvane {

namespace {

using engine::GameObject;

// Raycasts are off so that a text lying on a button or a tab does not catch the pointer meant for
// the control under it.
std::shared_ptr<ui::Label> AddLabel(GameObject& parent, const char* name, std::string text = {}) {
    auto label = scene_parts::AddLabel(parent, name, std::move(text));
    label->SetRaycastTarget(false);
    return label;
}

std::shared_ptr<ui::Button> AddButton(GameObject& parent, const char* name, const char* caption) {
    auto button = scene_parts::AddButton(parent, name);
    AddLabel(*button->gameObject(), "Label", caption);
    return button;
}

// Shared by the row prefab and the player's own row, so LeaderboardPositionTemplate::Setup finds
// the same four labels in both.
void FillRow(GameObject& root, LeaderboardPositionTemplate& row) {
    row._positionText = AddLabel(root, "Position");
    row._stText = AddLabel(root, "St", "st");
    row._nameText = AddLabel(root, "Name");
    row._trophysText = AddLabel(root, "Trophies");
}

void BuildRow(GameObject& root) {
    FillRow(root, *root.AddComponent<LeaderboardPositionTemplate>());
}

// The image must be added before the toggle looks it up as its target graphic. The tab's key, data
// and toggle group come later, from LeaderboardTab::Setup.
void BuildTab(GameObject& root) {
    auto tab = root.AddComponent<LeaderboardTab>();
    root.AddComponent<ui::Image>();
    tab->_toggle = root.AddComponent<ui::Toggle>();
    tab->_toggle->SetTargetGraphic(root.GetComponent<ui::Image>());
    tab->_name = AddLabel(root, "Name");
}

std::shared_ptr<LeaderboardPrizes> AddPrize(GameObject& parent, const char* name) {
    auto object = GameObject::Create(name, &parent);
    auto prize = object->AddComponent<LeaderboardPrizes>();
    // Relies on scene_parts::Child giving the new object an Image; the trophy below does the same.
    prize->_prizeImage = scene_parts::Child(*object, "Image")->GetComponent<ui::Image>();
    prize->_itemName = AddLabel(*object, "ItemName");
    prize->_quantityText = AddLabel(*object, "Quantity");
    prize->_trophyImage = scene_parts::Child(*object, "Trophy")->GetComponent<ui::Image>();
    prize->_placement = AddLabel(*object, "Placement");
    return prize;
}

// Makes a stand-alone sprite over its own 1 by 1 texture, so the name is what tells one trophy
// from another.
std::shared_ptr<engine::Sprite> Trophy(const char* name) {
    return std::make_shared<engine::Sprite>(name, std::make_shared<engine::Texture2D>(1, 1),
                                            engine::Rect{0, 0, 1, 1});
}

}  // namespace

void BuildLeaderboardScene(engine::Scene&, std::shared_ptr<ScreenData> homeScreenData) {
    auto screen = scene_parts::AddScreenRoot<LeaderboardScreen>("LeaderboardScreen");
    std::shared_ptr<GameObject> root = screen->gameObjectPtr();
    AddLabel(*root, "Title", "LEADERBOARD");
    screen->_backButton = AddButton(*root, "BackButton", "Back");
    screen->_homeButton = AddButton(*root, "HomeButton", "Home");
    screen->_homeScreenData = std::move(homeScreenData);

    screen->_tabsContainer = GameObject::Create("Tabs", root.get());
    screen->_tabsContainer->AddComponent<ui::HorizontalLayoutGroup>();
    // LeaderboardScreen::Setup looks for the ToggleGroup on this very object and passes it to the
    // tabs, so it has to stay on the container.
    screen->_tabsContainer->AddComponent<ui::ToggleGroup>();
    screen->_tabTemplate = engine::Prefab{"LeaderboardTab", BuildTab};

    auto weeklyGroup = GameObject::Create("WeeklySwitch", root.get());
    // Switch and label share a parent of their own because the screen hides the toggle's parent
    // for boards without an alternate, and both must vanish together.
    screen->_weeklyToggle = scene_parts::AddToggleForPanels(*weeklyGroup, "WeeklyToggle");
    screen->_toggleLabel = AddLabel(*weeklyGroup, "ToggleLabel", LeaderboardScreen::AllTime);

    screen->_loading = GameObject::Create("Loading", root.get());
    AddLabel(*screen->_loading, "Label", "Loading...");
    // Off until a board is requested; the screen then turns it on and off around its reads.
    screen->_loading->SetActive(false);

    screen->_contentSpawn = scene_parts::AddVerticalList(*root, "Rows")->content();
    screen->_templateLeaderboardPosition = engine::Prefab{"LeaderboardPosition", BuildRow};

    auto own = GameObject::Create("PlayerPosition", root.get());
    screen->_playerPosition = own->AddComponent<LeaderboardPositionTemplate>();
    FillRow(*own, *screen->_playerPosition);

    auto prizes = GameObject::Create("Prizes", root.get());
    auto holder = prizes->AddComponent<LeaderboardPrizesHolder>();
    holder->_prizePlacingRef = {AddPrize(*prizes, "Prize1"), AddPrize(*prizes, "Prize2"),
                                AddPrize(*prizes, "Prize3"), AddPrize(*prizes, "Prize4")};
    holder->_trophies = {Trophy("GoldTrophy"), Trophy("SilverTrophy"), Trophy("BronzeTrophy"),
                         Trophy("TopTenTrophy")};
    auto sliderObject = GameObject::Create("PlayerSlider", prizes.get());
    holder->_playerPostionSlider = sliderObject->AddComponent<ui::Slider>();
    holder->_playerPostionSlider->SetMinValue(0);
    // The slider is display only: its position comes from the screen through SetupSlider, not from
    // the player's input.
    holder->_playerPostionSlider->SetInteractable(false);
    holder->_playerPositionInSliderText = AddLabel(*sliderObject, "PositionText");
    screen->_leaderboardPrizesHolder = holder;

    screen->_spawnSystemSettings = {DefaultMonsterSpawnSettings()};
    for (const char* side : {"NearSpawnPoints", "FarSpawnPoints"}) {
        auto points = GameObject::Create(side, root.get())->AddComponent<SpawnPoints>();
        auto point = GameObject::Create("Point0", points->gameObject());
        // The first letter of the name picks the side: 'N' puts the point at x = -3 and adds it to
        // the near list, 'F' puts it at x = 3 and adds it to the far list.
        point->transform().localPosition = {side[0] == 'N' ? -3.0f : 3.0f, -1.0f, 0};
        points->Points = {point};
        (side[0] == 'N' ? screen->_nearSpawnPoints : screen->_farSpawnPoints).push_back(points);
    }

    auto timer = GameObject::Create("Timer", root.get());
    screen->_timer = timer->AddComponent<LeaderboardTimer>();
    screen->_timer->_display = AddLabel(*timer, "Display");
}

}  // namespace gorvane
