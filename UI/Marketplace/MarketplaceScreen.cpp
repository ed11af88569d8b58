/*
 * Fills the store from the cached catalogue and turns taps into bus events. Setup splits the
 * catalogue into a featured part, a grid and event bundles, gives each to its widget, then opens
 * the checkout popup and spawns the player's monster in the background. Taps on grid slots and
 * event cards both end in an OpenPopupEvent, which the popup answers, so the two screens hold no
 * pointer to each other. The _wired flag separates what is done once, the grid and the button
 * listeners, from what each set-up repeats.
 */
#include "UI/Marketplace/MarketplaceScreen.h"

#include <exception>

#include "Backend/Services/IGlobalDatabaseService.h"
#include "Backend/Services/IProgressData.h"
#include "Gameplay/Items/IItemService.h"
#include "Gameplay/MonsterPersistence/IMonsterPersistence.h"
#include "Platform/Log/Log.h"
#include "Platform/Services/ServiceLocator.h"
#include "UI/Store/BundleOffers.h"
#include "UI/Store/BuyItemPopover.h"
#include "UI/Store/EventStore.h"
#include "UI/Store/MarketItemSlot.h"
#include "UI/Store/StoreCatalogue.h"
#include "UI/Store/StoreEvents.h"
#include "UI/Tutorial/IIntroDialogueProgressService.h"
#include "UI/WalletCoins/WalletCoins.h"
#include "core/UI/FinishedLoadingEvent.h"
#include "core/UI/IUIService.h"

