#pragma once
// The free-to-play monster generator: the account's free-to-play monsters one slot at a time,
// a new-slot position past the last one (a dark placeholder monster stands there) from which the
// server generates a new monster, and the slot purchase panel. The server decides everything;
// the screen shows the account's list of free-to-play ids, the wallet's free slots and rolls.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "Backend/Dbos/MonsterDbo.h"
#include "Backend/Dbos/WalletDbo.h"
#include "Gameplay/Monsters/SpawnPoints.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Json/Map.h"
#include "Platform/Services/EventBus.h"
#include "Platform/Tasks/Task.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Selectable.h"
#include "UI/Core/UIScreen.h"
#include "UI/MonsterOverview/NavigationWidgets.h"
#include "core/UI/ScreenData.h"

namespace gorvane {

class IAudioService;
class IMonster;
class IIntroDialogueProgressService;
class IMonsterPersistence;
class IMonsterSpawnService;
class IMonsterCreationData;
class IMonsterRosterData;
class IProgressData;
class IWalletData;
class PopupBuyMonsterSlot;
class ScreenIntroTextSO;

class MonsterGeneratorGenesisIconScreen : public engine::Component {
public:
    // Editor data.
    std::shared_ptr<ui::Label> _name;
    std::shared_ptr<ui::Image> _icon;

    // "DarkMatter" reads "Dark Matter": the first two parts of the name split before capitals.
    void Setup(const std::string& name, std::shared_ptr<engine::Sprite> sprite);
};

class MonsterGeneratorInfoPanelScreen : public engine::Component {
public:
    static constexpr const char* ROLLS_AVAILABLE = "{0} ROLLS AVAILABLE";
    static constexpr std::size_t MAX_GENESIS_TO_DISPLAY = 2;

    // Editor data.
    std::shared_ptr<ui::Label> _monsterName, _monsterLevel, _accountReroll;
    engine::Prefab _genesisTemplate;
    std::shared_ptr<engine::GameObject> _genesisParent;
    // DarkMatter, Earth, Fire, Ice, Toxic, Water.
    std::array<std::shared_ptr<engine::Sprite>, 6> _genesisSprites{};
    std::shared_ptr<ui::Image> _xpBarImage;
    std::shared_ptr<ui::Button> RerollMonsterButton, GenerateMonsterButton;

    void Setup(const MonsterDbo& monster, const std::string& accountReroll);
    void ClearInfo();
    void SetButtonsInteractable(bool value);
    // The index into the six sprites of a genesis (0 for any other value).
    static std::size_t SpriteIndex(Genesis genesis);
};

class MonsterGeneratorLikesAndDislikesScreen : public engine::Component {
public:
    static constexpr const char* LIKES_FORMAT = "Likes: {0}";
    static constexpr const char* DISLIKES_FORMAT = "Dislikes: {0}";

    // Editor data.
    std::shared_ptr<ui::Label> _monsterLikes, _monsterDislikes;

    void Setup(const std::string& likes, const std::string& dislikes);
    void Clear() { Setup("", ""); }
};

class MonsterGeneratorMonsterSectionScreen : public engine::Component {
public:
    static constexpr const char* LOCKED_MONSTER = "You need to buy more Monster Slots";
    static constexpr const char* UNLOCK_AVAILABLE =
        "Click on the generate button to generate a new monster!";
    static constexpr const char* SLOT_ID_TEXT = "SLOT: {0}";
    static constexpr const char* MAX_SLOTS = "Max free to play monsters reached";

    // Editor data.
    std::shared_ptr<ui::Label> _unlockText, _slotIdText;
    std::shared_ptr<engine::GameObject> _lockGO, _unlockGO;

    void SetBlockedMonster(bool isBlocked, bool canUnlock);
    void SetSlotIdText(int slotId);
    void SetMaxTotalSlots();
    void SetupAnimation();
};

class MonsterGeneratorScreen : public UIScreen {
public:
    static constexpr const char* BlackMonster = "BlackMonster";
    // From this many monsters on, the new-slot position is closed.
    static constexpr std::size_t MaxFreeToPlayMonsters = 10;

