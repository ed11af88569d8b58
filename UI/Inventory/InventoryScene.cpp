/*
 * Builds the inventory screen's object tree in code and wires each controller's fields to the
 * objects it works with. BuildInventoryScene goes from the header to the camera, using small
 * helpers for buttons, filters, grids and the detail panel. Some parts are shared by pointer: the
 * screen reuses the panel's redirect button and amount controller, and the popup reuses the
 * screen's loading shade. Each shared part therefore has to be created before the line that copies
 * it.
 */
#include "UI/Inventory/InventoryScene.h"

#include <string>
#include <utility>

#include "Platform/UI/InputField.h"
#include "Platform/UI/Toggle.h"
#include "UI/Core/ScreenSceneParts.h"
#include "UI/Inventory/InventoryScreen.h"
#include "UI/MonsterOverview/MonsterSceneParts.h"
#include "UI/Popovers/ItemPopovers.h"

namespace gorvane {

namespace {

using engine::GameObject;
using scene_parts::AddButton;
using scene_parts::AddLabel;
using scene_parts::Child;

// Returns the navigation component, not the button it sits on; callers reach the button through
// its game object. The target may be null, as it is for the detail panel's redirect button.
std::shared_ptr<BackToHomeButton> AddNavigationButton(GameObject& parent, std::string name,
                                                      std::string caption,
                                                      std::shared_ptr<ScreenData> target) {
    auto button = AddButton(parent, std::move(name), std::move(caption));
    auto navigation = button->gameObject()->AddComponent<BackToHomeButton>();
    navigation->_sceneToBack = std::move(target);
    return navigation;
}

std::shared_ptr<ItemsToggleFilter> AddFilter(GameObject& parent,
                                             const std::shared_ptr<ui::ToggleGroup>& group,
                                             std::string name, std::string caption, ItemType type) {
    auto object = GameObject::Create(std::move(name), &parent);
    auto image = object->AddComponent<ui::Image>();
    auto toggle = object->AddComponent<ui::Toggle>();
    toggle->SetTargetGraphic(image);
    toggle->SetGraphic(GameObject::Create("Checkmark", object.get())->AddComponent<ui::Image>());
    // Only the All toggle starts on, which gives the group a single active filter from the
    // beginning. The state is set without notification, so building the scene does not trigger a
    // filter change.
    toggle->SetIsOnWithoutNotify(type == ItemType::All);
    toggle->SetGroup(group);
    AddLabel(*object, "Label", std::move(caption));
    auto filter = object->AddComponent<ItemsToggleFilter>();
    filter->_typeFilter = type;
    return filter;
}

}  // namespace

// Builds the panel with its stat section, two buttons and amount picker, and fills in the
// component's fields as it goes. It depends on nothing else in the inventory scene, so it can be
// placed under another root.
std::shared_ptr<ItemInfoPanelManager> AddItemDetailPanel(GameObject& root,
                                                         const InventorySceneData& data) {
    auto object = GameObject::Create("DetailPanel", &root);
    auto panel = object->AddComponent<ItemInfoPanelManager>();
    // The images here are read back from the objects that Child makes, not added, so these fields
    // rely on Child supplying an Image.
    panel->_itemTypeIcon = Child(*object, "TypeIcon")->GetComponent<ui::Image>();
    panel->_itemImageCenterPanel = Child(*object, "Icon")->GetComponent<ui::Image>();
    panel->_fragmentMask = Child(*object, "FragmentMask");
    panel->_deactivatedIcon =
        Child(*panel->_fragmentMask, "DeactivatedIcon")->GetComponent<ui::Image>();
    // The deactivated icon is a child of the mask, so hiding the mask hides both.
    panel->_fragmentMask->SetActive(false);
    panel->_itemName = AddLabel(*object, "Name");
    panel->_itemDescription = AddLabel(*object, "Description");
    panel->_quantityItem = AddLabel(*object, "Quantity");
    auto stats = GameObject::Create("StatSection", object.get());
    panel->_statSection = stats->AddComponent<ui::CanvasGroup>();
    auto statObject = Child(*stats, "StatCard");
    // A single stat card is built, and the panel keeps it as its template.
    panel->_templateStatCard = statObject->AddComponent<ItemStatCard>();
    panel->_templateStatCard->_statIcon = Child(*statObject, "Icon")->GetComponent<ui::Image>();
    panel->_templateStatCard->_statText = AddLabel(*statObject, "Value");
    panel->_buttonConfirm = AddButton(*object, "ConfirmButton", "");
    // Both buttons start with an empty caption. The panel keeps their labels so the text can be
    // set later without searching the tree again.
    panel->_buttonText = panel->_buttonConfirm->gameObject()->GetComponentInChildren<ui::Label>();
    // Created without a target, because the destination is not known at build time. The panel
    // receives the four candidate screens just below.
    panel->_buttonConfirmOverwrite = AddNavigationButton(*object, "RedirectButton", "", nullptr);
    panel->_textOverwriteBttn =
        panel->_buttonConfirmOverwrite->gameObject()->GetComponentInChildren<ui::Label>();
    panel->_lobby = data.lobby;
    panel->_overview = data.overview;
    panel->_editDnaScreenData = data.editDna;
    panel->_monsterOverviewScreenData = data.monsterOverview;

    auto amount = GameObject::Create("Amount", object.get());
    panel->_amountController = amount->AddComponent<AmountController>();
    panel->_amountController->canvasGroup = amount->AddComponent<ui::CanvasGroup>();
    panel->_amountController->decrease = AddButton(*amount, "Decrease", "-");
    panel->_amountController->amountField =
        GameObject::Create("Field", amount.get())->AddComponent<ui::InputField>();
    // The field needs a separate label to show its text; it starts at "1".
    panel->_amountController->amountField->SetTextComponent(
        AddLabel(*panel->_amountController->amountField->gameObject(), "Text", "1"));
    panel->_amountController->increase = AddButton(*amount, "Increase", "+");
    // The whole amount picker starts hidden, so its buttons and field stay out of sight until
    // something activates the object.
    amount->SetActive(false);
    return panel;
}

// Called for the main grid and again for the one in the received items popup. The grid starts
// without filters; the caller adds them if wanted.
std::shared_ptr<ItemsCardsViewerController> AddItemGrid(GameObject& parent, std::string name) {
    auto object = GameObject::Create(std::move(name), &parent);
    auto grid = object->AddComponent<ItemsCardsViewerController>();
    grid->_itemCardsViewerTransform = object;
    return grid;
}

void BuildInventoryScene(engine::Scene&, const InventorySceneData& data) {
    auto screen = scene_parts::AddScreenRoot<InventoryScreen>("InventoryScreen");
    GameObject& root = *screen->gameObject();
    Child(root, "Background");

    auto header = GameObject::Create("Header", &root);
    screen->_monsterInfoManager = header->AddComponent<MonsterInfoManager>();
    screen->_monsterInfoManager->_monsterName = AddLabel(*header, "MonsterName");
    screen->_monsterInfoManager->_monsterId = AddLabel(*header, "MonsterId");
    screen->_cycleMonsterThrough = header->AddComponent<CycleMonsterThrough>();
    screen->_cycleMonsterThrough->_selectMonsterLeftArrowButton =
        AddButton(*header, "PreviousMonster", "<");
    screen->_cycleMonsterThrough->_selectMonsterRightArrowButton =
        AddButton(*header, "NextMonster", ">");

    auto filters = GameObject::Create("Filters", &root);
    auto group = filters->AddComponent<ui::ToggleGroup>();
    screen->_itemsCardsViewerController = AddItemGrid(root, "Grid");
    // This is a reference to the controller's own list, so the toggles pushed below are registered
    // with the grid although their objects sit under Filters. The grid therefore has to exist
    // before the filters are added.
    auto& toggles = screen->_itemsCardsViewerController->_itemsToggleFilters;
    toggles.push_back(AddFilter(*filters, group, "All", "All", ItemType::All));
    toggles.push_back(AddFilter(*filters, group, "Bundles", "Bundles", ItemType::Bundle));
    toggles.push_back(AddFilter(*filters, group, "Crates", "Crates", ItemType::Crate));
    toggles.push_back(AddFilter(*filters, group, "Skins", "Skins", ItemType::Skin));
    toggles.push_back(AddFilter(*filters, group, "Resources", "Resources", ItemType::Resource));
    toggles.push_back(
        AddFilter(*filters, group, "Ingredients", "Ingredients", ItemType::Ingredient));
    toggles.push_back(
        AddFilter(*filters, group, "Miscellaneous", "Miscellaneous", ItemType::Miscellaneous));

    auto slots = GameObject::Create("EquipSlots", &root);
    screen->_itemSlotsController = slots->AddComponent<ItemSlotsController>();
    for (ItemSlotId id :
         {ItemSlotId::FirstItemSlot, ItemSlotId::SecondItemSlot, ItemSlotId::ThirdItemSlot})
        screen->_itemSlotsController->_itemSlotCards.push_back(
            ItemSlotCard::Create(*slots, "Slot" + std::to_string(static_cast<int>(id) + 1), id));

    screen->_itemInfoPanelManager = AddItemDetailPanel(root, data);
    // The screen and the panel point to the same button and amount controller, so a change made
    // through one is seen by the other. The panel must be built first, or these would read from a
    // null pointer.
    screen->_buttonConfirmOverwrite = screen->_itemInfoPanelManager->_buttonConfirmOverwrite;
    screen->_amountController = screen->_itemInfoPanelManager->_amountController;
    screen->_unselectCurrentItem = AddButton(root, "UnselectButton", "Unselect");
    // Back and Home are separate buttons that both lead to data.home.
    screen->_backToHomeButton = AddNavigationButton(root, "BackButton", "Back", data.home);
    screen->_homeButton = AddNavigationButton(root, "HomeButton", "Home", data.home);
    auto shade = Child(root, "LoadingShade");
    // Assigned before the popup is built, because the popup copies this pointer a few lines below;
    // in the other order it would receive null.
    screen->_loadingBg = shade->AddComponent<ui::CanvasGroup>();

    auto popupObject = GameObject::Create("ReceivedPopup", &root);
    screen->_popNewItems = popupObject->AddComponent<PopupShowNewItems>();
    screen->_popNewItems->_cGroup = popupObject->AddComponent<ui::CanvasGroup>();
    screen->_popNewItems->_displayText = AddLabel(*popupObject, "Text");
    // The popup has its own grid, held by the screen and given no filter toggles, so it is
    // independent of the type chosen in the main grid.
    screen->_itemsCardsViewerPopupRef = AddItemGrid(*popupObject, "Grid");
    screen->_popNewItems->_confirmBttn = AddButton(*popupObject, "ConfirmButton", "OK");
    screen->_popNewItems->_closePopupBttn = AddButton(*popupObject, "CloseButton", "Close");
    screen->_popNewItems->_loadingBg = screen->_loadingBg;
    // Hidden after its children have been added and wired, so the popup is complete when it is
    // first shown.
    popupObject->SetActive(false);

    // Screens, dialogue and sounds are passed on as they are, and an unset entry stays null in the
    // screen.
    screen->_sideMenuScreenData = data.sideMenu;
    screen->_carouselScreenData = data.carousel;
    screen->_introDialogueScreenData = data.introDialogueScreen;
    screen->_introDialogueData = data.introDialogue;
    screen->_nomalRarityItemAudioData = data.normalRarity;
    screen->_veryRareItemAudioData = data.veryRare;
    screen->_uniqueRarityItemAudioData = data.uniqueRarity;
    screen->_cameraRef = scene_parts::AddMonsterCamera(root, "MonsterCamera");
    scene_parts::AddMonsterSpawnPoints(*screen, root, 3.0f, -3.0f);
}

}  // namespace gorvane
