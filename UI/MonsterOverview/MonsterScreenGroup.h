#pragma once
// What the monster screens of one group share: opening the side menu and the carousel beside
// the screen, the top-bar buttons that close the group before their target opens, the
// optional tutorial panel and intro dialogue, and the look-up of an ability's client data.
#include <memory>
#include <string>

#include "Gameplay/Abilities/AbilityReferences.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Tasks/Task.h"
#include "Platform/UI/Selectable.h"
#include "UI/MonsterOverview/NavigationWidgets.h"
#include "core/UI/ScreenData.h"

namespace gorvane {

class IIntroDialogueProgressService;
class IProgressData;
class ScreenIntroTextSO;
class TutorialScreen;

// Opens the side menu, then the carousel, additively and without the loading overlay (the
// carousel with doubleScene true). The screen that asks spawns it in its scope, so it stops
// after the first when that screen has gone. Nothing without a screen manager; a failed open is
// logged under `who`.
tasks::Task<void> OpenMonsterCompanions(std::shared_ptr<ScreenData> sideMenu,
                                        std::shared_ptr<ScreenData> carousel,
                                        bool sideMenuDoubleScene, std::string who);

// The button raises CloseScreenEvent {click_button, its object's name} before it opens its
// target.
void CloseGroupOnChange(const std::shared_ptr<BackToHomeButton>& button);

// Prepares the tutorial panel and its button when both are set, and starts the intro dialogue
// when its data and screen are both set.
void SetupTutorialAndIntro(const std::shared_ptr<TutorialScreen>& tutorial,
                           const std::shared_ptr<ui::Button>& tutorialButton,
                           const std::shared_ptr<ScreenIntroTextSO>& introData,
                           const std::shared_ptr<ScreenData>& introScreen,
                           const std::shared_ptr<IIntroDialogueProgressService>& intros,
                           const std::shared_ptr<IProgressData>& userDatabase);

// The ability's client data; none without the ability service or when the look-up fails
// (logged under `who`).
tasks::Task<std::shared_ptr<AbilityReferences>> LookUpAbility(std::string abilityId,
                                                              std::string who);

}  // namespace gorvane
