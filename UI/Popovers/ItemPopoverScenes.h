#pragma once
// The scenes of the two item popovers, registered by the composition root's scene table. Each
// scene's descriptor is data/ScreenData/<scene name>.json.
//   ItemPopover        ItemPopover/{Background, Panel/{ItemImage, ItemName, ItemNameQuantity,
//                      ItemsAvailable, ItemInfo, CloseButton, ConfirmButton/Text}}
//   SelectItemPopover  SelectItemPopover/{Background, Panel/{Title, Description, Items,
//                      ConfirmButton/Text, CloseButton}}; each offered item is an ItemIcon
//                      under Items: ItemIcon/{Icon, Quantity, Selected}
#include <string_view>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Scene.h"

namespace gorvane {

struct ItemPopoverScenes {
    static constexpr const char* ItemPopover = "ItemPopover";
    static constexpr const char* SelectItemPopover = "SelectItemPopover";
};

void BuildItemPopover(engine::Scene& scene);
void BuildSelectItemPopover(engine::Scene& scene);
// The template of one item of the stamina-item chooser.
engine::Prefab ItemIconTemplate();

}  // namespace gorvane
