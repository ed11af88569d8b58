#pragma once
// The popover screens' scenes, registered by name for the composition root.
// Each scene's descriptor is data/ScreenData/<scene name>.json.
#include <string_view>

#include "Platform/Engine/Scene.h"

namespace gorvane {

struct PopoverScenes {
    static constexpr std::string_view ErrorPopover = "ErrorPopover";
    static constexpr std::string_view ConfirmationPopover = "ConfirmationPopover";
    static constexpr std::string_view SimplePopover = "SimplePopover";
    static constexpr std::string_view CornerPopover = "CornerPopover";
    // Popovers draw above the screens.
    static constexpr int SortingOrder = 100;
};

// The builders of the four message popover scenes, and their registration:
//   ErrorPopover        ErrorPopover/{Background, Panel/{Message, CloseButton,
//   TryAgainButton/Text}} ConfirmationPopover ConfirmationPopover/{Background, Panel/{Title,
//   Message, CloseButton,
//                       NoButton/Text, YesButton/Text}}
//   SimplePopover       SimplePopover/{Fade, Panel/{Message, OkButton/Text, CloseButton}}
//   CornerPopover       CornerPopover/Container/{Message, Mission}
void BuildErrorPopover(engine::Scene& scene);
void BuildConfirmationPopover(engine::Scene& scene);
void BuildSimplePopover(engine::Scene& scene);
void BuildCornerPopover(engine::Scene& scene);
void RegisterPopoverScenes(engine::SceneManager& scenes);

}  // namespace gorvane
