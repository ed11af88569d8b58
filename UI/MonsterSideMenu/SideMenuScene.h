#pragma once
// The side menu's scene: root "SideMenuScreen" with the list "List", whose cells are named
// after their entries ("SideMenu_Overview", "SideMenu_EditDna", "SideMenu_InventoryHolder",
// "SideMenu_Wardrobe", "SideMenu_Skills"); a cell shows its entry's icon "Icon_<Name>" (a
// label with the entry's caption) and the frame "SelectedFrame" or "UnselectedFrame".
#include <memory>
#include <vector>

#include "Platform/Engine/Scene.h"
#include "core/UI/ScreenData.h"

namespace gorvane {

inline constexpr const char* kSideMenuScene = "SideMenu";

// `screens`: the entries' screens, in entry order.
void BuildSideMenuScene(engine::Scene& scene, std::vector<std::shared_ptr<ScreenData>> screens);

}  // namespace gorvane
