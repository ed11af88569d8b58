#pragma once
// The intro-dialogue screen, opened additively over a screen: shows the pages of one intro
// dialogue letter by letter, pages forward and back, and, when the player leaves it (skip or
// past the last page), records on the game server that this intro is done.
#include <memory>

#include "Platform/Services/EventBus.h"
#include "Platform/UI/Selectable.h"
#include "UI/Core/UIScreen.h"
#include "UI/Tutorial/ScreenIntroTextSO.h"
#include "UI/Tutorial/TextEffector.h"

namespace gorvane {

class IProgressData;
struct IntroDialogueDataEvent;

class IntroDialogueScreen : public UIScreen {
public:
    // Editor-set.
    std::shared_ptr<ui::Button> _nextScreenButton;
    std::shared_ptr<ui::Button> _previusScreenButton;
    std::shared_ptr<ui::Button> _skipTutorialButton;
    std::shared_ptr<ui::Button> _skipTextEffectButton;
    std::shared_ptr<TextEffector> _dialogueText;

    // The texts, from IntroDialogueDataEvent.
    std::shared_ptr<ScreenIntroTextSO> introDialogueData;

    void Setup() override;
    void Dispose() override;
    // Records the intro as done (when the texts are set), then closes the screen alone. A
    // request while an earlier one is pending is ignored.
    void CloseSelf() override;

    int CurrentIndex() const { return _currentIndexText; }
    // The text of the current page ("..." without texts or past the pages).
    std::string CurrentPageText() const;

    void NextPage();
    void PreviousPage();

protected:
    void OnDestroy() override;

private:
    void HandleIntroDialogueDataEvent(const IntroDialogueDataEvent& event);
    void ShowCurrentPage();
    tasks::Task<void> CloseSelfAsync();

    int _currentIndexText = 0;
    bool _closing = false;
    services::EventBus* _eventService = nullptr;
    std::shared_ptr<IProgressData> _userdatabaseService;
    services::ListenerSet _eventHandles;
};

}  // namespace gorvane
