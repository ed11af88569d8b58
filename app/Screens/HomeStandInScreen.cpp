/*
 * Builds a small home scene with a title and shows the roster's current monster in it. The builder
 * fills the spawn settings and both lists of spawn points, which must happen before Open, as Open
 * starts the spawn that uses them. Open does not wait for that spawn: it lets the task run on and
 * raises FinishedLoadingEvent at once.
 */
#include "app/Screens/HomeStandInScreen.h"
#include "UI/Core/ScreenSceneParts.h"

#include "Gameplay/MonsterPersistence/IMonsterPersistence.h"
#include "Gameplay/Monsters/IMonsterSpawnService.h"
#include "Gameplay/Monsters/MonsterTemplate.h"
#include "Platform/Services/EventBus.h"
#include "Platform/Services/ServiceLocator.h"
#include "core/UI/FinishedLoadingEvent.h"

namespace gorvane::app {

void HomeStandInScreen::Open() {
    UIScreen::Open();
    ShowDefaultMonster().Forget();
    services::Raise(FinishedLoadingEvent(true));
}

tasks::Task<void> HomeStandInScreen::ShowDefaultMonster() {
    auto roster = services::GetService<IMonsterPersistence>();
    // Without a roster, a spawn service or a monster, the screen shows just its title. The check
    // for an empty roster must stay ahead of the request for the current record.
    if (!roster || !services::GetService<IMonsterSpawnService>() ||
        roster->MonsterDboDictionary().empty())
        co_return;
    _shownRecords = {roster->GetCurrentIndexMonsterDbo()};
    tasks::Task<IMonsterPersistence::MonsterList> layout =
        roster->SpawnTheMonsters(_shownRecords, _spawnSettings, _nearSpawnPoints, _farSpawnPoints);
    co_await layout;
}

void BuildHomeStandInScene(engine::Scene&) {
    auto screen = scene_parts::AddScreenRoot<HomeStandInScreen>("HomeScreen");
    std::shared_ptr<engine::GameObject> root = screen->gameObjectPtr();
    screen->_title = engine::GameObject::Create("Title", root.get())->AddComponent<ui::Label>();
    screen->_title->SetText("Home");
    screen->_title->SetAlignment(ui::TextAlignment::Center);

    screen->_spawnSettings = {DefaultMonsterSpawnSettings()};
    for (const char* side : {"NearSpawnPoints", "FarSpawnPoints"}) {
        auto points = engine::GameObject::Create(side, root.get())->AddComponent<SpawnPoints>();
        auto point = engine::GameObject::Create("Point0", points->gameObject());
        // The first letter picks the side: "NearSpawnPoints" puts its point at x = -3,
        // "FarSpawnPoints" at x = 3, both at y = -1.
        point->transform().localPosition = {side[0] == 'N' ? -3.0f : 3.0f, -1.0f, 0};
        points->Points = {point};
        (side[0] == 'N' ? screen->_nearSpawnPoints : screen->_farSpawnPoints).push_back(points);
    }
}

}  // namespace gorvane::app
