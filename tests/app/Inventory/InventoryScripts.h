#pragma once
// Front-end steps the inventory tests share.

namespace gorvane::testing {

// From home: opens the inventory, skips its intro dialogue and waits for the side menu and the
// carousel beside it.
inline constexpr const char* kOpenInventoryFromHomeScript =
    R"(click HomeScreen/Buttons/InventoryButton
wait-screen MyInventory
wait-overlay gone
wait 10
click IntroDialogueScreen/Panel/SkipButton
wait-screen MonsterCarousel
)";

}  // namespace gorvane::testing
