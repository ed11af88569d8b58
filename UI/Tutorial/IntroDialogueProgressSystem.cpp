#include "UI/Tutorial/IntroDialogueProgressSystem.h"

#include <cstdint>

#include "Backend/Services/IProgressData.h"
#include "Platform/Log/Log.h"
#include "Platform/Prefs/Preferences.h"
#include "UI/Tutorial/IntroDialogueDataEvent.h"
#include "core/UI/IUIService.h"
#include "core/Utility/ObjectExtensions.h"

namespace gorvane {

void IntroDialogueProgressSystem::Setup() {
    Provide()->RegisterAs<IIntroDialogueProgressService>();
}

std::shared_ptr<IntroDialogueProgressSystem> IntroDialogueProgressSystem::Provide() {
    auto service = std::make_shared<IntroDialogueProgressSystem>();
    service->ClaimSlot<IIntroDialogueProgressService>();
    return service;
}

tasks::Task<bool> IntroDialogueProgressSystem::IsPlayIntroDialogue(
    std::shared_ptr<ScreenIntroTextSO> introDialogueData,
    std::shared_ptr<IProgressData> userdatabaseService) {
    if (!introDialogueData)
        co_return false;
    const std::string screenName = introDialogueData->ScreenName();
    if (prefs::Preferences::Instance()->GetInt(screenName, 0) == 1)
        co_return false;
    if (!userdatabaseService) {
        // Without the player's progress the intro could never be marked done.
        log::Warning(
            "IntroDialogueProgressSystem: no player data service; the intro '{}' is not shown",
            screenName);
        co_return false;
    }

    tasks::Task<std::shared_ptr<const IProgressData::SceneIntroDialoguesProgress>> fetch =
        userdatabaseService->FetchIntroDialoguesProgress();
    std::shared_ptr<const IProgressData::SceneIntroDialoguesProgress> progress = co_await fetch;
    if (progress) {
        for (const auto& entry : *progress) {
            if (entry && entry->SceneName == screenName && entry->IsDone) {
                prefs::Preferences::Instance()->SetInt(screenName, 1);
                co_return false;
            }
        }
    }
    co_return true;
}

tasks::Task<void> IntroDialogueProgressSystem::PlayIntroDialogue(
    std::shared_ptr<ScreenIntroTextSO> introDialogueData,
    std::shared_ptr<IProgressData> userdatabaseService, services::EventBus* eventService,
    std::shared_ptr<ScreenData> introDialogueScreenData) {
    if (!introDialogueData)
        co_return;
    // The bus handed in is found again by its generation after the waits.
    const std::uint64_t busGeneration = eventService ? eventService->Generation() : 0;
    // The arguments are copied outside the co_await expression (GCC 12 destroys its
    // temporaries twice).
    tasks::Task<bool> check = IsPlayIntroDialogue(introDialogueData, userdatabaseService);
    const bool play = co_await check;
    if (!play)
        co_return;

    std::shared_ptr<IUIService> ui = services::GetService<IUIService>();
    if (!ObjectExtensions::IsNullOrDestroyed(ui)) {
        // Named, not temporaries of the co_await expression: GCC 12 destroys those twice.
        const ScreenSpec screenSpec{introDialogueScreenData, true, false};
        tasks::Task<std::shared_ptr<IUIScreen>> opening =
            ui->OpenScreenAsync(screenSpec, false, LoadingType::Default, true);
        co_await opening;
    }
    // The bus handed in, while it is still the running world's.
    if (services::EventBus* bus = services::EventBus::IfCurrent(busGeneration))
        bus->Invoke(IntroDialogueDataEvent{introDialogueData});
}

}  // namespace gorvane
