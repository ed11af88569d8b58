#pragma once
// The player data service: the client's one gateway to the player's data held by the game
// server. Declared here with the intro-dialogue progress operations that the intro dialogues use.
#include <memory>
#include <vector>

#include "Backend/Dbos/SceneIntroDialogueProgressDbo.h"
#include "Platform/Tasks/Task.h"

namespace gorvane {

class IUserDatabaseService {
public:
    using SceneIntroDialoguesProgress = std::vector<std::shared_ptr<SceneIntroDialogueProgressDbo>>;

    virtual ~IUserDatabaseService() = default;

    // Records a scene's intro-dialogue state (the first entry of that scene changes, else the
    // entry is appended) and stores the whole list.
    virtual tasks::Task<void> UserIntroDialogueProgression(
        std::shared_ptr<SceneIntroDialogueProgressDbo> progress) = 0;
    // Reloads the intro-dialogue progress; gives the live list, read-only.
    virtual tasks::Task<std::shared_ptr<const SceneIntroDialoguesProgress>>
    FetchIntroDialoguesProgress() = 0;
};

}  // namespace gorvane
