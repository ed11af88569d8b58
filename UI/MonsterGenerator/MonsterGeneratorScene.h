#pragma once
// The monster generator's scene: root "MonsterGeneratorScreen" with "TopBar/BackButton" and
// "TopBar/HomeButton" (both open home), the info panel "Info" ("Name", "Level", "Rolls", the
// genesis icons "Genesis/GenesisIcon" with "Name" and "Icon", the experience bar "XpBar",
// "RerollButton", "GenerateButton"), "LikesPanel" ("Likes", "Dislikes"), the slot section
// "Section" ("Slot", "UnlockText", "Lock", "Unlock"), the arrows "LeftArrow" and "RightArrow",
// "BuySlotButton", the slot purchase panel "BuySlotPopup" ("Name", "Description", "Icon",
// "Amount", "Total", "Decrease", "Increase", "ConfirmButton", "CloseButton") and the monster's
// spawn points.
#include <memory>
#include <string>

#include "Platform/Engine/Scene.h"
#include "core/UI/ScreenData.h"

namespace gorvane {

class ScreenIntroTextSO;

inline constexpr const char* kMonsterGeneratorScene = "MonsterGenerator";

struct MonsterGeneratorSceneData {
    std::shared_ptr<ScreenData> home;
    // The placeholder monster's body parts (JSON of a MonsterBodyPartDbo).
    std::string placeholderBody;
    std::shared_ptr<ScreenIntroTextSO> introDialogue;
    std::shared_ptr<ScreenData> introDialogueScreen;
};

void BuildMonsterGeneratorScene(engine::Scene& scene, const MonsterGeneratorSceneData& data);

}  // namespace gorvane
