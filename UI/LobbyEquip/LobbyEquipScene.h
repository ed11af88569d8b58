#pragma once
// The battle lobby's equip popup and the three item-slot buttons that open it, as the lobby's
// scene places them:
//   ItemSlots/ItemSlot<0-2> (button; its caption "Item" reads the equipped item's id) with
//       Picture, AddIcon, Effect/Icon (shown once the item has an effect icon), Ring (the glow,
//       a filled image);
//   EquipPopup (hidden until a slot button opens it; inactive until the lobby sets it up) with
//       Background (closes it), Title, Grid/<a cell per match item, named by its item id;
//       EmptyCell for padding>, DetailPanel (the inventory's detail panel, shown from the first
//       tap on a card; its ConfirmButton reads "Equip item"), CloseButton.
#include <memory>
#include <vector>

#include "Platform/Engine/GameObject.h"
#include "Platform/UI/Selectable.h"

namespace gorvane {

class PopupEquipItemSystem;

struct LobbyEquipParts {
    std::shared_ptr<PopupEquipItemSystem> popup;
    // Button i opens the popup for slot i.
    std::vector<std::shared_ptr<ui::Button>> slotButtons;
};

LobbyEquipParts AddLobbyEquip(engine::GameObject& root);

}  // namespace gorvane
