/*
 * Runs the intro dialogue from the arrival of its texts to the storing of its completion. Setup
 * subscribes to IntroDialogueDataEvent and the buttons; the event brings the texts, and the page
 * index then selects what the TextEffector reveals. Skipping, or going past the last page, leads
 * to CloseSelf, which stores the progress asynchronously before the base class closes the screen.
 */
#include "UI/Tutorial/IntroDialogueScreen.h"

#include "Backend/Services/IProgressData.h"
#include "Platform/Log/Log.h"
#include "Platform/Services/ServiceLocator.h"
#include "UI/Tutorial/IntroDialogueDataEvent.h"

namespace gorvane {

void IntroDialogueScreen::Setup() {
    _eventService = services::EventBus::Current();
    _userdatabaseService = services::GetService<IProgressData>();
    // Leaves before UIScreen::Setup and before any listener is added, so without the bus or the
    // player data service the buttons do nothing.
    if (!_eventService || !_userdatabaseService)
        return;

    UIScreen::Setup();
    std::weak_ptr<IntroDialogueScreen> weak =
        std::static_pointer_cast<IntroDialogueScreen>(shared_from_this());
    // IntroDialogueProgressSystem raises this event once, after its wait for the screen to open,
    // so a listener added later would miss the texts.
    _eventHandles.Add<IntroDialogueDataEvent>([weak](const IntroDialogueDataEvent& event) {
        if (auto self = weak.lock(); self && !self->IsDestroyed())
            self->HandleIntroDialogueDataEvent(event);
    });
    // Makes a click handler from a member function. It holds the screen weakly, so a listener does
    // not keep it alive, and calls through `self.get()` because std::shared_ptr has no `->*`
    // operator.
    auto onClick = [weak](void (IntroDialogueScreen::*action)()) {
        return [weak, action] {
            if (auto self = weak.lock(); self && !self->IsDestroyed())
                (self.get()->*action)();
        };
    };
    if (_nextScreenButton)
        Hold(_nextScreenButton->onClick.AddListener(onClick(&IntroDialogueScreen::NextPage)));
    if (_previusScreenButton)
        Hold(
            _previusScreenButton->onClick.AddListener(onClick(&IntroDialogueScreen::PreviousPage)));
    if (_skipTutorialButton)
        Hold(_skipTutorialButton->onClick.AddListener(onClick(&IntroDialogueScreen::CloseSelf)));
    if (_skipTextEffectButton) {
        Hold(_skipTextEffectButton->onClick.AddListener([weak] {
            if (auto self = weak.lock(); self && self->_dialogueText)
                self->_dialogueText->StopDsiplayTextEffect();
        }));
    }
    if (gameObject())
        gameObject()->SetActive(true);
}

void IntroDialogueScreen::HandleIntroDialogueDataEvent(const IntroDialogueDataEvent& event) {
    introDialogueData = event.IntroDialogueData;
    // The index is still 0 when the first texts arrive, as neither NextPage nor PreviousPage moves
    // it off 0 without them.
    ShowCurrentPage();
}

std::string IntroDialogueScreen::CurrentPageText() const {
    // The sign is tested before the cast, which would turn a negative index into a huge one. With
    // 3 pages, index 3, reached by leaving the last page, gives the dots.
    if (introDialogueData && _currentIndexText >= 0 &&
        static_cast<std::size_t>(_currentIndexText) < introDialogueData->ScreenText().size())
        return introDialogueData->ScreenText()[static_cast<std::size_t>(_currentIndexText)];
    return "...";
}

void IntroDialogueScreen::ShowCurrentPage() {
    if (!_dialogueText)
        return;
    // Ends the reveal of the page before; otherwise two loops would write to the same label in
    // turn. Each page gets a new token source, since a cancelled one cannot be used again.
    _dialogueText->StopDsiplayTextEffect();
    _dialogueText
        ->DisplayTextLetterByLetter(CurrentPageText(),
                                    std::make_shared<tasks::CancellationTokenSource>())
        .Forget();
}

void IntroDialogueScreen::NextPage() {
    if (!introDialogueData)
        return;
    ++_currentIndexText;
    // The size is cast before 1 is subtracted, so an intro without pages compares with -1 and
    // closes on the first tap instead of wrapping round. With 3 pages, the tap that moves the
    // index from 2 to 3 closes.
    if (_currentIndexText > static_cast<int>(introDialogueData->ScreenText().size()) - 1) {
        CloseSelf();
        return;
    }
    ShowCurrentPage();
}

void IntroDialogueScreen::PreviousPage() {
    _currentIndexText = std::max(0, _currentIndexText - 1);
    ShowCurrentPage();
}

void IntroDialogueScreen::CloseSelf() {
    if (_closing)
        return;
    _closing = true;
    // A dialogue on its way out (its progress being stored) takes no more taps.
    SetVisibility(VisibilityState::Visible);
    Spawn(CloseSelfAsync());
}

tasks::Task<void> IntroDialogueScreen::CloseSelfAsync() {
    // Without texts there is no name to store under, so the screen closes and nothing is recorded.
    // The entry written here is what IsPlayIntroDialogue looks for: the same screen name with
    // IsDone set.
    if (introDialogueData && _userdatabaseService) {
        auto entry = std::make_shared<SceneIntroDialogueProgressDbo>();
        entry->SceneName = introDialogueData->ScreenName();
        entry->IsDone = true;
        try {
            tasks::Task<void> write = _userdatabaseService->UserIntroDialogueProgression(entry);
            co_await write;
        } catch (const std::exception& e) {
            // The player data service reports its own failures; the dialogue still closes.
            log::Warning("IntroDialogueScreen: storing the intro progress failed: {}", e.what());
        }
    }
    // The qualified call is needed: a plain CloseSelf() would reach this class's override, which
    // returns at once while _closing is set, and the screen would stay open.
    UIScreen::CloseSelf();
    _closing = false;
}

void IntroDialogueScreen::Dispose() {
    _eventHandles.RemoveAll();
    if (_dialogueText)
        _dialogueText->StopDsiplayTextEffect();
}

void IntroDialogueScreen::OnDestroy() {
    _eventHandles.RemoveAll();
}

}  // namespace gorvane
