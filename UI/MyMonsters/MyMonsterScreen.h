#pragma once
// The my-monsters screen: the all-monsters picker with its sort and filter controls, a detail
// panel for the picked monster (default / edit / select for a battle-team slot) and the picked
// monster standing in the scene. Opened from home it sets the default monster; opened from any
// other screen (the battle lobby) it fills the team slot that screen asked for.
#include <memory>
#include <string>
#include <vector>

#include "Backend/Dbos/MonsterDbo.h"
#include "Gameplay/Monsters/SpawnPoints.h"
#include "Platform/Tasks/Task.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/Label.h"
#include "UI/BattleLobby/LobbyEvents.h"
#include "UI/Core/UIScreen.h"
#include "UI/MonsterOverview/NavigationWidgets.h"
#include "UI/MonsterPicker/MonsterPicker.h"
#include "core/Core/SceneSystem.h"
#include "core/UI/ScreenData.h"

namespace gorvane {

class ButtonWithText;
class CameraDeaphRendering;
class IIntroDialogueProgressService;
class IMonsterPersistence;
class IMonsterSpawnService;
class IProgressData;
class ScreenIntroTextSO;
class TutorialScreen;
struct CloseSceneEvent;
struct CloseScreenEvent;
struct MonsterCardSelectedEvent;
struct ReceivePreviousScreenEvent;

// The open my-monsters screen, as its detail panel reaches it.
class IMyMonsterScreen {
public:
    virtual ~IMyMonsterScreen() = default;
    // Leaves for the monster overview of the roster's selected monster.
    virtual void ChangeMonsterOverview() = 0;
    // Reopens the previous screen, then hands it the pick for team slot `index`.
    virtual void ConfirmSelectMonster(MonsterDbo monster, int index) = 0;
};

// The screen's detail panel, as the screen reaches it once it knows its opener.
class IMonsterSelectedDataInfo {
public:
    virtual ~IMonsterSelectedDataInfo() = default;
    // From home the select button goes, from anywhere else the default button.
    virtual void SetupButtons(bool fromHomeScene) = 0;
};

class MonsterSelectedDataInfo : public Manager, public IMonsterSelectedDataInfo {
public:
    static constexpr const char* FormatEnergyValue = "0";
    static constexpr int MultiplyToBeNumberInsteadPercentage = 100;
    static constexpr const char* SelectValue = "Select";
    static constexpr const char* DefaultMessage = " is now your default monster.";
    // Editor data.
    std::shared_ptr<ui::Label> _monsterNameText, _monsterLevelText, _monsterWinText,
        _monsterLosesText, _monsterRatioText, _monsterEnergyText;
    std::shared_ptr<ui::Button> _editButton, _defaultButton;
    std::shared_ptr<ButtonWithText> _selectButton;
    std::shared_ptr<MonsterTierIconShowUI> _monsterTierIconShowUI;

    void Setup() override;
    void SetupButtons(bool fromHomeScene) override;
    void ShowMonster(const MonsterDbo& monster);
    // Enables the select button unless the monster is in the battle team; gives whether it is.
    bool CheckInTeam();
    void Dispose() override;

    const MonsterDbo& Monster() const { return _monster; }
    int MonsterPosition() const { return _monsterPosition; }

    // "0%" without wins, else wins / matches x 100 with two decimals (half away from zero).
    static std::string RatioText(const MonsterDbo& monster);
    static std::string EnergyText(const MonsterDbo& monster);

private:
    void HandleCardSelected(const MonsterCardSelectedEvent& e);
    void HandleDefault();
    void HandleSelect();
    void HandleEdit();

    std::weak_ptr<IMyMonsterScreen> _screen;
    std::shared_ptr<IMonsterPersistence> _monsterPersistence;
    std::shared_ptr<IMonsterSpawnService> _monsterSpawnService;
    services::ListenerSet _listeners;
    MonsterDbo _monster{};
    int _monsterIndex = 0;
    int _monsterPosition = 0;
};

class MyMonsterScreen : public UIScreen, public IMyMonsterScreen {
public:
    static constexpr const char* HomeScreen = "HomeScene";
    // Editor data.
    std::shared_ptr<ui::Canvas> _rootCanvas;
    // Set up in order after the screen registered itself; the detail panel is one of them.
    std::vector<std::shared_ptr<Manager>> _managers;
    std::shared_ptr<PopUpAllMonsters> _popUpAllMonsters;
    std::shared_ptr<MonsterGenesisFilter> _monsterGenesisFilter;
    std::shared_ptr<ui::Button> _sortByButton, _backButton;
    std::shared_ptr<engine::GameObject> _sortByOptionsObject, _arrowDownObject, _arrowUpObject;
    std::shared_ptr<TutorialScreen> _tutorialScreen;
    std::shared_ptr<ui::Button> _tutorialButton;
    std::shared_ptr<ScreenData> _monsterOverviewScreenData, _previousSceneScreenData;
    std::shared_ptr<ScreenIntroTextSO> _introDialogueData;
    std::shared_ptr<ScreenData> _introDialogueScreenData;
    std::shared_ptr<BackToHomeButton> _homeButton;
    std::vector<std::shared_ptr<MonsterSpawnSystemSettings>> _spawnSystemSettings;
    std::vector<std::shared_ptr<SpawnPoints>> _nearSpawnPoints, _farSpawnPoints;
    std::shared_ptr<CameraDeaphRendering> _cameraRef;

    void Setup() override;
    void Dispose() override;
    void ChangeMonsterOverview() override;
    void ConfirmSelectMonster(MonsterDbo monster, int index) override;
    bool Loaded() const { return _loaded; }

protected:
    void OnDestroy() override;

private:
    tasks::Task<void> LoadAsync();
    tasks::Task<void> ConfirmAsync(MonsterDbo monster, int index);
    void OpenTarget(std::shared_ptr<ScreenData> data);
    void HandlePrevious(const ReceivePreviousScreenEvent& e);
    void HandleCloseScreen(const CloseScreenEvent& e);
    void HandleCloseScene(const CloseSceneEvent& e);
    void HandleFinishLoading(const FinishLoadingMonstersEvent&);
    void Leave(const std::string& detail);
    void ToggleSortOptions();

    std::shared_ptr<IMonsterPersistence> _monsterPersistence;
    std::shared_ptr<IProgressData> _userDatabaseService;
    std::shared_ptr<IIntroDialogueProgressService> _introDialogueProgressService;
    services::ListenerSet _eventHandles;
    bool _loaded = false;
    bool _disposed = false;
};

}  // namespace gorvane
