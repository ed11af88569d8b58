/*
 * Builds the monster overview's object tree in one pass and wires it up: each widget is created
 * under its parent and stored in the field of the component that uses it. Control runs from the
 * root down through the arrows, the information panel with its rename popup, the bottom bar and
 * the spawn points. The finished components are then handed to the screen. The screens to open
 * come in through the scene data and are only stored. Nothing is loaded or subscribed here; that
 * begins with the screen's own Setup.
 */
#include "UI/MonsterOverview/MonsterOverviewScene.h"

#include "Platform/UI/InputField.h"
#include "Platform/UI/Toggle.h"
#include "UI/MonsterOverview/MonsterOverviewScreen.h"
#include "UI/MonsterOverview/MonsterSceneParts.h"
#include "UI/MonsterOverview/RenameMonsterPopup.h"
#include "UI/Popovers/ConfirmationPopoverButton.h"
#include "UI/Widgets/SharedWidgets.h"

namespace gorvane {

namespace {

using engine::GameObject;

// Slots are numbered from 0, so three cells give "Slot0", "Slot1" and "Slot2".
constexpr int kAbilityCells = 3;

// Builds the parts that live under the popup's own object. The popup is not complete on return:
// _monsterName and _editBttn belong to the information panel, so the caller must still set them.
std::shared_ptr<RenameMonsterPopup> BuildRenamePopup(GameObject& root) {
    auto object = GameObject::Create("RenamePopup", &root);
    object->AddComponent<ui::Image>();
    auto popup = object->AddComponent<RenameMonsterPopup>();
    popup->canvas = object->AddComponent<ui::CanvasGroup>();
    scene_parts::AddText(*object, "Title", "Rename your monster");
    auto inputObject = GameObject::Create("NameInput", object.get());
    auto background = inputObject->AddComponent<ui::Image>();
    popup->_monsterNameField = inputObject->AddComponent<ui::InputField>();
    // The background image has to take the pointer for the field, because AddText makes the text
    // and placeholder labels let it through.
    popup->_monsterNameField->SetTargetGraphic(background);
    popup->_monsterNameField->SetTextComponent(scene_parts::AddText(*inputObject, "Text"));
    // The popup and the input field share this one label, so a text the popup sets on it is the
    // one the field shows as its placeholder.
    popup->_placeholderName = scene_parts::AddText(
        *inputObject, "Placeholder", std::string(RenameMonsterPopup::NamePlaceholder));
    popup->_monsterNameField->SetPlaceholder(popup->_placeholderName);
    popup->_monsterNameField->SetCharacterLimit(16);
    popup->_textQuantityTag = scene_parts::AddText(*object, "Tags");
    auto confirm = scene_parts::AddButton(*object, "ConfirmButton");
    // The wrapper sits on the button's own object and needs both the button and its label.
    // AddButton returns only the button, so the caption is added as a separate label that can be
    // stored in _text.
    popup->_confirmBttn = confirm->gameObject()->AddComponent<ButtonWithText>();
    popup->_confirmBttn->_button = confirm;
    popup->_confirmBttn->_text = scene_parts::AddText(*confirm->gameObject(), "Label", "Confirm");
    popup->_closeBttn = scene_parts::AddButton(*object, "CloseButton", "Close");
    return popup;
}

}  // namespace

void BuildMonsterOverviewScene(engine::Scene&, const MonsterOverviewSceneData& data) {
    auto screen = scene_parts::AddScreenRoot<MonsterOverviewScreen>("MonsterOverviewScreen");
    std::shared_ptr<GameObject> root = screen->gameObjectPtr();
    // The canvas is looked up on the root, not added. When there is none the field stays null, and
    // the screen then skips its camera setup.
    screen->_rootCanvas = root->GetComponent<ui::Canvas>();
    screen->_sideMenuScreenData = data.sideMenu;
    screen->_carouselScreenData = data.carousel;

    // Fills the screen's two navigation fields; both buttons lead to the same target, data.home.
    scene_parts::AddBackAndHomeButtons(*screen, *root, data.home);

    auto cycle = root->AddComponent<CycleMonsterThrough>();
    cycle->_selectMonsterLeftArrowButton = scene_parts::AddButton(*root, "LeftArrow", "<");
    cycle->_selectMonsterRightArrowButton = scene_parts::AddButton(*root, "RightArrow", ">");
    screen->_cycleMonsterThrough = cycle;

    auto info = GameObject::Create("Info", root.get());
    auto general = info->AddComponent<GeneralInfosUI>();
    general->_monsterNameInputField = scene_parts::AddText(*info, "Name");
    general->_monsterLevelText = scene_parts::AddText(*info, "Level");
    general->_monsterNextLevelText = scene_parts::AddText(*info, "NextLevel");
    general->_monsterXpToNextLevelText = scene_parts::AddText(*info, "XpToNextLevel");
    general->_xpToLevelText = scene_parts::AddText(*info, "XpCaption", "XP to next level");
    general->_xpToNextLevelFastTrackText = scene_parts::AddText(*info, "FastTrack", "Fast track");
    general->_barOfXp = scene_parts::AddPicture(*info, "XpBar");
    general->_monsterWinText = scene_parts::AddText(*info, "Wins");
    general->_monsterStaminaText = scene_parts::AddText(*info, "Stamina");
    general->_barOfStamina = scene_parts::AddPicture(*info, "StaminaBar");
    auto favorite = GameObject::Create("Favorite", info.get());
    general->_favoriteMonsterToggle = favorite->AddComponent<ui::Toggle>();
    // The toggle only displays the favorite state here; the player cannot switch it.
    general->_favoriteMonsterToggle->SetInteractable(false);
    // Both rows start with all their cells inactive, so no genesis or tier shows until a cell is
    // activated.
    general->_genesisIconsToShowUI = scene_parts::AddGenesisRow(*info, "Genesis");
    general->_monsterTierToShowUI = scene_parts::AddTierRow(*info, "Tier");
    auto abilities = GameObject::Create("Abilities", info.get());
    general->_abilityShowerController = abilities->AddComponent<AbilityShowerController>();
    for (int i = 0; i < kAbilityCells; ++i) {
        auto slot = scene_parts::Child(*abilities, "Slot" + std::to_string(i));
        auto cell = slot->AddComponent<AbilityShowerIcon>();
        // Child's objects already carry an image, so the slot's and the icon's are fetched and not
        // added a second time.
        cell->_slotSpecialAbilityImage = slot->GetComponent<ui::Image>();
        cell->_iconSpecialAbilityImage =
            scene_parts::Child(*slot, "Icon")->GetComponent<ui::Image>();
        // The icon is a child of the slot; letting the pointer through leaves the slot's own image
        // to receive it.
        cell->_iconSpecialAbilityImage->SetRaycastTarget(false);
        cell->_levelToUnlockText = scene_parts::AddText(*slot, "Unlock");
        // Cells are appended in slot order, so index 0 of the list is "Slot0" and index 2 is
        // "Slot2".
        general->_abilityShowerController->_abilityShowerIcon.push_back(cell);
    }
    general->_specialAttackButton = scene_parts::AddButton(*info, "SpecialAttackButton", "Skills");
    // The popup hangs from the root, beside the information panel and not inside it, while its
    // name label and edit button go into the panel below.
    auto popup = BuildRenamePopup(*root);
    // The name a rename gave shows at once beside the panel's name, which follows at the panel's
    // next refresh.
    popup->_monsterName = scene_parts::AddText(*info, "NewName");
    popup->_editBttn = scene_parts::AddButton(*info, "EditNameButton", "Rename");
    general->_popupRename = popup;
    screen->_generalInfosUI = general;

    auto bottom = GameObject::Create("BottomBar", root.get());
    auto buttons = bottom->AddComponent<ButtonsMonsterOverviewUI>();
    // These labels are separate from the information panel's level labels, so a level change has
    // to reach both components.
    buttons->_monsterLevelText = scene_parts::AddText(*bottom, "Level");
    buttons->_nextLevelText = scene_parts::AddText(*bottom, "NextLevel");
    buttons->_barOffFastTrack = scene_parts::AddPicture(*bottom, "FastTrackBar");
    auto upgrade = scene_parts::AddButton(*bottom, "UpgradeLevelButton", "Buy level");
    // The purchase goes through a confirmation wrapper of type Buy on the button's object, whereas
    // the stamina recharge below is a plain button.
    buttons->_upgradeLevelButton = upgrade->gameObject()->AddComponent<ConfirmationPopoverButton>();
    buttons->_upgradeLevelButton->_button = upgrade;
    buttons->_upgradeLevelButton->_type = ConfirmationType::Buy;
    buttons->_rechargeStaminaButton =
        scene_parts::AddButton(*bottom, "RechargeStaminaButton", "Recharge stamina");
    screen->_bottomButtonsMonsterOverviewUI = buttons;

    // The monster stands left of the panel.
    scene_parts::AddMonsterSpawnPoints(*screen, *root, -3.0f, 3.0f);
}

}  // namespace gorvane