    // Editor data.
    std::shared_ptr<ui::Canvas> _rootCanvas;
    std::shared_ptr<BackToHomeButton> _backToHomeButton, _homeButton;
    std::shared_ptr<MonsterGeneratorInfoPanelScreen> _monsterGeneratorInfoPanelScreen;
    std::shared_ptr<MonsterGeneratorLikesAndDislikesScreen> _monsterGeneratorLikesAndDislikesScreen;
    std::shared_ptr<MonsterGeneratorMonsterSectionScreen> _monsterGeneratorMonsterSectionScreen;
    std::shared_ptr<ui::Button> _buySlotBttn, _leftArrow, _rightArrow;
    std::shared_ptr<PopupBuyMonsterSlot> _popupBuyMonsterSlot;
    // The placeholder's body parts, as the JSON of a MonsterBodyPartDbo.
    std::string _monsterBodyDataTextAsset;
    std::shared_ptr<ScreenIntroTextSO> _introDialogueData;
    std::shared_ptr<ScreenData> _introDialogueScreenData;
    std::vector<std::shared_ptr<MonsterSpawnSystemSettings>> _spawnSystemSettings;
    std::vector<std::shared_ptr<SpawnPoints>> _nearSpawnPoints, _farSpawnPoints;

    void Setup() override;
    void Dispose() override;
    void Close() override;
    void CloseSelfHandle(const std::string& buttonName);

    void GenerateMonster();
    void UpdateSelectedMonster(int step);

    // What the screen shows, for its owner and tests.
    int SelectedPosition() const { return _monsterSelected; }
    std::size_t MonsterCount() const { return _freeToPlayMonsters.size(); }
    const WalletDbo& Wallet() const { return _wallet; }
    // Whether the wallet read last has a free generator slot.
    bool HasSlotAvailable() const { return _wallet.MonsterSlot > 0; }
    bool Loaded() const { return _loaded; }
    bool Generating() const { return _generating > 0; }
    MonsterDbo SetupBlackMonster() const;

protected:
    void OnDestroy() override;

private:
    tasks::Task<void> FetchFreeToPlayInfo();
    tasks::Task<void> SetupMonsters();
    tasks::Task<void> SetupNewMonster();
    tasks::Task<void> NewMonsterGenerated();
    tasks::Task<void> GenerateAsync();
    tasks::Task<void> RefreshWallet();
    void HandleMonsterReload();
    void SetLockedMonster(bool value);
    void SelectMonster(const std::string& id);
    void SetupMonsterInfo(const MonsterDbo& monster);
    void ShowPlaceholder();
    std::shared_ptr<IMonster> ShownMonster() const;
    void SetInfoButtons(bool value);
    // Without a free slot the generate button is unusable (the server would refuse).
    void LockGenerateWithoutSlot();

    json::OrderedMap<std::string, MonsterDbo> _freeToPlayMonsters;
    int _monsterSelected = 0;
    std::string _newMonsterId;
    WalletDbo _wallet{};
    services::ListenerSet _eventHandles;
    std::shared_ptr<IMonsterSpawnService> _monsterSpawnService;
    std::shared_ptr<IMonsterRosterData> _userDatabaseService;
    std::shared_ptr<IMonsterCreationData> _monsterCreation;
    std::shared_ptr<IWalletData> _walletData;
    std::shared_ptr<IProgressData> _progressData;
    std::shared_ptr<IMonsterPersistence> _monsterPersistence;
    std::shared_ptr<IAudioService> _audioService;
    std::shared_ptr<IIntroDialogueProgressService> _introDialogueProgressService;
    int _reloadsSeen = 0;
    int _generating = 0;
    bool _loaded = false;
    bool _disposed = false;
};

}  // namespace gorvane
