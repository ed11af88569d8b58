/*
 * Drives the inventory screen: it loads the item catalogue and the player's stacks, hands them to
 * the card grid, shows the details of the chosen item and sends open or use requests to the
 * inventory service. Setup fetches the services, subscribes the event handlers, then starts
 * several coroutines without waiting for them. These hold a shared pointer to the screen, so an
 * object outliving its display is possible, and Closed() is checked after an await before widgets
 * are touched. Card and button clicks come back as bus events, and _lastSelectedTargetId lets a
 * later stack refresh update or hide the detail panel.
 */
#include "UI/Inventory/InventoryScreen.h"

#include <exception>

#include "Audio/ButtonAudioPlayer.h"
#include "Audio/IAudioService.h"
#include "Backend/Events/CatalogueEvents.h"
#include "Backend/Events/PopoverEvents.h"
#include "Backend/Services/IGlobalDatabaseService.h"
#include "Backend/Services/IInventoryData.h"
#include "Backend/Services/IProgressData.h"
#include "Gameplay/Items/IItemService.h"
#include "Gameplay/MonsterPersistence/IMonsterPersistence.h"
#include "Platform/Log/Log.h"
#include "Platform/Services/ServiceLocator.h"
#include "Rendering/CameraDeaphRendering.h"
#include "UI/Core/WeakCall.h"
#include "UI/Inventory/InventoryEvents.h"
#include "UI/Inventory/ItemReads.h"
#include "UI/MonsterOverview/MonsterScreenEvents.h"
#include "UI/Popovers/ItemPopovers.h"
#include "UI/Tutorial/IIntroDialogueProgressService.h"
#include "core/UI/FinishedLoadingEvent.h"
#include "core/UI/IUIService.h"

