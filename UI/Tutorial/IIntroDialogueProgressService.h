#pragma once
// Decides whether a screen's intro dialogue still has to be shown to this player and shows it.
#include <memory>

#include "Platform/Services/EventBus.h"
#include "Platform/Tasks/Task.h"

namespace gorvane {

class IProgressData;
class ScreenData;
class ScreenIntroTextSO;

class IIntroDialogueProgressService {
public:
    virtual ~IIntroDialogueProgressService() = default;

    // True when the intro still has to be shown: the device flag under the intro's screen name
    // is not 1 and the player's progress on the server holds no done entry for it.
    virtual tasks::Task<bool> IsPlayIntroDialogue(
        std::shared_ptr<ScreenIntroTextSO> introDialogueData,
        std::shared_ptr<IProgressData> userdatabaseService) = 0;
    // Shows the intro when it has to be shown: opens the dialogue screen additively (no loading
    // overlay, the screen below stays as it is) and hands it the texts through `eventService`.
    // Callers start it and do not wait.
    virtual tasks::Task<void> PlayIntroDialogue(
        std::shared_ptr<ScreenIntroTextSO> introDialogueData,
        std::shared_ptr<IProgressData> userdatabaseService, services::EventBus* eventService,
        std::shared_ptr<ScreenData> introDialogueScreenData) = 0;
};

}  // namespace gorvane
