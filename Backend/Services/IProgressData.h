#pragma once
// The player's progress: the intro dialogues seen and the missions.
// One area of the player data service (see UserDataViews.h for its caches and threads).

#include <memory>
#include <vector>

#include "Backend/Dbos/MissionValue.h"
#include "Backend/Dbos/SceneIntroDialogueProgressDbo.h"
#include "Backend/Services/UserDataViews.h"
#include "Platform/Tasks/Task.h"

namespace gorvane {

class IProgressData : public UserDataViews {
public:
    using SceneIntroDialoguesProgress = std::vector<std::shared_ptr<SceneIntroDialogueProgressDbo>>;

    virtual ~IProgressData() = default;

    // Records a scene's intro-dialogue state and writes the list.
    virtual tasks::Task<void> UserIntroDialogueProgression(
        std::shared_ptr<SceneIntroDialogueProgressDbo> progress) = 0;
    // Reloads the intro-dialogue progress.
    virtual tasks::Task<ReadOnlyList<std::shared_ptr<SceneIntroDialogueProgressDbo>>>
    FetchIntroDialoguesProgress() = 0;
    // The player's missions ("PlayerMissions").
    virtual tasks::Task<MissionValue> FetchMissions() = 0;
};

}  // namespace gorvane
