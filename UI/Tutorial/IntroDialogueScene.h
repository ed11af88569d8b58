#pragma once
// The scene of the intro-dialogue screen (its ScreenData: data/ScreenData/IntroDialogue.json).
#include "Platform/Engine/Scene.h"

namespace gorvane {

inline constexpr const char* kIntroDialogueScene = "IntroDialogue";

// Root "IntroDialogueScreen" with the dialogue panel: "Panel/DialogueText" and the buttons
// "Panel/NextButton", "Panel/PreviousButton", "Panel/SkipButton" and "Panel/SkipTextEffectButton".
void BuildIntroDialogueScene(engine::Scene& scene);

}  // namespace gorvane
