/*
 * Builds the object trees of the home screen and its two popups in code and stores the pieces in
 * the public fields of the screen component on each root. Each builder starts with the screen
 * root, hangs the children below it and finishes with fields that the screen reads later. Apart
 * from descriptors passed through from the caller, the builders hold no state and wire no clicks;
 * behaviour belongs to the screen classes. Object names form paths such as "TopBar/Rank", so
 * renaming one changes the layout described in the header.
 */
#include "UI/Home/HomeScene.h"

#include "Gameplay/Monsters/MonsterTemplate.h"
#include "Gameplay/Monsters/SpawnPoints.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/InputField.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Markdown.h"
#include "Platform/UI/Selectable.h"
#include "UI/Core/ScreenSceneParts.h"
#include "UI/Home/ChangeDisplayNameScreen.h"
#include "UI/Home/ChangeLogsScreen.h"
#include "UI/Home/HomeScreen.h"

namespace gorvane {

namespace {

using engine::GameObject;

// Wraps the shared helper of the same name and takes the label out of pointer hits. Without that,
// text lying over a button or an input field could catch the press meant for the control beneath
// it.
std::shared_ptr<ui::Label> AddLabel(GameObject& parent, std::string name, std::string text = {}) {
    auto label = scene_parts::AddLabel(parent, std::move(name), std::move(text));
    label->SetRaycastTarget(false);
    return label;
}

// The caption is a child object named "Label", made with the local AddLabel, so a press on the
// words still reaches the button.
std::shared_ptr<ui::Button> AddButton(GameObject& parent, std::string name, std::string caption) {
    auto button = scene_parts::AddButton(parent, std::move(name));
    AddLabel(*button->gameObject(), "Label", std::move(caption))
        ->SetAlignment(ui::TextAlignment::Center);
    return button;
}

}  // namespace

void BuildHomeScene(engine::Scene&, const HomeSceneData& data) {
    auto screen = scene_parts::AddScreenRoot<HomeScreen>("HomeScreen");
    std::shared_ptr<GameObject> root = screen->gameObjectPtr();
    screen->_rootCanvas = root->GetComponent<ui::Canvas>();
    GameObject::Create("Background", root.get())->AddComponent<ui::Image>();

    auto topBar = GameObject::Create("TopBar", root.get());
    // Uses the shared helper directly because this button has no caption: its content is the
    // avatar, the placeholder and the user name added below.
    screen->_userContainer = scene_parts::AddButton(*topBar, "UserContainer");
    GameObject& user = *screen->_userContainer->gameObject();
    screen->_userImage = scene_parts::Child(user, "Avatar")->GetComponent<ui::Image>();
    screen->_userImage->SetRaycastTarget(false);
    // The avatar starts hidden and the placeholder visible. HomeScreen swaps the two once the
    // account turns out to have an avatar id, or when an AvatarSwitchEvent brings a new picture.
    screen->_userImage->gameObject()->SetActive(false);
    screen->_placeholderImage = scene_parts::Child(user, "Placeholder")->GetComponent<ui::Image>();
    screen->_placeholderImage->SetRaycastTarget(false);
    screen->_usernameText = AddLabel(user, "UserName");
    // The dash stays on screen until SetUserRank has read a leaderboard record; when that read
    // fails or returns no records, it is what the player keeps seeing.
    screen->_userRank = AddLabel(*topBar, "Rank", "   Rank: -");
    screen->_openNotificationButton = AddButton(*topBar, "NotificationButton", "Notifications");
    screen->_settingsButton = AddButton(*topBar, "SettingsButton", "Settings");
    screen->_openMissionsButton = AddButton(*topBar, "MissionsButton", "Missions");

    auto buttons = GameObject::Create("Buttons", root.get());
    screen->_monstersButton = AddButton(*buttons, "MonstersButton", "Monsters");
    screen->_battleArenaButton = AddButton(*buttons, "BattleArenaButton", "Battle");
    screen->_myTeamsButton = AddButton(*buttons, "MyTeamsButton", "My Teams");
    screen->_marketplaceButton = AddButton(*buttons, "MarketplaceButton", "Store");
    screen->_inventoryButton = AddButton(*buttons, "InventoryButton", "Inventory");
    screen->_myMonsterButton = AddButton(*buttons, "MyMonsterButton", "My Monsters");
    screen->_leaderboardButton = AddButton(*buttons, "LeaderboardButton", "Leaderboard");
    screen->_generateMonsterButton =
        AddButton(*buttons, "GenerateMonsterButton", "Generate Monster");
    screen->_openChatButton = AddButton(*buttons, "ChatButton", "Chat");
    screen->_casinoButton = AddButton(*buttons, "CasinoButton", "Prize Wheel");

    // The home monster stands left of the centre.
    screen->_spawnSystemSettings = {DefaultMonsterSpawnSettings()};
    // The first letter of the name picks both position and list: "NearSpawnPoints" gives x = -3
    // and goes to the near list, "FarSpawnPoints" gives x = 3 and goes to the far list. A renamed
    // side must keep this first letter distinct.
    for (const char* side : {"NearSpawnPoints", "FarSpawnPoints"}) {
        auto points = GameObject::Create(side, root.get())->AddComponent<SpawnPoints>();
        auto point = GameObject::Create("Point0", points->gameObject());
        point->transform().localPosition = {side[0] == 'N' ? -3.0f : 3.0f, -1.0f, 0};
        // One point per side is enough for HomeScreen::MonsterCount, which is 1.
        points->Points = {point};
        (side[0] == 'N' ? screen->_nearSpawnPoints : screen->_farSpawnPoints).push_back(points);
    }

    // Any of these descriptors may be null. HomeScreen tests a descriptor before opening it and
    // answers with a popover, and a null intro dialogue means that none is requested.
    screen->_editDnaScreenData = data.editDna;
    screen->_battleLobbyScreenData = data.battleLobby;
    screen->_myTeamsScreenData = data.myTeams;
    screen->_marketplaceScreenData = data.marketplace;
    screen->_inventoryScreenData = data.inventory;
    screen->_myMonsterScreenData = data.myMonsters;
    screen->_leaderboardScreenData = data.leaderboard;
    screen->_chatScreenData = data.chat;
    screen->_casinoScreenData = data.casino;
    screen->_monsterGeneratorData = data.monsterGenerator;
    screen->_missionSceneScreenData = data.missions;
    screen->_notificationScreenData = data.notifications;
    screen->_settingsScreenData = data.settings;
    screen->_profileScreenData = data.profile;
    screen->_changeDisplayNameScreenData = data.changeDisplayName;
    screen->_homeScreenData = data.home;
    screen->_introDialogueData = data.introDialogue;
    screen->_introDialogueScreenData = data.introDialogueScreen;
}

void BuildChangeDisplayNameScene(engine::Scene&) {
    auto screen = scene_parts::AddScreenRoot<ChangeDisplayNameScreen>("ChangeDisplayNameScreen");
    // A modal popup drawn over the intro dialogue, which opens with it over home: the name
    // comes first.
    screen->gameObject()->AddComponent<ui::PointerShield>();
    screen->gameObject()->GetComponent<ui::Canvas>()->SetSortingOrder(60);
    std::shared_ptr<GameObject> root = screen->gameObjectPtr();
    GameObject::Create("Background", root.get())->AddComponent<ui::Image>();
    AddLabel(*root, "Title", "Choose your trainer name");

    auto inputObject = GameObject::Create("NameInput", root.get());
    auto background = inputObject->AddComponent<ui::Image>();
    auto input = inputObject->AddComponent<ui::InputField>();
    // The image on the same object is the field's visible body, while the text and placeholder
    // labels let the pointer through, so a press on either one lands on the field.
    input->SetTargetGraphic(background);
    input->SetTextComponent(AddLabel(*inputObject, "Text"));
    input->SetPlaceholder(AddLabel(*inputObject, "Placeholder", "Trainer name"));
    screen->_displayNameInputField = input;

    // Both labels start empty, so nothing shows in them until the screen writes a text.
    screen->_nameTagsAvailableText = AddLabel(*root, "NameTags");
    screen->_responseText = AddLabel(*root, "ResponseText");
    screen->_confirmButton = AddButton(*root, "ConfirmButton", "Confirm");
    screen->_closeButton = AddButton(*root, "CloseButton", "Close");
}

void BuildChangeLogsScene(engine::Scene&) {
    auto screen = scene_parts::AddScreenRoot<ChangeLogsScreen>("ChangeLogsScreen");
    std::shared_ptr<GameObject> root = screen->gameObjectPtr();
    GameObject::Create("Background", root.get())->AddComponent<ui::Image>();
    screen->_version = AddLabel(*root, "Version");
    auto content = GameObject::Create("Content", root.get())->AddComponent<ui::MarkdownLabel>();
    // The rendered notes take no pointer hits, in line with the plain labels made by AddLabel.
    content->SetRaycastTarget(false);
    screen->_markdownRenderer = content;
    screen->_closeButton = AddButton(*root, "CloseButton", "Close");
}

}  // namespace gorvane
