/*
 * Builds the lobby's object tree in code and stores each created part in the field that will use
 * it, so that the screen's own set-up finds its labels, buttons and managers in place.
 * BuildBattleLobbyScene makes the root and passes it to one helper per panel; a helper hangs its
 * objects under the root and hands its component to the screen. Four helpers also enter a manager
 * into screen._managers, two at the back and two at the front, so the order of the calls decides
 * the order in which the screen sets the managers up and disposes of them. The screens to open
 * come from the caller's BattleLobbySceneData and are only passed on here.
 */
#include "UI/BattleLobby/BattleLobbyScene.h"

#include <string>

#include "Gameplay/Monsters/MonsterTemplate.h"
#include "Gameplay/Monsters/SpawnPoints.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/Label.h"
#include "Rendering/CameraDeaphRendering.h"
#include "UI/BattleLobby/BattleLobbyScreen.h"
#include "UI/BattleLobby/LobbyTeamPanels.h"
#include "UI/BattleLobby/MatchmakingControls.h"
#include "UI/BattleLobby/TeamSpawnPoints.h"
#include "UI/Core/ScreenSceneParts.h"
#include "UI/LobbyEquip/LobbyEquipScene.h"
#include "UI/MonsterOverview/NavigationWidgets.h"

namespace gorvane {

namespace {

using engine::GameObject;

// The label is taken out of raycasts, so that a text lying over a button or card does not catch
// the click meant for it.
std::shared_ptr<ui::Label> Label(GameObject& parent, std::string name, std::string text = {}) {
    auto label = scene_parts::AddLabel(parent, std::move(name), std::move(text));
    label->SetRaycastTarget(false);
    return label;
}

// Returns the navigation component, not the button it sits on. The target is just stored here; for
// the top bar's buttons, BattleLobbyScreen::SetupButtons later calls Setup and listens for the
// scene change.
std::shared_ptr<BackToHomeButton> NavigationButton(GameObject& parent, std::string name,
                                                   std::string caption,
                                                   std::shared_ptr<ScreenData> target) {
    auto button = scene_parts::AddButton(parent, std::move(name), std::move(caption));
    auto back = button->gameObject()->AddComponent<BackToHomeButton>();
    back->_sceneToBack = std::move(target);
    return back;
}

// A card is a button with its parts as children, paired with a camera of its own that lives under
// "CardCameras", outside the button.
void BuildTeamCards(GameObject& root, BattleLobbyScreen& screen) {
    auto cards = GameObject::Create("TeamCards", &root)->AddComponent<MonsterCardLobbyManager>();
    // Each card shows what its slot's camera draws, over the slot's figure.
    auto cameras = GameObject::Create("CardCameras", &root);
    // The manager takes the cards in reverse hierarchy order: the last child is slot 0.
    for (int slot = 2; slot >= 0; --slot) {
        auto button = scene_parts::AddButton(*cards->gameObject(), "Slot" + std::to_string(slot));
        auto card = button->gameObject()->AddComponent<MonsterCardLobby>();
        auto camera = GameObject::Create("Camera" + std::to_string(slot), cameras.get());
        // The cameras stand 2 units apart along x: slot 0 at -5, slot 1 at -3, slot 2 at -1. A
        // change to the spacing of the figures has to be matched here, or a card shows the wrong
        // part of the row.
        camera->transform().localPosition = {-5.0f + 2.0f * static_cast<float>(slot), -1.0f, -10};
        card->_cameraRef = camera->AddComponent<CameraDeaphRendering>();
        card->_cameraRef->_rawImageRender =
            GameObject::Create("View", button->gameObject())->AddComponent<ui::RawImage>();
        // The picture lies on the card's button, so it must let clicks through to it.
        card->_cameraRef->_rawImageRender->SetRaycastTarget(false);
        card->_monsterButtonClick = button;
        card->_selectedMonsterImage = scene_parts::Child(*button->gameObject(), "SelectedMarker");
        card->_selectedMonsterImage->SetActive(false);
        // The text sits inside a badge that is switched off as a whole. Setting the text does not
        // show it; the badge, the label's parent, has to be activated too.
        auto badge = GameObject::Create("StaminaBadge", button->gameObject());
        card->_staminaText = Label(*badge, "Stamina");
        badge->SetActive(false);
    }
    screen._managers.push_back(cards);
}

// Unlike the cards, the profiles are created and listed in ascending order, so _monsterProfiles[0]
// is "Profile0". They start hidden, as no monster is in a slot yet.
void BuildProfiles(GameObject& root, BattleLobbyScreen& screen) {
    auto profiles = GameObject::Create("Profiles", &root)->AddComponent<MonsterProfileManager>();
    for (int slot = 0; slot < 3; ++slot) {
        auto object = GameObject::Create("Profile" + std::to_string(slot), profiles->gameObject());
        auto profile = object->AddComponent<MonsterProfile>();
        profile->_monsterNameText = Label(*object, "Name");
        profile->_rawImage =
            GameObject::Create("Photo", object.get())->AddComponent<ui::RawImage>();
        profile->_closeButton = scene_parts::AddButton(*object, "RemoveButton", "Remove");
        object->SetActive(false);
        profiles->_monsterProfiles.push_back(profile);
    }
    screen._managers.push_back(profiles);
}

// This panel does not go into screen._managers: the screen holds it in a field and calls its Setup
// itself, after the managers and the item popup.
void BuildMonsterInfo(GameObject& root, BattleLobbyScreen& screen) {
    auto panel = GameObject::Create("MonsterInfo", &root);
    auto info = panel->AddComponent<MonsterDataInfoManager>();
    info->_monsterNameText = Label(*panel, "Name");
    info->_levelText = Label(*panel, "Level");
    info->_currentExpText = Label(*panel, "Experience");
    // GetComponent finds a component but does not add one, so this line and the ability images
    // below rely on scene_parts::Child making an object that already has an image.
    info->_expBarImage = scene_parts::Child(*panel, "ExperienceBar")->GetComponent<ui::Image>();
    info->_powerText = Label(*panel, "Power");
    info->_healthText = Label(*panel, "Health");
    info->_dexterityText = Label(*panel, "Dexterity");
    info->_strengthText = Label(*panel, "Strength");
    info->_speedText = Label(*panel, "Speed");
    info->_focusText = Label(*panel, "Focus");
    auto abilities = GameObject::Create("Abilities", panel.get());
    for (int j = 0; j < 3; ++j) {
        auto object = GameObject::Create("Ability" + std::to_string(j), abilities.get());
        auto images = object->AddComponent<MonsterAbilityImages>();
        images->_costValueImage = scene_parts::Child(*object, "Cost")->GetComponent<ui::Image>();
        images->_abilityImage = scene_parts::Child(*object, "Icon")->GetComponent<ui::Image>();
        // The image is wrapped in a badge object of its own, so the badge can be switched as a
        // unit.
        auto badge = GameObject::Create("GenesisBadge", object.get());
        images->_genesisImage = scene_parts::Child(*badge, "Genesis")->GetComponent<ui::Image>();
        info->_abilities.push_back(images);
    }
    screen._monsterDataInfoManager = info;
}

void BuildOptions(GameObject& root, BattleLobbyScreen& screen, const BattleLobbySceneData& data) {
    auto options = GameObject::Create("Options", &root)->AddComponent<OptionsManager>();
    GameObject& object = *options->gameObject();
    options->_modeText = Label(object, "Mode", "Free");
    options->_lootPotText = Label(object, "LootPot", "0");
    options->_battleRoundsButton = scene_parts::AddButton(object, "RoundsButton", "Rounds");
    options->_lootPotOption = scene_parts::AddButton(object, "LootPotButton", "Loot Pot");
    options->_toggleOn = scene_parts::Child(object, "RuthlessOn");
    // Only the "on" marker is hidden, so the option starts out shown as off.
    options->_toggleOn->SetActive(false);
    options->_toggleOff = scene_parts::Child(object, "RuthlessOff");
    options->_backToHomeButton = NavigationButton(object, "BackToHomeButton", "Home", data.home);
    // Goes in front of the cards and profiles added before it. BuildFindMatch then goes in front
    // of this one, which gives the order find match, options, cards, profiles.
    screen._managers.insert(screen._managers.begin(), options);
}

void BuildFindMatch(GameObject& root, BattleLobbyScreen& screen) {
    auto find = GameObject::Create("FindMatch", &root)->AddComponent<FindMatchManager>();
    GameObject& object = *find->gameObject();
    find->_findMatchButton = scene_parts::AddButton(object, "FindMatchButton", "Find Match");
    // The caption label was made by AddButton as a child of the button, so it is looked up there
    // instead of being created.
    find->_findMatchText =
        find->_findMatchButton->gameObject()->GetComponentInChildren<ui::Label>();
    // The group sits on the button alone, so fading it leaves the introduction text and the
    // searching effect as they are.
    find->_canvasGroup = find->_findMatchButton->gameObject()->AddComponent<ui::CanvasGroup>();
    find->_introductionText = Label(object, "Introduction");
    find->_vfxSearching = scene_parts::Child(object, "Searching");
    find->_vfxSearching->SetActive(false);
    // The manager and the screen share this button: the screen switches it on and off with the
    // server's answer about the team.
    screen._findMatchButton = find->_findMatchButton;
    screen._managers.insert(screen._managers.begin(), find);
}

// Both popups are filled first and hidden last. The screen shows them when the matching event asks
// for it.
void BuildChoosers(GameObject& root, BattleLobbyScreen& screen) {
    auto pot = GameObject::Create("LootPotPopup", &root);
    auto popup = pot->AddComponent<LootPotPopup>();
    const std::pair<LootPotType, const char*> pots[] = {{LootPotType::None, "Free"},
                                                        {LootPotType::LittleFish, "1000"},
                                                        {LootPotType::Whale, "25000"},
                                                        {LootPotType::HighHoller, "50000"}};
    // The caption also makes the object's name: "1000" gives a button called "Pot1000", "Free"
    // gives "PotFree".
    for (const auto& [type, caption] : pots)
        popup->_lootPotOptions.push_back(
            {type, scene_parts::AddButton(*pot, std::string("Pot") + caption, caption)});
    popup->_closeButton = scene_parts::AddButton(*pot, "CloseButton", "Close");
    pot->SetActive(false);
    screen._lootPotPopup = popup;

    auto rounds = GameObject::Create("RoundsPopup", &root);
    auto chooser = rounds->AddComponent<BattleRoundsPopUpController>();
    chooser->_oneRoundOption = {scene_parts::AddButton(*rounds, "OneRound", "1 Round"),
                                BattleRoundsPopUpController::BattleRounds::x1};
    chooser->_threeRoundsOption = {scene_parts::AddButton(*rounds, "ThreeRounds", "3 Rounds"),
                                   BattleRoundsPopUpController::BattleRounds::x3};
    chooser->_closePopUp = scene_parts::AddButton(*rounds, "CloseButton", "Close");
    rounds->SetActive(false);
    screen._battleRoundsPopUp = chooser;
}

}  // namespace

void BuildBattleLobbyScene(engine::Scene&, const BattleLobbySceneData& data) {
    auto screen = scene_parts::AddScreenRoot<BattleLobbyScreen>("BattleLobbyScreen");
    std::shared_ptr<GameObject> root = screen->gameObjectPtr();
    screen->_rootCanvas = root->GetComponent<ui::Canvas>();
    GameObject::Create("Background", root.get())->AddComponent<ui::Image>();

    auto topBar = GameObject::Create("TopBar", root.get());
    screen->_usernameText = Label(*topBar, "UserName");
    screen->_playersOnlineText = Label(*topBar, "PlayersOnline");
    screen->_homeButton = NavigationButton(*topBar, "HomeButton", "Home", data.home);
    screen->_backButton = NavigationButton(*topBar, "BackButton", "Back", data.home);
    // Without a battle-mode screen the button is not created and the field stays null, which
    // SetupButtons skips.
    if (data.battleSelect)
        screen->_battleModesButton =
            NavigationButton(*topBar, "ModesButton", "Battle Modes", data.battleSelect);

    auto headline = GameObject::Create("Headline", root.get());
    // The headline starts with the prompt to pick a monster; BattleTextAnimation replaces it at
    // the first team change.
    screen->_battleModeOutdatedNumber =
        Label(*headline, "Outdated", BattleLobbyScreen::SelectMonster);
    screen->_battleModeUpdatedNumber = Label(*headline, "Updated");
    screen->_battleModeText = Label(*headline, "Mode");

    BuildTeamCards(*root, *screen);
    BuildProfiles(*root, *screen);
    BuildMonsterInfo(*root, *screen);
    BuildOptions(*root, *screen, data);
    BuildFindMatch(*root, *screen);
    screen->_startNpcMatchButton =
        scene_parts::AddButton(*root, "TrainingMatchButton", "Training Match");
    BuildChoosers(*root, *screen);
    LobbyEquipParts equip = AddLobbyEquip(*root);
    // The position of a button in slotButtons is the item slot it opens: the screen turns the
    // index into the slot id.
    screen->_popupItem = equip.popup;
    screen->_buttonsItems = equip.slotButtons;

    // The team's figures stand in a row on the left.
    screen->_spawnSystemSettings = {DefaultMonsterSpawnSettings()};
    // Fills the screen's near and far point lists, which LoadAndSpawnTeamAsync passes on when it
    // spawns the figures.
    scene_parts::AddTeamSpawnPoints(*root, -1.0f, screen->_nearSpawnPoints,
                                    screen->_farSpawnPoints);

    screen->_battleScreenData = data.battle;
    screen->_battleLobbyScreenData = data.battleLobby;
    screen->_myMonsterScreenData = data.myMonsters;
    screen->_introDialogueData = data.introDialogue;
    screen->_introDialogueScreenData = data.introDialogueScreen;
}

}  // namespace gorvane
