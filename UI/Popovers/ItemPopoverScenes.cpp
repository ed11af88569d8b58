/*
 * Builds the object trees of the two item popovers and hands the parts to their screens. Each
 * builder makes a root, adds a panel, and stores the images, labels and buttons in the screen's
 * fields, which the screen's Setup and loads later fill and wire. No texts of an item are known
 * here, so the labels start empty, and both confirm buttons start off.
 */
#include "UI/Popovers/ItemPopoverScenes.h"

#include <string>

#include "Platform/UI/Canvas.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Layout.h"
#include "Platform/UI/Selectable.h"
#include "UI/Core/ScreenSceneParts.h"
#include "UI/Popovers/ItemPopovers.h"
#include "UI/Popovers/PopoverScenes.h"

namespace gorvane {

namespace {

using engine::GameObject;

using scene_parts::AddButton;
using scene_parts::Child;

// Gives both popovers the same root. Override sorting makes the canvas follow its own order
// instead of a parent canvas's, so the two calls belong together. The root must come with a
// Canvas, since the pointer is used without a test.
template <class S>
std::shared_ptr<S> AddRoot(std::string_view name) {
    auto screen = scene_parts::AddScreenRoot<S>(std::string(name));
    auto canvas = screen->gameObject()->template GetComponent<ui::Canvas>();
    canvas->SetSortingOrder(PopoverScenes::SortingOrder);
    canvas->SetOverrideSorting(true);
    screen->gameObject()->template AddComponent<ui::PointerShield>();
    return screen;
}

// Item texts carry rich-text tags.
std::shared_ptr<ui::Label> AddLabel(GameObject& parent, std::string name, std::string text = {}) {
    auto label = scene_parts::AddLabel(parent, std::move(name));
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
    // Relies on Child giving the object an Image. The screen tests the field before it sets a
    // sprite.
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
    // The question component sits on the same object as the ui::Button and shares it through
    // _button. A click therefore only asks; the use itself starts from OnConfirm, which
    // ItemPopoverScreen listens to.
    screen->_confirmButton = confirm->gameObject()->AddComponent<ConfirmationPopoverButton>();
    screen->_confirmButton->_button = confirm;
    screen->_confirmButton->_type = ConfirmationType::UseItem;
}

engine::Prefab ItemIconTemplate() {
    // The function fills the root of each icon the chooser instantiates. The "0" stands until
    // SetItemDataAsync writes the real quantity, and the highlight stays off until an
    // ItemSelectEvent names this icon's item.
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
    // BuildIconsAsync turns it on when at least one offered item is owned; later selections switch
    // it by their quantity.
    screen->_confirmButton->SetInteractable(false);
    screen->_closeButton = AddButton(*panel, "CloseButton");
}

}  // namespace gorvane
