#pragma once
// The player's inventory: every owned item stack in a grid, one item's details, and the action
// that suits it (open bundles, crates and fragments, use usable and ability items, or go to the
// screen where the item is used). Server work goes through the player data service; names and
// icons come from the item presentation service.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Audio/AudioData.h"
#include "Backend/Dbos/ItemDbo.h"
#include "Backend/Payloads/UseItemPayload.h"
#include "Backend/Types/RarityType.h"
#include "Gameplay/Monsters/SpawnPoints.h"
#include "Platform/Json/Types.h"
#include "Platform/Services/EventBus.h"
#include "Platform/Tasks/Task.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/Selectable.h"
#include "UI/Core/UIScreen.h"
#include "UI/Inventory/ItemCards.h"
#include "UI/Inventory/ItemInfoPanel.h"
#include "UI/Inventory/ItemSlots.h"
#include "UI/MonsterOverview/NavigationWidgets.h"
#include "core/UI/ScreenData.h"

namespace gorvane {

class CameraDeaphRendering;
class IAudioService;
class IGlobalDatabaseService;
class IIntroDialogueProgressService;
class IItemService;
class IMonster;
class IMonsterPersistence;
class IInventoryData;
class IProgressData;
class PopupShowNewItems;
class ScreenIntroTextSO;
struct ChosenItemEvent;
struct CloseScreenEvent;
struct ConfirmItemUseEvent;
struct ItemStackChangeEvent;
struct ItemStacksChangedEvent;
struct MonsterIndexEvent;
struct ResponseErrorEvent;

class InventoryScreen : public UIScreen {
public:
    using ItemMap = json::OrderedMap<std::string, ItemDbo>;

    // Editor data.
    std::shared_ptr<ItemsCardsViewerController> _itemsCardsViewerController,
        _itemsCardsViewerPopupRef;
    std::shared_ptr<ItemInfoPanelManager> _itemInfoPanelManager;
    std::shared_ptr<PopupShowNewItems> _popNewItems;
    std::shared_ptr<ui::CanvasGroup> _loadingBg;
    std::shared_ptr<BackToHomeButton> _backToHomeButton, _homeButton, _buttonConfirmOverwrite;
    std::shared_ptr<ui::Button> _unselectCurrentItem;
    std::shared_ptr<AmountController> _amountController;
    std::shared_ptr<ScreenData> _sideMenuScreenData, _carouselScreenData, _introDialogueScreenData;
    std::shared_ptr<ScreenIntroTextSO> _introDialogueData;
    std::shared_ptr<MonsterInfoManager> _monsterInfoManager;
    std::shared_ptr<CycleMonsterThrough> _cycleMonsterThrough;
    // Where the current monster stands, and the camera that renders it.
    std::vector<std::shared_ptr<MonsterSpawnSystemSettings>> _spawnSystemSettings;
    std::vector<std::shared_ptr<SpawnPoints>> _nearSpawnPoints, _farSpawnPoints;
    std::shared_ptr<CameraDeaphRendering> _cameraRef;
    // The current monster's battle item slots (may be unset).
    std::shared_ptr<ItemSlotsController> _itemSlotsController;
    std::shared_ptr<AudioData> _nomalRarityItemAudioData, _veryRareItemAudioData,
        _uniqueRarityItemAudioData;

    // Whether an item is opened ("openItemRpc") rather than used ("useItemRpc").
    static bool OpensItem(const std::string& itemId, ItemType type);
    // The sound an opened item of that rarity plays.
    std::shared_ptr<AudioData> SoundForOpenCrate(RarityType rarity) const;
    void PlaySoundForOpenCrate(RarityType rarity);

    void Setup() override;
    void Open() override;
    void Dispose() override;

    void HandleChosenItem(std::string id, std::uint32_t quantity);
    void RefreshInventory(const json::OrderedMap<std::string, ItemStackDbo>& stacks);
    void OnSuccessUse(const ItemStackDbo& stack, std::int32_t quantity);

    const std::string& LastSelectedTargetId() const { return _lastSelectedTargetId; }
    const std::shared_ptr<IMonster>& Monster() const { return _monster; }

protected:
    void OnDestroy() override;

private:
    void HandleSetMonsterEvent(const MonsterIndexEvent& e);
    void HandleChosenItemEvent(const ChosenItemEvent& e);
    void HandleConfirmItemUseEvent(const ConfirmItemUseEvent& e);
    void HandleItemStackChangeEvent(const ItemStackChangeEvent& e);
    void HandleItemStacksChangedEvent(const ItemStacksChangedEvent& e);
    void HandleCloseSelfEvent(const CloseScreenEvent& e);
    void HandleResponseErrorEvent(const ResponseErrorEvent& e);
    void CloseSelfHandle(const std::string& buttonName);
    void SendIndexMonsterEvent();

    static tasks::Task<void> OpenSideMenuScreen(std::shared_ptr<InventoryScreen> self);
    static tasks::Task<void> FetchItemsAndStacks(std::shared_ptr<InventoryScreen> self);
    // The current monster at the screen's spawn points; not waited for.
    static tasks::Task<void> SpawnTheMonster(std::shared_ptr<InventoryScreen> self);
    // The slots of the current monster: its slot records with the player's equipped items.
    static tasks::Task<void> LoadSlots(std::shared_ptr<InventoryScreen> self);
    static tasks::Task<void> ShowChosenItem(std::shared_ptr<InventoryScreen> self, std::string id,
                                            std::uint32_t quantity);
    static tasks::Task<void> ItemRpcCallback(std::shared_ptr<InventoryScreen> self,
                                             UseItemPayload payload, ItemType type);
    void FetchStacksLater();
    std::shared_ptr<InventoryScreen> SharedSelf();
    bool Closed() const { return _disposed || IsDestroyed(); }

    ItemMap _items;
    std::string _lastSelectedTargetId;
    std::shared_ptr<IMonster> _monster;
    std::int32_t _monsterIndex = 0;
    services::ListenerSet _eventHandles;
    std::shared_ptr<IGlobalDatabaseService> _globalDatabase;
    std::shared_ptr<IInventoryData> _userDatabase;
    std::shared_ptr<IProgressData> _progressData;
    std::shared_ptr<IItemService> _itemService;
    std::shared_ptr<IAudioService> _audioService;
    std::shared_ptr<IMonsterPersistence> _monsterPersistence;
    std::shared_ptr<IIntroDialogueProgressService> _introDialogueProgressService;
    bool _wired = false;
    bool _disposed = false;
};

// The same screen under the name the equip scenes use.
class InventoryEquipPopup : public InventoryScreen {};

}  // namespace gorvane
