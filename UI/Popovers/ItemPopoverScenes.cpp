#include "UI/Popovers/ItemPopoverScenes.h"

#include <string>

#include "Platform/UI/Canvas.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Layout.h"
#include "Platform/UI/Selectable.h"
#include "UI/Popovers/ItemPopovers.h"
#include "UI/Popovers/PopoverScenes.h"

namespace gorvane {

namespace {

using engine::GameObject;

template <class S>
std::shared_ptr<S> AddRoot(std::string_view name) {
    auto root = GameObject::Create(std::string(name));
    auto canvas = root->AddComponent<ui::Canvas>();
    canvas->SetSortingOrder(PopoverScenes::SortingOrder);
    canvas->SetOverrideSorting(true);
    auto group = root->AddComponent<ui::CanvasGroup>();
    auto receiver = root->AddComponent<ui::GraphicRaycaster>();
    auto screen = root->AddComponent<S>();
    screen->_canvasGroup = group;
    screen->_inputReceiver = receiver;
    return screen;
}

std::shared_ptr<GameObject> Child(GameObject& parent, std::string name) {
    auto child = GameObject::Create(std::move(name), &parent);
    child->AddComponent<ui::Image>();
    return child;
}

std::shared_ptr<ui::Button> AddButton(GameObject& parent, std::string name) {
    auto object = Child(parent, std::move(name));
    auto button = object->AddComponent<ui::Button>();
    button->SetTargetGraphic(object->GetComponent<ui::Image>());
    return button;
}

std::shared_ptr<ui::Label> AddLabel(GameObject& parent, std::string name, std::string text = {}) {
    auto label = GameObject::Create(std::move(name), &parent)->AddComponent<ui::Label>();
    label->SetRichText(true);
    label->SetText(std::move(text));
    return label;
}

}  // namespace

void BuildItemPopover(engine::Scene&) {
    auto screen = AddRoot<ItemPopoverScreen>(ItemPopoverScenes::ItemPopover);
    GameObject& root = *screen->gameObject();
    Child(root, "Background");
    auto panel = Child(root, "Panel");
    screen->_itemImage = Child(*panel, "ItemImage")->GetComponent<ui::Image>();
    screen->_itemNameText = AddLabel(*panel, "ItemName");
    screen->_itemNameQuantityText = AddLabel(*panel, "ItemNameQuantity");
    screen->_itemsAvailableText = AddLabel(*panel, "ItemsAvailable");
    screen->_itemInfoText = AddLabel(*panel, "ItemInfo");
    screen->_closeButton = AddButton(*panel, "CloseButton");
    auto confirm = AddButton(*panel, "ConfirmButton");
    AddLabel(*confirm->gameObject(), "Text", "USE");
    // Off until the item's stock has loaded.
    confirm->SetInteractable(false);
    screen->_confirmButton = confirm->gameObject()->AddComponent<ConfirmationPopoverButton>();
    screen->_confirmButton->_button = confirm;
    screen->_confirmButton->_type = ConfirmationType::UseItem;
}

engine::Prefab ItemIconTemplate() {
    return engine::Prefab{
        "ItemIcon", [](GameObject& root) {
            auto icon = root.AddComponent<ItemIconReference>();
            icon->_itemButton = AddButton(root, "Icon");
            icon->_itemImageReference = icon->_itemButton->gameObject()->GetComponent<ui::Image>();
            icon->_itemQuantity = AddLabel(root, "Quantity", "0");
            icon->_selectedImageReference = Child(root, "Selected")->GetComponent<ui::Image>();
            icon->_selectedImageReference->SetEnabled(false);
        }};
}

void BuildSelectItemPopover(engine::Scene&) {
    auto screen = AddRoot<SelectItemPopoverScreen>(ItemPopoverScenes::SelectItemPopover);
    GameObject& root = *screen->gameObject();
    Child(root, "Background");
    auto panel = Child(root, "Panel");
    screen->_tittleText = AddLabel(*panel, "Title");
    screen->_descriptionText = AddLabel(*panel, "Description");
    auto items = GameObject::Create("Items", panel.get());
    items->AddComponent<ui::HorizontalLayoutGroup>();
    screen->_spawnReference = items;
    screen->_iconReferenceTemplate = ItemIconTemplate();
    screen->_confirmButton = AddButton(*panel, "ConfirmButton");
    AddLabel(*screen->_confirmButton->gameObject(), "Text", "USE");
    screen->_confirmButton->SetInteractable(false);
    screen->_closeButton = AddButton(*panel, "CloseButton");
}

}  // namespace gorvane
