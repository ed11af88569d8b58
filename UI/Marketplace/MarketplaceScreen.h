#pragma once
// The in-game store: the featured discounted bundle on its card, every other store entry as a
// slot of the item grid (which the tabs, filters and search narrow down), the event bundles in
// their own area shown by the Events tab, the wallet header and the player's current monster.
// The checkout popup is a screen of its own that the store opens over itself while it sets up
// and drives through the bus: a slot tap raises OpenPopupEvent, disposing the store raises
// DisposePopupEvent. The store makes no server call: the catalogue comes from the catalogue
// service's cache and purchases are the popup's.
#include <memory>
#include <string>
#include <vector>

#include "Backend/Dbos/BundleDbo.h"
#include "Gameplay/Monsters/SpawnPoints.h"
#include "Platform/Services/EventBus.h"
#include "Platform/Tasks/Task.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/ScrollRect.h"
#include "UI/Core/UIScreen.h"
#include "UI/MonsterOverview/NavigationWidgets.h"
#include "core/UI/ScreenData.h"

namespace gorvane {

class BundleCard;
class BuyItemPopover;
class EventStore;
class IGlobalDatabaseService;
class IIntroDialogueProgressService;
class IItemService;
class IMonsterPersistence;
class IProgressData;
class MarketItemSlot;
class MarketItemSlotManager;
class MonsterSpawnSystemSettings;
class ScreenIntroTextSO;
class WalletCoins;
struct BuyEventBundleEvent;
struct SwitchStoreEvent;

class MarketplaceScreen : public UIScreen {
public:
    // Editor data.
    std::vector<std::shared_ptr<BackToHomeButton>> _backToHomeButtons;
    std::shared_ptr<ui::ScrollRect> _scrollRect;
    std::shared_ptr<MarketItemSlotManager> _marketItemSlotManager;
    std::shared_ptr<BuyItemPopover> _buyItemPopover;
    std::shared_ptr<EventStore> _eventStore;
    std::shared_ptr<BundleCard> _bundleCard;
    std::shared_ptr<WalletCoins> _walletCoins;
    std::shared_ptr<ScreenData> _popupScreenData, _introDialogueScreenData;
    std::shared_ptr<ScreenIntroTextSO> _introDialogueData;
    std::vector<std::shared_ptr<MonsterSpawnSystemSettings>> _spawnSystemSettings;
    std::vector<std::shared_ptr<SpawnPoints>> _nearSpawnPoints, _farSpawnPoints;
    // The image the grid shows under the finger while a slot is dragged.
    std::shared_ptr<ui::RawImage> _rawImage;

    void Setup() override;
    void Open() override;
    void Dispose() override;

    void FinishLoadingEvent();
    void HandleMarketItemSlotClick(MarketItemSlot* slot);
    void HandleSwitchStore(const SwitchStoreEvent& e);
    // An event card's tap checks its bundle out like the featured card's buy button.
    void HandleBuyEventBundle(const BuyEventBundleEvent& e);
    void OpenScreen();
    void InitializeBackToHomeButtons();
    void BackButtonClick(const std::string& nameButton);

    // The event area: the scroll area on the event store's object (set during set-up).
    const std::shared_ptr<ui::ScrollRect>& EventRect() const { return _eventRect; }
    // The event bundles handed to the event store at set-up.
    const std::vector<BundleDbo>& EventBundles() const { return _eventBundles; }

protected:
    void OnDestroy() override;

private:
    static tasks::Task<void> SetupAsync(std::shared_ptr<MarketplaceScreen> self);
    static tasks::Task<void> OpenPopupScreen(std::shared_ptr<ScreenData> data);

    std::shared_ptr<ui::ScrollRect> _eventRect;
    services::ListenerSet _eventHandles;
    std::shared_ptr<IGlobalDatabaseService> _globalDatabaseService;
    std::shared_ptr<IProgressData> _userDatabaseService;
    std::shared_ptr<IIntroDialogueProgressService> _introDialogueProgressService;
    std::shared_ptr<IItemService> _itemService;
    std::shared_ptr<IMonsterPersistence> _monsterPersistence;
    std::vector<BundleDbo> _eventBundles;
    bool _wired = false;
};

}  // namespace gorvane
