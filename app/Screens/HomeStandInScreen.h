#pragma once
// A plain stand-in for the home screen: a label, and it reports at once that it is ready. It
// stands where the home hub goes, so that the pregame screen's Home button leads somewhere.
#include <memory>
#include <vector>

#include "Backend/Dbos/MonsterDbo.h"
#include "Gameplay/Monsters/SpawnPoints.h"
#include "Platform/Tasks/Task.h"

#include "Platform/Engine/Scene.h"
#include "Platform/UI/Label.h"
#include "UI/Core/UIScreen.h"

namespace gorvane::app {

inline constexpr const char* kHomeScene = "Home";

class HomeStandInScreen : public UIScreen {
public:
    std::shared_ptr<ui::Label> _title;
    // Where the default monster stands (element 0 of each is used).
    std::vector<std::shared_ptr<MonsterSpawnSystemSettings>> _spawnSettings;
    std::vector<std::shared_ptr<SpawnPoints>> _nearSpawnPoints;
    std::vector<std::shared_ptr<SpawnPoints>> _farSpawnPoints;

    void Open() override;

private:
    // Lays out the roster's default monster on the near spawn point.
    tasks::Task<void> ShowDefaultMonster();
    std::vector<MonsterDbo> _shownRecords;
};

// Root "HomeScreen" with the label "HomeScreen/Title" and the spawn points
// "HomeScreen/NearSpawnPoints/Point0" and "HomeScreen/FarSpawnPoints/Point0".
void BuildHomeStandInScene(engine::Scene& scene);

}  // namespace gorvane::app