namespace gorvane {

// Every service is required: if one is missing, set-up stops before anything is wired, and because
// _wired is still false a later call can do the whole job.
void MarketplaceScreen::Setup() {
    UIScreen::Setup();
    auto* bus = services::EventBus::Current();
    _globalDatabaseService = services::GetService<IGlobalDatabaseService>();
    _itemService = services::GetService<IItemService>();
    _userDatabaseService = services::GetService<IProgressData>();
    _monsterPersistence = services::GetService<IMonsterPersistence>();
    _introDialogueProgressService = services::GetService<IIntroDialogueProgressService>();
    if (!bus || !_globalDatabaseService || !_itemService || !_userDatabaseService ||
        !_monsterPersistence || !_introDialogueProgressService)
        return;
    InitializeAnalyticsOnScreen(ScreensRecorded::store);
    InitializeBackToHomeButtons();

    // Both results are dereferenced right below, so the catalogue service has to return non-null
    // collections.
    const auto entries = _globalDatabaseService->FetchShopItems(false);
    const auto bundles = _globalDatabaseService->FetchBundles();
    const StoreLayout layout = SplitStoreCatalogue(*entries, *bundles);
    if (_bundleCard)
        for (const FeaturedBundle& featured : layout.Featured)
            _bundleCard->Setup(featured.Bundle, featured.Entry).Forget();
    _eventBundles = layout.Events;

    // Runs on the first set-up only, as a second pass would add another click listener and each
    // tap would then be handled twice. The slots are created to match the number of grid entries
    // before they are filled.
    if (_marketItemSlotManager && !_wired) {
        _marketItemSlotManager->InitializeSlots(static_cast<int>(layout.Grid.size()), _rawImage);
        _marketItemSlotManager->RefreshSlots(layout.Grid);
        // Entries of the Events category start disabled in the grid, since events have their own
        // area.
        _marketItemSlotManager->SetSlotEnableByType(ItemShopCategory::Events, false);
        // The callback holds the screen weakly. The screen owns the slot manager, so a strong
        // pointer stored in the manager's listener would form a cycle and keep both alive.
        std::weak_ptr<MarketplaceScreen> weak =
            std::static_pointer_cast<MarketplaceScreen>(shared_from_this());
        Hold(_marketItemSlotManager->OnSlotClick.Add([weak](MarketItemSlot* slot) {
            if (auto self = weak.lock(); self && !self->IsDestroyed())
                self->HandleMarketItemSlotClick(slot);
        }));
    }
    // Set only after InitializeBackToHomeButtons and the grid block have run, because both test it
    // to recognise the first set-up.
    _wired = true;
    if (_buyItemPopover)
        _buyItemPopover->Setup();
    if (_eventStore) {
        // Looks on the event store's own object first and then among its children; the result is
        // the area that HandleSwitchStore shows and hides.
        _eventRect = _eventStore->GetComponent<ui::ScrollRect>();
        if (!_eventRect)
            _eventRect = _eventStore->gameObject()->GetComponentInChildren<ui::ScrollRect>();
        _eventStore->Setup(_eventBundles);
    }
    // Dropping the old listeners first keeps a repeated set-up from handling each event twice.
    _eventHandles.RemoveAll();
    _eventHandles.Listen<SwitchStoreEvent>(*this, &MarketplaceScreen::HandleSwitchStore);
    _eventHandles.Listen<BuyEventBundleEvent>(*this, &MarketplaceScreen::HandleBuyEventBundle);
    OpenScreen();
    Spawn(SetupAsync(std::static_pointer_cast<MarketplaceScreen>(shared_from_this())));
}

// Static, with the screen passed as a shared pointer, so that the screen's memory stays valid
// while the spawn is awaited. The intro dialogue is started only after the monster has spawned,
// and only when both its text and its screen are configured.
tasks::Task<void> MarketplaceScreen::SetupAsync(std::shared_ptr<MarketplaceScreen> self) {
    std::vector<MonsterDbo> shown{self->_monsterPersistence->GetCurrentIndexMonsterDbo()};
    tasks::Task<IMonsterPersistence::MonsterList> spawn =
        self->_monsterPersistence->SpawnTheMonsters(shown, self->_spawnSystemSettings,
                                                    self->_nearSpawnPoints, self->_farSpawnPoints);
    co_await spawn;
    if (self->_introDialogueData && self->_introDialogueScreenData)
        self->_introDialogueProgressService
            ->PlayIntroDialogue(self->_introDialogueData, self->_userDatabaseService,
                                services::EventBus::Current(), self->_introDialogueScreenData)
            .Forget();
}

void MarketplaceScreen::Open() {
    UIScreen::Open();
    FinishLoadingEvent();
}

void MarketplaceScreen::FinishLoadingEvent() {
    if (services::EventBus::Current())
        services::Raise(FinishedLoadingEvent(true, ScreensRecorded::store, GetTimeSpent()));
}

// Has an effect on the first set-up only; later calls return at once so that the buttons do not
// collect duplicate listeners.
void MarketplaceScreen::InitializeBackToHomeButtons() {
    if (_wired)
        return;
    std::weak_ptr<MarketplaceScreen> weak =
        std::static_pointer_cast<MarketplaceScreen>(shared_from_this());
    for (const auto& button : _backToHomeButtons) {
        if (!button)
            continue;
        // Copied into the callback so that analytics can tell which button ended the visit, for
        // example "BackButton" or "HomeButton".
        const std::string name = button->gameObject() ? button->gameObject()->name() : "";
        Hold(button->OnChangeScene.Add([weak, name] {
            if (auto self = weak.lock(); self && !self->IsDestroyed()) {
                self->SendScreenEndedToAnalytics(ReasonsToEnded::click_button, name);
                self->CloseSelf();
            }
        }));
        button->Setup();
    }
}

void MarketplaceScreen::BackButtonClick(const std::string& nameButton) {
    SendScreenEndedToAnalytics(ReasonsToEnded::click_button, nameButton);
    CloseSelf();
}

// Ignores a null slot and a slot without content. The amount is fixed at 1, so a tap always asks
// for a single unit.
void MarketplaceScreen::HandleMarketItemSlotClick(MarketItemSlot* slot) {
    if (!slot || !slot->Content || !services::EventBus::Current())
        return;
    services::Raise(OpenPopupEvent(*slot->Content, slot->isBundle, 1));
}

void MarketplaceScreen::HandleBuyEventBundle(const BuyEventBundleEvent& e) {
    services::Raise(OpenPopupEvent(e.Item, true, 1));
}

// The two areas are exclusive: Store true shows the grid and hides the events, Store false does
// the opposite.
void MarketplaceScreen::HandleSwitchStore(const SwitchStoreEvent& e) {
    if (_scrollRect && _scrollRect->gameObject())
        _scrollRect->gameObject()->SetActive(e.Store);
    if (_eventRect && _eventRect->gameObject())
        _eventRect->gameObject()->SetActive(!e.Store);
}

void MarketplaceScreen::OpenScreen() {
    OpenPopupScreen(_popupScreenData).Forget();
}

// Takes its own reference to the screen data, since the task is not awaited by its caller and may
// outlive the store. Without a UI service or data it does nothing.
tasks::Task<void> MarketplaceScreen::OpenPopupScreen(std::shared_ptr<ScreenData> data) {
    auto ui = services::GetService<IUIService>();
    if (!ui || !data)
        co_return;
    ScreenSpec screenSpec{data, true, false};
    tasks::Task<std::shared_ptr<IUIScreen>> open =
        ui->OpenScreenAsync(screenSpec, false, LoadingType::Default, true);
    co_await open;
}

// Tells the popup to close through the bus, as the store has no pointer to it. The bus is tested
// because it may already be gone during shutdown.
void MarketplaceScreen::Dispose() {
    UIScreen::Dispose();
    if (services::EventBus::Current())
        services::Raise(DisposePopupEvent{});
    _eventHandles.RemoveAll();
    if (_eventStore)
        _eventStore->Dispose();
    if (_bundleCard)
        _bundleCard->Dispose();
}

// Covers a store that is destroyed without having been disposed; one that was disposed first goes
// through the teardown a second time.
void MarketplaceScreen::OnDestroy() {
    Dispose();
}

}  // namespace gorvane
