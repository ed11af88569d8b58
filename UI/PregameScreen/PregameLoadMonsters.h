#pragma once
// Loads the player's roster for the pregame screen and ends the pregame work: once the full
// reload has completed, the screen shows its Home button. A reload that fails reports on the
// shared error path with a retry.
#include <memory>
#include <vector>

#include "Platform/Engine/GameObject.h"
#include "Platform/Services/EventBus.h"
#include "Platform/Tasks/Task.h"

namespace gorvane {

class IMonsterPersistence;
class PregameScreen;

class PregameLoadMonsters : public engine::Component {
public:
    // Editor data: the owning screen.
    std::weak_ptr<PregameScreen> _pregameScreen;

    // Takes the event bus and the roster (either missing: nothing happens) and starts the load.
    void Setup();

    tasks::Task<void> LoadAsync();

private:
    std::shared_ptr<IMonsterPersistence> _monsterPersistence;
};

}  // namespace gorvane