namespace gorvane {

// The id test is a case-sensitive substring match that applies whatever the type: an id such as
// "FireFragment" is opened, while "firefragment" is opened only if its type is Bundle or Crate.
bool InventoryScreen::OpensItem(const std::string& itemId, ItemType type) {
    return type == ItemType::Bundle || type == ItemType::Crate ||
           itemId.find("Fragment") != std::string::npos;
}

// Epic and Legendary have their own clips; every other rarity falls back to the normal one. The
// result may be null when the clip is not assigned, which PlaySoundForOpenCrate checks.
std::shared_ptr<AudioData> InventoryScreen::SoundForOpenCrate(RarityType rarity) const {
    switch (rarity) {
        case RarityType::Epic:
            return _veryRareItemAudioData;
        case RarityType::Legendary:
            return _uniqueRarityItemAudioData;
        default:
            return _nomalRarityItemAudioData;
    }
}

void InventoryScreen::PlaySoundForOpenCrate(RarityType rarity) {
    auto sound = SoundForOpenCrate(rarity);
    if (!_audioService || !sound)
        return;
    // A playback failure is logged and swallowed here, so ItemRpcCallback still goes on to refetch
    // the stacks after the sound.
    try {
        _audioService->PlayAudio(sound, VolumeTypes::Ui);
    } catch (const std::exception& e) {
        log::Error("InventoryScreen: the open sound could not play: {}", e.what());
    }
}

// The screen must already be owned by a shared_ptr, otherwise shared_from_this throws; so this
// cannot be called from a constructor. The cast is needed because shared_from_this yields a base
// class pointer.
std::shared_ptr<InventoryScreen> InventoryScreen::SharedSelf() {
    return std::static_pointer_cast<InventoryScreen>(shared_from_this());
}

void InventoryScreen::Setup() {
    UIScreen::Setup();
    // Reopens the screen after an earlier Dispose; while the flag is set, Closed() is true and the
    // coroutines below would stop before filling any widget.
    _disposed = false;
    _globalDatabase = services::GetService<IGlobalDatabaseService>();
    _userDatabase = services::GetService<IInventoryData>();
    _progressData = services::GetService<IProgressData>();
    _itemService = services::GetService<IItemService>();
    _audioService = services::GetService<IAudioService>();
    _monsterPersistence = services::GetService<IMonsterPersistence>();
    _introDialogueProgressService = services::GetService<IIntroDialogueProgressService>();
    // Without the bus or one of these services Setup stops here, before any handler is subscribed
    // or any load started. The code below and the coroutines use these pointers without testing
    // them again.
    if (!services::EventBus::Current() || !_globalDatabase || !_userDatabase || !_itemService ||
        !_audioService || !_monsterPersistence || !_introDialogueProgressService)
        return;
    InitializeAnalyticsOnScreen(ScreensRecorded::inventory);
    if (_buttonConfirmOverwrite)
        _buttonConfirmOverwrite->Setup();
    if (_loadingBg)
        _loadingBg->SetAlpha(0);

    // Dropping the old subscriptions first keeps a repeated Setup from handling each event twice.
    _eventHandles.RemoveAll();
    _eventHandles.Listen<MonsterIndexEvent>(*this, &InventoryScreen::HandleSetMonsterEvent);
    _eventHandles.Listen<ChosenItemEvent>(*this, &InventoryScreen::HandleChosenItemEvent);
    _eventHandles.Listen<ConfirmItemUseEvent>(*this, &InventoryScreen::HandleConfirmItemUseEvent);
    _eventHandles.Listen<ItemStackChangeEvent>(*this, &InventoryScreen::HandleItemStackChangeEvent);
    _eventHandles.Listen<ItemStacksChangedEvent>(*this,
                                                 &InventoryScreen::HandleItemStacksChangedEvent);
    _eventHandles.Listen<CloseScreenEvent>(*this, &InventoryScreen::HandleCloseSelfEvent);
    _eventHandles.Listen<ResponseErrorEvent>(*this, &InventoryScreen::HandleResponseErrorEvent);

    if (_itemsCardsViewerController)
        _itemsCardsViewerController->Setup();
    if (_itemsCardsViewerPopupRef)
        _itemsCardsViewerPopupRef->Setup();
    // Button callbacks are attached once per screen object, unlike the bus handlers above, which
    // are renewed on each Setup. Dispose does not reset _wired.
    if (!_wired) {
        _wired = true;
        if (_backToHomeButton)
            _backToHomeButton->Setup();
        if (_homeButton)
            _homeButton->Setup();
        // The callbacks capture a weak pointer, since a shared one stored in a button that the
        // screen itself owns would form a cycle and keep both alive.
        std::weak_ptr<InventoryScreen> weak = SharedSelf();
        for (const auto& button : {_backToHomeButton, _homeButton, _buttonConfirmOverwrite}) {
            if (!button)
                continue;
            // The name is copied now, so the callback can report which button closed the screen
            // without reaching for the button's object later.
            const std::string name = button->gameObject() ? button->gameObject()->name() : "";
            Hold(button->OnChangeScene.Add([weak, name] {
                if (auto self = weak.lock(); self && !self->IsDestroyed())
                    self->CloseSelfHandle(name);
            }));
            // Only the lifetime of the object is tested here, not IsDestroyed, so the monster
            // selection is still sent on when the screen was destroyed during the scene change but
            // is still referenced.
            Hold(button->OnAfterChangeScene.Add([weak] {
                if (auto self = weak.lock())
                    self->SendIndexMonsterEvent();
            }));
        }
        // The empty id makes HandleChosenItem clear the selection and return, so the quantity of 1
        // has no effect.
        if (_unselectCurrentItem)
            AddButtonSounds::SetupButtonAudio(
                _unselectCurrentItem, UIAudioNames::CommonButtonClick, [weak] {
                    if (auto self = weak.lock(); self && !self->IsDestroyed())
                        self->HandleChosenItem("", 1);
                });
    }
    if (_itemSlotsController)
        _itemSlotsController->Setup();
    if (_itemInfoPanelManager)
        _itemInfoPanelManager->Hide(false);
    if (_popNewItems)
        _popNewItems->Setup();
    if (_amountController)
        _amountController->SetState(false, 1);

    // The loads run side by side and Setup does not wait for them, so no order between the side
    // menu, the items and the monster may be relied on. Each gets its own shared pointer, which
    // keeps the screen alive until it ends.
    OpenSideMenuScreen(SharedSelf()).Forget();
    FetchItemsAndStacks(SharedSelf()).Forget();
    if (_cameraRef)
        _cameraRef->Setup();
    if (_introDialogueData && _introDialogueScreenData)
        _introDialogueProgressService
            ->PlayIntroDialogue(_introDialogueData, _progressData, services::EventBus::Current(),
                                _introDialogueScreenData)
            .Forget();
    SpawnTheMonster(SharedSelf()).Forget();
    if (_monsterInfoManager)
        _monsterInfoManager->Setup();
    if (_cycleMonsterThrough)
        _cycleMonsterThrough->Setup();
}

void InventoryScreen::Open() {
    UIScreen::Open();
    if (services::EventBus::Current())
        services::Raise(FinishedLoadingEvent(true, ScreensRecorded::inventory, GetTimeSpent()));
}

tasks::Task<void> InventoryScreen::OpenSideMenuScreen(std::shared_ptr<InventoryScreen> self) {
    auto ui = services::GetService<IUIService>();
    if (!ui)
        co_return;
    // The two screens open one after the other. The try block sits inside the loop so that a
    // failure of the first is logged and the second is still attempted; Closed() is tested again
    // before each.
    for (const auto& data : {self->_sideMenuScreenData, self->_carouselScreenData}) {
        if (!data || self->Closed())
            continue;
        try {
            tasks::Task<std::shared_ptr<IUIScreen>> opening = ui->OpenScreenAsync(
                ScreenSpec{data, true, false}, false, LoadingType::Default, true);
            co_await opening;
        } catch (const std::exception& e) {
            log::Error("InventoryScreen: {} could not be opened: {}", data->name(), e.what());
        }
    }
}

tasks::Task<void> InventoryScreen::SpawnTheMonster(std::shared_ptr<InventoryScreen> self) {
    std::vector<MonsterDbo> shown{self->_monsterPersistence->GetCurrentIndexMonsterDbo()};
    // The local copy keeps the service alive across the await, even if the screen's own pointer is
    // replaced by another Setup meanwhile. The spawned list is not used; the call is made for its
    // effect.
    std::shared_ptr<IMonsterPersistence> roster = self->_monsterPersistence;
    try {
        tasks::Task<IMonsterPersistence::MonsterList> spawning = roster->SpawnTheMonsters(
            shown, self->_spawnSystemSettings, self->_nearSpawnPoints, self->_farSpawnPoints);
        co_await spawning;
    } catch (const std::exception& e) {
        log::Error("InventoryScreen: the monster could not be shown: {}", e.what());
    }
}

// Loads the catalogue into _items first, because the grid, the slots and ShowChosenItem all look
// items up there. Then it reads the stacks, fills the grid, starts LoadSlots and selects an
// initial item.
tasks::Task<void> InventoryScreen::FetchItemsAndStacks(std::shared_ptr<InventoryScreen> self) {
    if (auto items = self->_globalDatabase->FetchItems())
        self->_items = *items;
    IInventoryData::ItemStackMap stacks;
    try {
        std::shared_ptr<IInventoryData> service = self->_userDatabase;
        tasks::Task<IInventoryData::ReadOnlyMap<std::string, ItemStackDbo>> read =
            service->FetchItemStacks();
        auto fetched = co_await read;
        // A null answer leaves the map empty, so the grid is still drawn with empty cells. A
        // thrown error instead ends the load and leaves the grid as it was.
        if (fetched)
            stacks = *fetched;
    } catch (const std::exception& e) {
        log::Error("InventoryScreen: the item stacks could not be read: {}", e.what());
        co_return;
    }
    if (self->Closed())
        co_return;
    if (self->_itemsCardsViewerController)
        self->_itemsCardsViewerController->SetItems(stacks, self->_items, false);
    if (self->_itemSlotsController)
        LoadSlots(self).Forget();
    if (stacks.size() == 0)
        co_return;
    // Selects the first stack that still has something in it: with quantities 0, 0 and 3 the third
    // is shown. If all are 0, the loop falls through and the selection is cleared.
    for (const auto& [id, stack] : stacks) {
        if (stack.Quantity != 0) {
            self->HandleChosenItem(stack.TargetId.Str(), stack.Quantity);
            co_return;
        }
    }
    self->HandleChosenItem("", 0);
}

// Starts from the current monster's own slot records and overlays the player's equipped items by
// SlotId. A slot without an equipped entry keeps its recorded item, and if the read fails the
// recorded slots are shown unchanged.
tasks::Task<void> InventoryScreen::LoadSlots(std::shared_ptr<InventoryScreen> self) {
    const MonsterDbo monster = self->_monsterPersistence->GetCurrentIndexMonsterDbo();
    std::vector<ItemSlotDbo> slots(monster.Items.begin(), monster.Items.end());
    try {
        std::shared_ptr<IInventoryData> service = self->_userDatabase;
        tasks::Task<std::shared_ptr<IInventoryData::ItemSlotMap>> read =
            service->FetchEquippedItemsAsync();
        auto equipped = co_await read;
        for (auto& slot : slots) {
            if (!equipped)
                break;
            auto found = equipped->find(slot.SlotId);
            if (found != equipped->end()) {
                slot.ItemId = found->second.ItemId;
                slot.Quantity = found->second.Quantity;
            }
        }
    } catch (const std::exception& e) {
        log::Error("InventoryScreen: the equipped items could not be read: {}", e.what());
    }
    if (!self->Closed())
        self->_itemSlotsController->SetSlots(slots, self->_items, monster.Level);
}

void InventoryScreen::HandleChosenItem(std::string id, std::uint32_t quantity) {
    // The id is stored before the asynchronous lookup starts, so a stack refresh arriving in
    // between already sees the new selection. An empty id only clears the selection; the detail
    // panel is not hidden here.
    _lastSelectedTargetId = id;
    if (id.empty())
        return;
    ShowChosenItem(SharedSelf(), std::move(id), quantity).Forget();
}

tasks::Task<void> InventoryScreen::ShowChosenItem(std::shared_ptr<InventoryScreen> self,
                                                  std::string id, std::uint32_t quantity) {
    tasks::Task<std::optional<std::shared_ptr<ItemData>>> read =
        ReadItemDataAsync(self->_itemService, id, "InventoryScreen");
    // Once the wait is over the screen may be closed, so that is checked before the panel is
    // touched. An id missing from _items also ends here and leaves the panel as it was.
    const std::optional<std::shared_ptr<ItemData>> stored = co_await read;
    if (!stored || self->Closed())
        co_return;
    const std::shared_ptr<ItemData>& data = *stored;
    auto item = self->_items.find(id);
    if (item == self->_items.end())
        co_return;
    log::Info("InventoryScreen: HandleChosenItem: {}", id);
    if (self->_itemInfoPanelManager)
        self->_itemInfoPanelManager->DisplayItemInfo(data, quantity, item->second, 1, false);
}

// Updates the grid, then brings the detail panel in line with the selected stack. If its quantity
// went from 3 to 2 the item is shown again with 2; if it went to 0, or the stack is gone from the
// map, the panel is hidden.
void InventoryScreen::RefreshInventory(const json::OrderedMap<std::string, ItemStackDbo>& stacks) {
    if (_itemsCardsViewerController)
        _itemsCardsViewerController->UpdateInventory(stacks, _items);
    if (_lastSelectedTargetId.empty())
        return;
    for (const auto& [id, stack] : stacks) {
        if (stack.TargetId.Str() != _lastSelectedTargetId)
            continue;
        if (stack.Quantity != 0) {
            HandleChosenItem(stack.TargetId.Str(), stack.Quantity);
            return;
        }
        break;
    }
    if (_itemInfoPanelManager)
        _itemInfoPanelManager->Hide(false);
}

// The last monster and index are kept only to be sent out again by SendIndexMonsterEvent after a
// scene change.
void InventoryScreen::HandleSetMonsterEvent(const MonsterIndexEvent& e) {
    _monster = e.Monster;
    _monsterIndex = e.Index;
}

void InventoryScreen::HandleChosenItemEvent(const ChosenItemEvent& e) {
    HandleChosenItem(e.ItemId, e.ItemStackDbo.Quantity);
}

void InventoryScreen::HandleConfirmItemUseEvent(const ConfirmItemUseEvent& e) {
    UseItemPayload payload;
    payload.ItemId = e.ItemId;
    // An empty monster id is turned into a null text, so the payload tells "no monster" apart from
    // an id. ItemRpcCallback later tests the same field to decide whether the roster must be
    // reloaded.
    payload.MonsterId = e.MonsterId.empty() ? json::Text(nullptr) : e.MonsterId;
    // The catalogue entry supplies the type that decides between opening and using, so an id not
    // in _items sends no request.
    auto item = _items.find(e.ItemId.Str());
    if (item == _items.end())
        return;
    // The detail panel's button takes no second tap while its item is being used.
    std::shared_ptr<ui::Button> button =
        _itemInfoPanelManager ? _itemInfoPanelManager->_buttonConfirm : nullptr;
    ui::WhileBusy(button, ItemRpcCallback(SharedSelf(), std::move(payload), item->second.Type))
        .Forget();
}

void InventoryScreen::FetchStacksLater() {
    FetchItemStacksLater(_userDatabase, "InventoryScreen");
}

// Sends one of two requests, chosen by OpensItem. Opening shows what was received, using shows the
// server's message; both then ask for the stacks again, and that refetch also follows an answer
// whose Success is false.
tasks::Task<void> InventoryScreen::ItemRpcCallback(std::shared_ptr<InventoryScreen> self,
                                                   UseItemPayload payload, ItemType type) {
    std::shared_ptr<IInventoryData> service = self->_userDatabase;
    if (OpensItem(payload.ItemId.Str(), type)) {
        tasks::Task<OpenItemResponse> call = service->OpenItemAsync(payload);
        const OpenItemResponse answer = co_await call;
        // A null list is told apart from an empty one: null is logged as an error and ends the
        // call, while an empty list merely skips the popups.
        if (answer.NewItems.IsNull()) {
            log::Error("Error: InventoryScreen - NewItems is null [True]");
            co_return;
        }
        if (answer.Success && !answer.NewItems.empty() && !self->Closed()) {
            const std::vector<ItemStackDbo> received(answer.NewItems.begin(),
                                                     answer.NewItems.end());
            tasks::Task<std::optional<std::shared_ptr<ItemData>>> read = ReadItemDataAsync(
                self->_itemService, received.front().TargetId.Str(), "InventoryScreen");
            // Missing item data becomes a null pointer, and the popup then shows the target id in
            // place of a name. Only the first received item is named there, while the card popup
            // lists all of them.
            const std::shared_ptr<ItemData> first = (co_await read).value_or(nullptr);
            // Reading the item data was a second wait, so the screen may have closed since the
            // check above.
            if (!self->Closed()) {
                if (self->_itemsCardsViewerPopupRef)
                    self->_itemsCardsViewerPopupRef->ShowReceivedItems(received);
                if (self->_popNewItems)
                    self->_popNewItems->ShowPopup(first ? first->Name
                                                        : received.front().TargetId.Str());
                self->PlaySoundForOpenCrate(answer.ItemRarity);
            }
        }
        self->FetchStacksLater();
        co_return;
    }
    tasks::Task<UseItemResponse> call = service->UseItemAsync(payload);
    const UseItemResponse answer = co_await call;
    if (answer.Success) {
        services::Raise(SimplePopoverEvent{answer.Message});
        // An item used on a monster changed it (experience, energy): the roster is read
        // again, so every screen shows the new values.
        if (!payload.MonsterId.IsNullOrEmpty())
            services::Raise(MonsterCompleteReloadEvent{});
    }
    self->FetchStacksLater();
}

void InventoryScreen::HandleItemStackChangeEvent(const ItemStackChangeEvent& e) {
    // The sign is flipped here and flipped back in OnSuccessUse, whose quantity means units taken
    // away: an Amount of -2 is passed as 2 and reaches the card as a change of -2.
    OnSuccessUse(ItemStackDbo{e.ItemId, 0}, -e.Amount);
}

void InventoryScreen::OnSuccessUse(const ItemStackDbo& stack, std::int32_t quantity) {
    if (!_itemsCardsViewerController)
        return;
    const auto& cards = _itemsCardsViewerController->ItemCards();
    // Only cards now bound to a stack are in this map, so an id the grid does not show is ignored.
    auto card = cards.find(stack.TargetId.Str());
    if (card != cards.end())
        card->second->ChangeAmount(-quantity);
}

void InventoryScreen::HandleItemStacksChangedEvent(const ItemStacksChangedEvent& e) {
    log::Info("InventoryScreen: HandleItemStacksChangedEvent: {} stacks",
              e.ItemStacks ? e.ItemStacks->size() : 0);
    // The event may carry no map at all; it is then logged as 0 stacks and the grid stays
    // untouched, rather than being emptied.
    if (e.ItemStacks && !Closed())
        RefreshInventory(*e.ItemStacks);
}

void InventoryScreen::HandleCloseSelfEvent(const CloseScreenEvent& e) {
    SendScreenEndedToAnalytics(e.ReasonsToEnded, e.ButtonName);
    CloseSelf();
}

void InventoryScreen::HandleResponseErrorEvent(const ResponseErrorEvent&) {
    // A failed request must not leave the overlay covering the screen, so it is made transparent
    // and stops taking input.
    if (_loadingBg) {
        _loadingBg->SetAlpha(0);
        _loadingBg->SetInteractable(false);
        _loadingBg->SetBlocksRaycasts(false);
    }
}

void InventoryScreen::CloseSelfHandle(const std::string& buttonName) {
    // Closing goes through the bus, so a button and any other sender of the event share
    // HandleCloseSelfEvent, which reports to analytics before it closes the screen.
    services::Raise(CloseScreenEvent(ReasonsToEnded::click_button, buttonName));
}

void InventoryScreen::SendIndexMonsterEvent() {
    services::Raise(MonsterIndexEvent(_monster, _monsterIndex));
}

void InventoryScreen::Dispose() {
    // Makes Closed() true, so coroutines still waiting for an answer skip their widget updates
    // when they resume.
    _disposed = true;
    _eventHandles.RemoveAll();
    if (_itemsCardsViewerController)
        _itemsCardsViewerController->Dispose();
    if (_itemsCardsViewerPopupRef)
        _itemsCardsViewerPopupRef->Dispose();
}

void InventoryScreen::OnDestroy() {
    // Dispose may already have run by now; the flag and the listener set can be cleared again
    // without effect.
    Dispose();
}

}  // namespace gorvane
