#pragma once
// The intro-dialogue service. A start-up service (phase 4): registered once per run as
// IIntroDialogueProgressService; it holds no state. Whether an intro is done is kept in two
// places: a device flag (1 under the intro's screen name) and the player's progress list on the
// game server, read and written through the player data service.
#include <memory>

#include "Platform/Services/ScopedService.h"
#include "Platform/Services/ServiceLocator.h"
#include "UI/Tutorial/IIntroDialogueProgressService.h"

namespace gorvane {

class IntroDialogueProgressSystem
    : public IIntroDialogueProgressService,
      public std::enable_shared_from_this<IntroDialogueProgressSystem>,
      public services::ScopedService<IntroDialogueProgressSystem> {
public:
    // Start-up phase 4: registers the instance Provide() makes.
    static void Setup();
    static std::shared_ptr<IntroDialogueProgressSystem> Provide();

    tasks::Task<bool> IsPlayIntroDialogue(
        std::shared_ptr<ScreenIntroTextSO> introDialogueData,
        std::shared_ptr<IProgressData> userdatabaseService) override;
    tasks::Task<void> PlayIntroDialogue(
        std::shared_ptr<ScreenIntroTextSO> introDialogueData,
        std::shared_ptr<IProgressData> userdatabaseService, services::EventBus* eventService,
        std::shared_ptr<ScreenData> introDialogueScreenData) override;

    // Dispose() clears the service's locator entry (if it still holds this service).

    // The locator the service was made in, while it is installed.
    services::ServiceLocator* OwningLocator() const { return Locator(); }
};

}  // namespace gorvane
