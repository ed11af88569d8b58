/*
 * Assembles the lobby's item-slot buttons and the equip popup, then connects the two. AddSlot
 * builds each slot's widgets outside the popup, and AddLobbyEquip copies their pointers into the
 * popup's first, second and third fields so the popup can redraw slots it does not own. Slot
 * position is the shared key: the button's place in slotButtons, the popup field and the slot
 * number must agree. The caller gets the buttons and the popup but has to connect and activate
 * them itself.
 */
#include "UI/LobbyEquip/LobbyEquipScene.h"

#include <string>

#include "Platform/UI/Canvas.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/Label.h"
#include "UI/Core/ScreenSceneParts.h"
#include "UI/Inventory/InventoryScene.h"
#include "UI/Inventory/ItemCards.h"
#include "UI/Inventory/ItemInfoPanel.h"
#include "UI/LobbyEquip/PopupEquipItemSystem.h"

namespace gorvane {

namespace {

using engine::GameObject;

// Holds one slot's widgets between their creation and the wiring further down, because the slots
// are built before the popup exists.
struct SlotWidgets {
    std::shared_ptr<ui::Button> button;
    std::shared_ptr<ui::Image> picture, addIcon, effectIcon, ring;
    std::shared_ptr<GameObject> effect;
    std::shared_ptr<ui::Label> item;
};

// Raycasts are turned off so that a tap on the picture reaches the button underneath.
std::shared_ptr<ui::Image> Image(GameObject& parent, std::string name) {
    auto image = scene_parts::Child(parent, std::move(name))->GetComponent<ui::Image>();
    image->SetRaycastTarget(false);
    return image;
}

SlotWidgets AddSlot(GameObject& parent, int index) {
    SlotWidgets slot;
    slot.button = scene_parts::AddButton(parent, "ItemSlot" + std::to_string(index));
    GameObject& object = *slot.button->gameObject();
    slot.item = scene_parts::AddLabel(object, "Item");
    slot.item->SetRaycastTarget(false);
    slot.picture = Image(object, "Picture");
    slot.addIcon = Image(object, "AddIcon");
    // The icon must sit directly under Effect: the popup reveals an effect icon by activating the
    // icon's parent object.
    slot.effect = GameObject::Create("Effect", &object);
    slot.effectIcon = Image(*slot.effect, "Icon");
    slot.effect->SetActive(false);
    slot.ring = Image(object, "Ring");
    // The glow animates the fill amount from 0 to 1, which needs the Filled type. Starting at 0
    // keeps the ring unseen until an equip succeeds.
    slot.ring->SetType(ui::ImageType::Filled);
    slot.ring->SetFillAmount(0);
    return slot;
}

}  // namespace

LobbyEquipParts AddLobbyEquip(GameObject& root) {
    LobbyEquipParts parts;
    auto slotsObject = GameObject::Create("ItemSlots", &root);
    SlotWidgets slots[3];
    for (int i = 0; i < 3; ++i) {
        slots[i] = AddSlot(*slotsObject, i);
        parts.slotButtons.push_back(slots[i].button);
    }

    auto object = GameObject::Create("EquipPopup", &root);
    auto popup = object->AddComponent<PopupEquipItemSystem>();
    // Alpha 0 alone would leave an invisible popup catching taps, so interaction and raycast
    // blocking are switched off with it.
    popup->_cGroup = object->AddComponent<ui::CanvasGroup>();
    popup->_cGroup->SetAlpha(0);
    popup->_cGroup->SetInteractable(false);
    popup->_cGroup->SetBlocksRaycasts(false);
    popup->_backgroundButton = scene_parts::AddButton(*object, "Background");
    scene_parts::AddLabel(*object, "Title", "Equip a battle item")->SetRaycastTarget(false);
    popup->_itemsCardsViewerController = AddItemGrid(*object, "Grid");
    popup->_itemInfoPanelManager = AddItemDetailPanel(*object, InventorySceneData{});
    // The detail panel gets a canvas group of its own, since SetInfoPanelState switches both the
    // object and its alpha separately from the popup's.
    popup->_openInfoPanel = popup->_itemInfoPanelManager->gameObjectPtr();
    popup->_cGroupInfoPanel = popup->_openInfoPanel->AddComponent<ui::CanvasGroup>();
    popup->_openInfoPanel->SetActive(false);
    // The confirm button belongs to the detail panel; the popup only borrows it to listen for the
    // equip.
    popup->_confirmBttn = popup->_itemInfoPanelManager->_buttonConfirm;
    popup->_closePopupButton = scene_parts::AddButton(*object, "CloseButton", "Close");

    // Index 0 feeds the first fields, 1 the second and 2 the third, the same mapping
    // PopupEquipItemSystem::View uses. Swapping entries would draw an item on the wrong button.
    popup->firstItemSlot = slots[0].picture;
    popup->secondItemSlot = slots[1].picture;
    popup->thirdItemSlot = slots[2].picture;
    popup->firstAddIcon = slots[0].addIcon;
    popup->secondAddIcon = slots[1].addIcon;
    popup->thirdAddIcon = slots[2].addIcon;
    popup->firstEffectIcon = slots[0].effectIcon;
    popup->secondEffectIcon = slots[1].effectIcon;
    popup->thirdEffectIcon = slots[2].effectIcon;
    popup->firstEffectGlowingRing = slots[0].ring;
    popup->secondEffectGlowingRing = slots[1].ring;
    popup->thirdEffectGlowingRing = slots[2].ring;
    popup->firstEffectTransform = slots[0].effect;
    popup->secondEffectTransform = slots[1].effect;
    popup->thirdEffectTransform = slots[2].effect;
    popup->firstItemText = slots[0].item;
    popup->secondItemText = slots[1].item;
    popup->thirdItemText = slots[2].item;
    // The lobby activates the popup when it sets it up.
    object->SetActive(false);
    parts.popup = popup;
    return parts;
}

}  // namespace gorvane
