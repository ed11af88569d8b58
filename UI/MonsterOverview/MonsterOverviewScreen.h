#pragma once
// One of the player's monsters at a time: the monster in the scene, its information panel and
// ability slots, the level purchase and stamina recharge, and arrows through the roster. The
// side menu and the carousel open over it. The screen owns no monster data: it applies the
// roster's current record whenever the selection or the roster changes.
#include <memory>
#include <vector>

#include "Gameplay/Monsters/SpawnPoints.h"
#include "Platform/Services/EventBus.h"
#include "Platform/Tasks/Task.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/Selectable.h"
#include "UI/Core/UIScreen.h"
#include "UI/MonsterOverview/NavigationWidgets.h"
#include "UI/MonsterOverview/OverviewPanels.h"
#include "core/UI/ScreenData.h"

namespace gorvane {

class IIntroDialogueProgressService;
class IMonsterPersistence;
class IProgressData;
class ScreenIntroTextSO;
class TutorialScreen;
struct CloseScreenEvent;
struct MonsterCardSelectedEvent;
struct MonsterIndexEvent;
struct MonstersChangedEvent;
struct UpdateMonsterEvent;

class MonsterOverviewScreen : public UIScreen {
public:
    static constexpr int MaxLevel = 90;

    // Editor data (the tutorial and intro-dialogue fields may be unset).
    std::shared_ptr<ui::Canvas> _rootCanvas;
    std::shared_ptr<GeneralInfosUI> _generalInfosUI;
    std::shared_ptr<ButtonsMonsterOverviewUI> _bottomButtonsMonsterOverviewUI;
    std::shared_ptr<CycleMonsterThrough> _cycleMonsterThrough;
    std::shared_ptr<TutorialScreen> _tutorialScreen;
    std::shared_ptr<ui::Button> _tutorialButton;
    std::shared_ptr<ScreenData> _sideMenuScreenData, _carouselScreenData;
    std::shared_ptr<ScreenIntroTextSO> _introDialogueData;
    std::shared_ptr<ScreenData> _introDialogueScreenData;
    std::shared_ptr<BackToHomeButton> _backToHomeButton, _homeButton;
    std::vector<std::shared_ptr<MonsterSpawnSystemSettings>> _spawnSystemSettings;
    std::vector<std::shared_ptr<SpawnPoints>> _nearSpawnPoints, _farSpawnPoints;

    void Setup() override;
    void Dispose() override;

    // Applies the roster's current record to the shown monster and the panels.
    void ApplyCurrentRecord();

protected:
    void OnDestroy() override;

private:
    tasks::Task<void> SetupAsync();
    tasks::Task<void> ReloadMonster(MonsterDbo monster);
    bool Closed() const { return _disposed || IsDestroyed(); }

    void HandleMonstersChanged(const MonstersChangedEvent& e);
    void HandleSelectionChange(const MonsterSelectionChangeEvent& e);
    void HandleMonsterIndex(const MonsterIndexEvent& e);
    void HandleCardSelected(const MonsterCardSelectedEvent& e);
    void HandleCloseScreen(const CloseScreenEvent& e);
    void HandleUpdateMonster(const UpdateMonsterEvent& e);

    services::ListenerSet _eventHandles;
    std::shared_ptr<IProgressData> _userDatabaseService;
    std::shared_ptr<IMonsterPersistence> _monsterPersistence;
    std::shared_ptr<IIntroDialogueProgressService> _introDialogueProgressService;
    bool _disposed = false;
};

}  // namespace gorvane
