#pragma once
// An intro dialogue service that shows nothing: it answers `pending` when asked whether a
// screen's intro is still due, and counts the intros it is asked to play.
#include <memory>

#include "Platform/Tasks/Task.h"
#include "UI/Tutorial/IIntroDialogueProgressService.h"

namespace gorvane::testing {

class CountingIntros : public IIntroDialogueProgressService {
public:
    bool pending = false;
    int plays = 0;

    tasks::Task<bool> IsPlayIntroDialogue(std::shared_ptr<ScreenIntroTextSO>,
                                          std::shared_ptr<IProgressData>) override {
        return tasks::FromResult(pending);
    }
    tasks::Task<void> PlayIntroDialogue(std::shared_ptr<ScreenIntroTextSO>,
                                        std::shared_ptr<IProgressData>, services::EventBus*,
                                        std::shared_ptr<ScreenData>) override {
        ++plays;
        return tasks::CompletedTask();
    }
};

}  // namespace gorvane::testing
