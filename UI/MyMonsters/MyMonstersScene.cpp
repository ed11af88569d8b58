/*
 * Creates the object tree of the my-monsters screen in code and connects its widgets. The builder
 * makes the screen root first, then hangs the picker, filters, detail panel, tutorial and camera
 * under it and stores the parts in the fields of the components that use them. The screen's click
 * handlers are not attached here; its Setup and its managers do that later from the same fields.
 * Cards are an exception to direct building, as the picker receives a recipe for them and not
 * finished objects.
 */
#include "UI/MyMonsters/MyMonstersScene.h"

#include "Platform/UI/Toggle.h"
#include "UI/MonsterOverview/MonsterSceneParts.h"
#include "UI/MyMonsters/MyMonsterScreen.h"
#include "UI/Tutorial/ScreenIntroTextSO.h"
#include "UI/Tutorial/TutorialScreen.h"
#include "UI/Widgets/SharedWidgets.h"

namespace gorvane {

namespace {

using engine::GameObject;

// Returns a recipe: the lambda does its work on the root object it is given, so this call itself
// creates no card. It captures nothing, which lets it outlive the builder.
engine::Prefab CardTemplate() {
    return engine::Prefab{"MonsterCard", [](GameObject& root) {
                              root.AddComponent<ui::Image>();
                              auto toggle = root.AddComponent<ui::Toggle>();
                              auto card = root.AddComponent<SelectMonsterCard>();
                              card->_selectedMonsterToggle = toggle;
                              card->_monsterNameText = scene_parts::AddText(root, "Name");
                              card->_monsterLevelText = scene_parts::AddText(root, "Level");
                              card->_monsterGenesis = scene_parts::AddGenesisRow(root, "Genesis");
                              card->_monsterImage = scene_parts::AddPicture(root, "Picture");
                              card->_monsterInBattleTeamImage =
                                  scene_parts::AddPicture(root, "InTeam");
                              // Hidden at first, so a new card does not claim a team place before
                              // it has been given a monster.
                              card->_monsterInBattleTeamImage->gameObject()->SetActive(false);
                          }};
}

}  // namespace

void BuildMyMonstersScene(engine::Scene&, const MyMonstersSceneData& data) {
    auto screen = scene_parts::AddScreenRoot<MyMonsterScreen>("MyMonsterScreen");
    std::shared_ptr<GameObject> root = screen->gameObjectPtr();
    screen->_rootCanvas = root->GetComponent<ui::Canvas>();
    // Home is the fallback target: HandlePrevious replaces it when an opener is reported, and
    // otherwise the back button leads here.
    screen->_previousSceneScreenData = data.home;
    screen->_monsterOverviewScreenData = data.overview;
    screen->_introDialogueData = data.introDialogue;
    screen->_introDialogueScreenData = data.introDialogueScreen;
    screen->_backButton = scene_parts::AddButton(*root, "BackButton", "Back");
    auto topBar = GameObject::Create("TopBar", root.get());
    screen->_homeButton =
        scene_parts::AddBackToHomeButton(*topBar, "HomeButton", "Home", data.home);

    auto pickerObject = GameObject::Create("Picker", root.get());
    auto picker = pickerObject->AddComponent<PopUpAllMonsters>();
    picker->_cardsHolder = GameObject::Create("Cards", pickerObject.get());
    picker->_monsterCardTemplate = CardTemplate();
    picker->_loadingObject = GameObject::Create("Loading", pickerObject.get());
    scene_parts::AddText(*picker->_loadingObject, "Label", "Loading...");
    auto pages = GameObject::Create("Pages", pickerObject.get());
    auto pagination = pages->AddComponent<PaginationController>();
    pagination->_leftArrowButton = scene_parts::AddButton(*pages, "Left", "<");
    pagination->_rightArrowButton = scene_parts::AddButton(*pages, "Right", ">");
    pagination->_currentPageText = scene_parts::AddText(*pages, "Page", "1/1");
    picker->_paginationController = pagination;
    screen->_popUpAllMonsters = picker;

    auto filterObject = GameObject::Create("Filters", root.get());
    auto filter = filterObject->AddComponent<MonsterGenesisFilter>();
    const std::pair<Genesis, const char*> kinds[] = {
        {Genesis::Fire, "Fire"},   {Genesis::Water, "Water"}, {Genesis::Toxic, "Toxic"},
        {Genesis::Earth, "Earth"}, {Genesis::Ice, "Ice"},     {Genesis::DarkMatter, "DarkMatter"}};
    // Each row makes one toggle object whose name, caption and filter value agree: the first gives
    // "Filters/Fire" with the label "Fire" and _typeFilter set to Genesis::Fire. Another kind
    // would need only one more row in the table.
    for (const auto& [genesis, name] : kinds) {
        auto object = scene_parts::Child(*filterObject, name);
        object->AddComponent<ui::Toggle>();
        scene_parts::AddText(*object, "Label", name);
        auto toggle = object->AddComponent<SpecialAttacksToggleFilter>();
        toggle->_typeFilter = genesis;
        filter->_specialsToggleFilters.push_back(toggle);
    }
    screen->_sortByButton = scene_parts::AddButton(*root, "SortButton", "Sort by");
    // Both arrows are children of the sort button. Up starts hidden, matching the closed state in
    // ToggleSortOptions, where up is visible only while the options are open.
    screen->_arrowDownObject = scene_parts::Child(*screen->_sortByButton->gameObject(), "Down");
    screen->_arrowUpObject = scene_parts::Child(*screen->_sortByButton->gameObject(), "Up");
    screen->_arrowUpObject->SetActive(false);
    screen->_sortByOptionsObject = GameObject::Create("SortOptions", root.get());
    // Each row sets one criterion and leaves the other at None, so a single toggle never asks for
    // level and genesis together. LevelMaxToMin, for example, carries SortByLevel::MaxToMin and
    // SortByGenesis::None.
    const struct {
        const char* name;
        const char* caption;
        SortByLevel level;
        SortByGenesis genesis;
    } sorts[] = {
        {"LevelMaxToMin", "Level: high to low", SortByLevel::MaxToMin, SortByGenesis::None},
        {"LevelMinToMax", "Level: low to high", SortByLevel::MinToMax, SortByGenesis::None},
        {"FirstGenesis", "Genesis: first only", SortByLevel::None, SortByGenesis::FirstGenesis},
        {"IncludeAll", "Genesis: any", SortByLevel::None, SortByGenesis::IncludeAll}};
    for (const auto& sort : sorts) {
        auto object = scene_parts::Child(*screen->_sortByOptionsObject, sort.name);
        object->AddComponent<ui::Toggle>();
        scene_parts::AddText(*object, "Label", sort.caption);
        auto toggle = object->AddComponent<MyMonsterToggleFilter>();
        toggle->_sortByLevel = sort.level;
        toggle->_sortByGenesis = sort.genesis;
        filter->_monsterToggleFilter.push_back(toggle);
    }
    screen->_monsterGenesisFilter = filter;

    auto detailObject = GameObject::Create("Detail", root.get());
    auto detail = detailObject->AddComponent<MonsterSelectedDataInfo>();
    detail->_monsterNameText = scene_parts::AddText(*detailObject, "Name");
    detail->_monsterLevelText = scene_parts::AddText(*detailObject, "Level");
    detail->_monsterWinText = scene_parts::AddText(*detailObject, "Wins");
    detail->_monsterLosesText = scene_parts::AddText(*detailObject, "Losses");
    detail->_monsterRatioText = scene_parts::AddText(*detailObject, "Ratio");
    detail->_monsterEnergyText = scene_parts::AddText(*detailObject, "Energy");
    detail->_monsterTierIconShowUI = scene_parts::AddTierRow(*detailObject, "Tier");
    detail->_editButton = scene_parts::AddButton(*detailObject, "EditButton", "Edit");
    detail->_defaultButton = scene_parts::AddButton(*detailObject, "DefaultButton", "Make default");
    auto select = scene_parts::AddButton(*detailObject, "SelectButton");
    // The text button is a second component on the object that already carries the plain button,
    // and it is given that button and the label explicitly. The caption uses the same constant
    // that the panel's Setup writes again through UpdateText.
    detail->_selectButton = select->gameObject()->AddComponent<ButtonWithText>();
    detail->_selectButton->_button = select;
    detail->_selectButton->_text = scene_parts::AddText(
        *select->gameObject(), "Label", std::string(MonsterSelectedDataInfo::SelectValue));
    // Being in this list is what gets the panel set up and disposed by the screen. It is the only
    // manager; the picker, filter and tutorial are started directly by LoadAsync.
    screen->_managers = {detail};

    screen->_tutorialButton = scene_parts::AddButton(*root, "TutorialButton", "?");
    screen->_tutorialScreen = BuildTutorialPanel(*root, std::make_shared<TutorialScreenImagesSO>());
    screen->_cameraRef = scene_parts::AddMonsterCamera(*root, "MonsterCamera");
    scene_parts::AddMonsterSpawnPoints(*screen, *root, 3.0f, -3.0f);
}

}  // namespace gorvane
