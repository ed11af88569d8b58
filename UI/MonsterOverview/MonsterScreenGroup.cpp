/*
 * Shared steps that monster screens call for their companions, closing, tutorial, intro and
 * ability data. Services are looked up at each call and nothing is kept between calls. The two
 * coroutines catch standard exceptions and log them under the caller's name, so a failed open or
 * look-up does not reach the screen that awaits it. Closing travels over the event bus: a wired
 * button raises CloseScreenEvent, and the screens react to it themselves.
 */
#include "UI/MonsterOverview/MonsterScreenGroup.h"

#include <exception>

#include "Gameplay/Abilities/IAbilityService.h"
#include "Platform/Log/Log.h"
#include "Platform/Services/EventBus.h"
#include "Platform/Services/ServiceLocator.h"
#include "UI/Core/WeakCall.h"
#include "UI/MonsterOverview/MonsterScreenEvents.h"
#include "UI/Tutorial/IIntroDialogueProgressService.h"
#include "UI/Tutorial/TutorialScreen.h"
#include "core/UI/IUIService.h"

namespace gorvane {

tasks::Task<void> OpenMonsterCompanions(std::shared_ptr<ScreenData> sideMenu,
                                        std::shared_ptr<ScreenData> carousel,
                                        bool sideMenuDoubleScene, std::string who) {
    std::shared_ptr<IUIService> ui = services::GetService<IUIService>();
    if (!ui)
        co_return;
    try {
        tasks::Task<std::shared_ptr<IUIScreen>> menu = ui->OpenScreenAsync(
            ScreenSpec{sideMenu, true, false}, false, LoadingType::Default, sideMenuDoubleScene);
        // Awaited before the carousel open is created, so the two opens never overlap. A throw
        // here jumps to the catch and the carousel is not opened either.
        co_await menu;
        tasks::Task<std::shared_ptr<IUIScreen>> shown = ui->OpenScreenAsync(
            ScreenSpec{carousel, true, false}, false, LoadingType::Default, true);
        co_await shown;
    } catch (const std::exception& e) {
        log::Error("{}: the side menu could not be opened: {}", who, e.what());
    }
}

void CloseGroupOnChange(const std::shared_ptr<BackToHomeButton>& button) {
    if (!button)
        return;
    // The handler is stored in the button's own OnChangeScene, so capturing a shared pointer would
    // form a cycle that keeps the button alive.
    std::weak_ptr<BackToHomeButton> weak = button;
    button->Hold(button->OnChangeScene.Add([weak] {
        if (auto pressed = weak.lock())
            services::Raise(
                CloseScreenEvent(ReasonsToEnded::click_button, pressed->gameObject()->name()));
    }));
}

void SetupTutorialAndIntro(const std::shared_ptr<TutorialScreen>& tutorial,
                           const std::shared_ptr<ui::Button>& tutorialButton,
                           const std::shared_ptr<ScreenIntroTextSO>& introData,
                           const std::shared_ptr<ScreenData>& introScreen,
                           const std::shared_ptr<IIntroDialogueProgressService>& intros,
                           const std::shared_ptr<IProgressData>& userDatabase) {
    if (tutorial) {
        tutorial->Setup();
        // Wired after Setup, so this button cannot open a panel that is still unprepared. A panel
        // without a button is still set up.
        if (tutorialButton)
            tutorialButton->Hold(tutorialButton->onClick.AddListener(
                WeakCall<TutorialScreen>(*tutorial, &TutorialScreen::Open)));
    }
    // Started detached: the caller continues without waiting for the dialogue to end.
    if (introData && introScreen && intros)
        intros
            ->PlayIntroDialogue(introData, userDatabase, services::EventBus::Current(), introScreen)
            .Forget();
}

tasks::Task<std::shared_ptr<AbilityReferences>> LookUpAbility(std::string abilityId,
                                                              std::string who) {
    std::shared_ptr<IAbilityService> abilities = services::GetService<IAbilityService>();
    if (!abilities)
        co_return nullptr;
    try {
        tasks::Task<std::shared_ptr<AbilityReferences>> lookup =
            abilities->GetAbilityDataAsync(std::move(abilityId));
        co_return co_await lookup;
    } catch (const std::exception& e) {
        log::Warning("{}: the ability could not be looked up: {}", who, e.what());
    }
    // Reached after a logged failure, so callers need a single null check for both a missing
    // service and a failed look-up.
    co_return nullptr;
}

}  // namespace gorvane
