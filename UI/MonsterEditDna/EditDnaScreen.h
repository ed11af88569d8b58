#pragma once
// The screen on which the player spends a monster's attribute points: the roster's current
// monster in the scene, the six attribute cards and the detail panel, the side menu and the
// monster carousel beside it, arrows that step through the roster, and a busy overlay while a
// change is saved and read back.
#include <memory>
#include <string>
#include <vector>

#include "Audio/AudioData.h"
#include "Gameplay/Monsters/IMonster.h"
#include "Gameplay/Monsters/SpawnPoints.h"
#include "Platform/Services/EventBus.h"
#include "Platform/Tasks/Task.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/Selectable.h"
#include "UI/Core/UIScreen.h"
#include "UI/MonsterEditDna/AttributeEditor.h"
#include "UI/MonsterOverview/NavigationWidgets.h"
#include "core/UI/ScreenData.h"

namespace gorvane {

class IAudioService;
class IIntroDialogueProgressService;
class IMonsterPersistence;
class IProgressData;
class ScreenIntroTextSO;
class TutorialScreen;
struct CloseScreenEvent;
struct MonsterCardSelectedEvent;
struct MonstersChangedEvent;
struct OpenItemPopoverEvent;
struct UpdateMonsterEvent;

class EditDnaScreen : public UIScreen, public IEditDnaScreen {
public:
    static constexpr int MonsterCount = 1;

    // Editor data (the tutorial and intro-dialogue fields may be unset).
    std::shared_ptr<ui::Canvas> _rootCanvas;
    std::shared_ptr<ui::Button> _selectLeftButton, _selectRightButton, _tutorialButton;
    std::shared_ptr<BackToHomeButton> _homeButton, _returnButton;
    std::shared_ptr<ScreenData> _sideMenuScreenData, _carouselScreenData;
    std::shared_ptr<ScreenData> _introDialogueScreenData;
    std::shared_ptr<ScreenIntroTextSO> _introDialogueData;
    std::shared_ptr<MonsterAttributesHud> _monsterAttributesHud;
    std::shared_ptr<DnaDetail> _dnaDetail;
    std::shared_ptr<engine::GameObject> _fadeImage;
    std::shared_ptr<TutorialScreen> _tutorialScreen;
    std::shared_ptr<AudioData> _monsterArgAudioData;
    std::vector<std::shared_ptr<MonsterSpawnSystemSettings>> _spawnSystemSettings;
    std::vector<std::shared_ptr<SpawnPoints>> _nearSpawnPoints, _farSpawnPoints;

    const std::shared_ptr<IMonster>& Monster() const { return _monster; }
    bool IsBusy() const { return _fadeImage && _fadeImage->activeSelf(); }

    void Setup() override;
    void Dispose() override;
    void UpdateMonsterWhenChangeAttribute(const std::string& monsterId) override;

    void HandleSelectLeftButtonClick();
    void HandleSelectRightButtonClick();
    void HomeButtonHandle();
    void ReturnButtonHandle();

protected:
    void OnDestroy() override;

private:
    tasks::Task<void> SetupAsync();
    tasks::Task<void> UpdateSingleMonsterCall(MonsterDbo monster);
    void ProcessHandleMonsterSpawnEvent();
    void CloseSelfHandle(const std::string& buttonName);
    void SetBusy(bool busy);
    void SetArrowsInteractable(bool value);
    bool Closed() const { return _disposed || IsDestroyed(); }

    void HandleOpenPopoverEvent(const OpenItemPopoverEvent& e);
    void HandleMonstersChangedEvent(const MonstersChangedEvent& e);
    void HandleCloseSelfEvent(const CloseScreenEvent& e);
    void HandleConfirmButtonClick();
    void HandleResetMonsterDnaEvent(const UpdateMonsterEvent& e);
    void HandleMonsterCardSelected(const MonsterCardSelectedEvent& e);

    std::shared_ptr<IMonster> _monster;
    services::ListenerSet _listeners;
    std::shared_ptr<IProgressData> _userDatabaseService;
    std::shared_ptr<IMonsterPersistence> _monsterPersistence;
    std::shared_ptr<IAudioService> _audioService;
    std::shared_ptr<IIntroDialogueProgressService> _introDialogueProgressService;
    bool _disposed = false;
};

}  // namespace gorvane
