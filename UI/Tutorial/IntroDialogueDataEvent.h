#pragma once
#include <memory>

#include "UI/Tutorial/ScreenIntroTextSO.h"

namespace gorvane {

// Hands the intro dialogue's texts to the dialogue screen. Raised by the intro-dialogue service
// once it opened the screen. Not locked.
struct IntroDialogueDataEvent {
    std::shared_ptr<ScreenIntroTextSO> IntroDialogueData;
};

}  // namespace gorvane
