#pragma once
// The DNA editing screen's scene: root "EditDnaScreen" with "TopBar/HomeButton" and
// "TopBar/ReturnButton", the arrows "LeftButton" and "RightButton", the attribute cards
// "Attributes/<Attribute>Card" (each with "Title", "Value", "Added", "Gauge" and "Selected"),
// the detail panel "DnaDetail" ("Title", "Description", "FreePoints", "Slider", "PlusButton",
// "MinusButton", "ConfirmButton", "Frame" and the effect rows "Effects/Effect<i>" with "Name",
// "Value" and "Added"), the busy overlay "BusyOverlay" and the monster's spawn points.
#include <memory>

#include "Platform/Engine/Scene.h"
#include "core/UI/ScreenData.h"

namespace gorvane {

class DnaEffectsIconData;
class ScreenIntroTextSO;

inline constexpr const char* kEditDnaScene = "EditDna";

struct EditDnaSceneData {
    std::shared_ptr<ScreenData> home, sideMenu, carousel;
    std::shared_ptr<DnaEffectsIconData> dnaIcons;
    // The intro dialogue of the first visit and the dialogue screen that shows it.
    std::shared_ptr<ScreenIntroTextSO> introDialogue;
    std::shared_ptr<ScreenData> introDialogueScreen;
};

void BuildEditDnaScene(engine::Scene& scene, const EditDnaSceneData& data);

}  // namespace gorvane
