/*
 * Runs the item popover, the stamina-item chooser with its icons, the button that opens an item
 * popover, and the new-items panel. Setup fetches services and subscribes; events and clicks then
 * start coroutines that load data, fill labels and send the use request. An accepted request
 * reaches the rest of the world as bus events. In the chooser, a selection travels from an icon to
 * the screen and to all icons as ItemSelectEvent. A wait can outlast a screen or a world, so
 * screens and icons check for closing or destruction afterwards, and the bus is found again by
 * generation.
 */
#include "UI/Popovers/ItemPopovers.h"
#include "UI/Widgets/ItemIcons.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <utility>

#include "Audio/ButtonAudioPlayer.h"
#include "Backend/Events/CatalogueEvents.h"
#include "Backend/Services/IAuthenticationService.h"
#include "Platform/Log/Log.h"
#include "Platform/Services/ServiceLocator.h"
#include "Platform/Text/Format.h"
#include "UI/Popovers/IPopoverService.h"
#include "UI/Popovers/ItemPopoverEvents.h"
#include "UI/Popovers/PopoverEvents.h"

namespace gorvane {

namespace {

// The generation of the running world's bus (0 outside one): a screen finds its bus again by
// it, never by an address a later bus may reuse.
std::uint64_t CurrentBus() {
    services::EventBus* bus = services::EventBus::Current();
    return bus ? bus->Generation() : 0;
}

// The running world's bus when it is still the one of `generation`.
services::EventBus* Live(std::uint64_t generation) {
    return services::EventBus::IfCurrent(generation);
}

// Wraps a method as a callback that does not own its object: a call after the object is gone or
// destroyed does nothing. S is the class that declares the method, which is why the callers name
// UIScreen for CloseSelf.
template <class S>
std::function<void()> Call(S& owner, void (S::*method)()) {
    std::weak_ptr<S> weak = std::static_pointer_cast<S>(owner.shared_from_this());
    return [weak, method] {
        if (auto self = weak.lock(); self && !self->IsDestroyed())
            ((*self).*method)();
    };
}

// An empty id stands for "no current monster"; UseAsync relies on that when it decides whether to
// announce a DNA reset.
std::string CurrentMonsterId(IMonsterPersistence& roster) {
    auto monster = roster.GetCurrentIndexImonster();
    return monster ? monster->nftId() : std::string();
}

void SetText(const std::shared_ptr<ui::Label>& label, std::string text) {
    if (label)
        label->SetText(std::move(text));
}

// The event is dropped when the world that sent the request has ended meanwhile, so its answer
// never reaches the bus of a later world.
void RaiseUpdateMonster(std::uint64_t bus, const MonsterDbo& monster) {
    if (auto live = Live(bus))
        live->Invoke(UpdateMonsterEvent{monster});
}

void RaiseStaminaPotion(std::uint64_t bus, const ItemData& item) {
    // A stat value that is no number fails the use here, after the monster event.
    StaminaPotionEvent event(item.ItemStatValue);
    if (auto live = Live(bus))
        live->Invoke(event);
}

}  // namespace

// ---- item popover ---------------------------------------------------------------------------

void ItemPopoverScreen::Setup() {
    UIScreen::Setup();
    _busGeneration = CurrentBus();
    _globalDatabase = services::GetService<IGlobalDatabaseService>();
    _userDatabase = services::GetService<IInventoryData>();
    _itemService = services::GetService<IItemService>();
    _monsterPersistence = services::GetService<IMonsterPersistence>();
    // Nothing is subscribed before this check has passed, so the event handlers and the loads they
    // start can use these services without testing them. The RemoveAll that follows keeps a second
    // Setup from subscribing twice.
    if (!_busGeneration || !_globalDatabase || !_userDatabase || !_itemService ||
        !_monsterPersistence)
        return;
    _listeners.RemoveAll();
    _listeners.Listen<OpenItemPopoverEvent>(*this, &ItemPopoverScreen::OnOpenItemPopover);
    _listeners.Listen<MonsterIndexEvent>(*this, &ItemPopoverScreen::OnMonsterIndex);
    _monsterId = CurrentMonsterId(*_monsterPersistence);
    AddButtonSounds::SetupButtonAudio(_closeButton, UIAudioNames::CommonButtonClick,
                                      Call<UIScreen>(*this, &UIScreen::CloseSelf));
    if (_confirmButton) {
        std::weak_ptr<ItemPopoverScreen> weak =
            std::static_pointer_cast<ItemPopoverScreen>(shared_from_this());
        Hold(_confirmButton->OnConfirm.Add([weak](bool answer) {
            if (auto self = weak.lock())
                self->OnConfirm(answer);
        }));
    }
}

// Keeps the target in step with the roster while the popover is open. The id is read when the
// player answers, so the item goes to the monster that is current then, not to the one at opening.
void ItemPopoverScreen::OnMonsterIndex(const MonsterIndexEvent& e) {
    _monsterId = e.Monster ? e.Monster->nftId() : std::string();
}

void ItemPopoverScreen::OnOpenItemPopover(const OpenItemPopoverEvent& e) {
    // The look and the stock load independently: a slow icon does not hold back the confirm
    // button, and an item missing from the stock does not hold back the picture.
    LoadLookAsync(e.Id).Forget();
    LoadStockAsync(e.Id).Forget();
}

// The id is taken by value because the coroutine goes on after the handler has returned, when the
// event it came from may be gone.
tasks::Task<void> ItemPopoverScreen::LoadLookAsync(std::string id) {
    auto itemService = services::GetService<IItemService>();
    if (!itemService)
        co_return;
    tasks::Task<std::shared_ptr<ItemData>> loading = itemService->GetItemDataAsync(id);
    std::shared_ptr<ItemData> data = co_await loading;
    if (!data || Closed())
        co_return;
    ReleaseIcon();
    tasks::Task<std::shared_ptr<engine::Sprite>> icon = LoadItemIconAsync(data);
    std::shared_ptr<engine::Sprite> sprite = co_await icon;
    // The screen may close during the icon load. The sprite is then in no field that Dispose could
    // release, so it is given back here.
    if (Closed()) {
        ReleaseItemIcon(sprite);
        co_return;
    }
    _itemSprite = std::move(sprite);
    if (_itemImage)
        _itemImage->SetSprite(_itemSprite);
    SetText(_itemInfoText, text::Format(RestoreTextFormat, data->ItemDescription));
}

tasks::Task<void> ItemPopoverScreen::LoadStockAsync(std::string id) {
    _itemId = id;
    std::shared_ptr<IInventoryData> userDatabase = _userDatabase;
    tasks::Task<IInventoryData::ReadOnlyMap<std::string, ItemStackDbo>> fetching =
        userDatabase->FetchItemStacks();
    auto stacks = co_await fetching;
    auto items = _globalDatabase->FetchItems();
    // Copies: the live maps may change at the next wait.
    const ItemStackDbo* stack = stacks ? stacks->TryGet(id) : nullptr;
    const ItemDbo* item = items ? items->TryGet(id) : nullptr;
    // Both entries are needed: the stack gives the quantity, the catalogue the name. The throw
    // leaves the method before the confirm button is turned on, so an item that is not owned or
    // not listed cannot be confirmed.
    if (!stack || !item)
        throw std::out_of_range("The item \"" + id + "\" is not owned or not in the catalogue");
    const std::uint32_t quantity = stack->Quantity;
    const std::string name = item->Name.Str();
    tasks::Task<IInventoryData::ReadOnlyMap<std::string, ItemStackDbo>> again =
        userDatabase->FetchItemStacks();
    co_await again;
    // The labels and the button belong to the screen, so they are left alone once it has closed
    // during the waits.
    if (Closed())
        co_return;
    SetText(_itemNameText, name);
    SetText(_itemNameQuantityText, text::Format(ItemQuantityTextFormat, name));
    SetText(_itemsAvailableText, text::Format(ItemsAvailableTextFormat, name, quantity));
    if (_confirmButton)
        _confirmButton->SetInteractable(true);
}

void ItemPopoverScreen::OnConfirm(bool answer) {
    // The popover service closes the popover after a yes; the use goes on without it.
    if (answer)
        UseAsync(_monsterId, _itemId).Forget();
}

// Sends the request that fits the item and announces the result. Everything needed after a wait is
// a parameter or a local copy, and no member is touched from then on, so the use completes even
// though the popover closes on a yes.
tasks::Task<void> ItemPopoverScreen::UseAsync(std::string monsterId, std::string itemId) {
    if (_confirmButton && !Closed())
        _confirmButton->SetInteractable(false);
    std::shared_ptr<IInventoryData> userDatabase = _userDatabase;
    if (!userDatabase)
        co_return;
    const std::uint64_t bus = _busGeneration;
    UseItemPayload payload;
    payload.MonsterId = monsterId;
    payload.ItemId = itemId;
    if (itemId == BioCodeShiftItemName) {
        tasks::Task<UpdateMonsterResponse> request = userDatabase->ResetDnaAsync(payload);
        const UpdateMonsterResponse answer = co_await request;
        if (!answer.Success)
            co_return;
        // Without a monster id there is no monster on screen to refresh, so the answer is not
        // announced.
        if (!monsterId.empty())
            RaiseUpdateMonster(bus, answer.Monster);
    } else if (itemId == ChowForNowItemName) {
        tasks::Task<UpdateMonsterResponse> request = userDatabase->RechargeEnergyAsync(payload);
        const UpdateMonsterResponse answer = co_await request;
        if (!answer.Success)
            co_return;
        // The monster event goes out before the item data is loaded, so the new energy shows even
        // when that load yields nothing and the potion event is left out.
        RaiseUpdateMonster(bus, answer.Monster);
        auto itemService = services::GetService<IItemService>();
        if (!itemService)
            co_return;
        tasks::Task<std::shared_ptr<ItemData>> loading =
            itemService->GetItemDataAsync(std::string(ChowForNowItemName));
        std::shared_ptr<ItemData> data = co_await loading;
        if (data)
            RaiseStaminaPotion(bus, *data);
    } else {
        // Other items raise no event here; the answer is only waited for.
        tasks::Task<UseItemResponse> request = userDatabase->UseItemAsync(payload);
        co_await request;
    }
}

void ItemPopoverScreen::ReleaseIcon() {
    ReleaseItemIcon(_itemSprite);
}

void ItemPopoverScreen::CloseSelf() {
    _closed = true;
    UIScreen::CloseSelf();
}

void ItemPopoverScreen::Dispose() {
    if (_disposed)
        return;
    _disposed = true;
    // Also set here, for a screen that is disposed without CloseSelf: a load still waiting must
    // not write to it afterwards.
    _closed = true;
    _listeners.RemoveAll();
    ReleaseIcon();
    log::Info("item pop over dispose");
}

// ---- stamina-item chooser -------------------------------------------------------------------

void SelectItemPopoverScreen::Setup() {
    UIScreen::Setup();
    _busGeneration = CurrentBus();
    _userDatabase = services::GetService<IInventoryData>();
    _monsterPersistence = services::GetService<IMonsterPersistence>();
    if (!_busGeneration || !_userDatabase || !_monsterPersistence)
        return;
    // Read once: the chooser does not follow MonsterIndexEvent, so the item goes to the monster
    // that was current at Setup.
    _monsterId = CurrentMonsterId(*_monsterPersistence);
    _listeners.RemoveAll();
    _listeners.Listen<ItemSelectEvent>(*this, &SelectItemPopoverScreen::OnItemSelect);
    if (_closeButton)
        Hold(_closeButton->onClick.AddListener(Call<UIScreen>(*this, &UIScreen::CloseSelf)));
    if (_confirmButton)
        Hold(_confirmButton->onClick.AddListener(Call(*this, &SelectItemPopoverScreen::Use)));
    SetText(_tittleText, std::string(TittleText));
    _iconReferences.clear();
    BuildIconsAsync().Forget();
    SetText(_descriptionText, std::string());
}

tasks::Task<void> SelectItemPopoverScreen::BuildIconsAsync() {
    std::shared_ptr<IInventoryData> userDatabase = _userDatabase;
    tasks::Task<IInventoryData::ReadOnlyMap<std::string, ItemStackDbo>> fetching =
        userDatabase->FetchItemStacks();
    auto stacks = co_await fetching;
    if (Closed())
        co_return;
    bool anyOwned = false;
    for (const auto& id : _recoverEnergyItems) {
        const ItemStackDbo* stack = stacks ? stacks->TryGet(id) : nullptr;
        // Quantities are unsigned but shown and compared as int. The cap comes before the cast, so
        // with a 32-bit int a stack of 3,000,000,000 becomes 2,147,483,647 instead of a negative
        // number that would count as not owned.
        const int quantity = stack ? static_cast<int>(std::min<std::uint32_t>(
                                         stack->Quantity, std::numeric_limits<int>::max()))
                                   : 0;
        auto object = engine::Instantiate(_iconReferenceTemplate, _spawnReference.get());
        auto icon = object ? object->GetComponent<ItemIconReference>() : nullptr;
        if (!icon)
            continue;
        _iconReferences.push_back(icon);
        // Marks the first owned item, and must be worked out before anyOwned is updated. With
        // quantities 0, 3 and 5 the flags are false, true, false, so the second icon selects
        // itself once loaded. An item that is not owned still gets its icon, with quantity 0.
        const bool first = quantity > 0 && !anyOwned;
        anyOwned = anyOwned || quantity > 0;
        icon->SetItemDataAsync(id, quantity, first).Forget();
    }
    // With nothing owned no icon selects itself, and the button stays off.
    if (_confirmButton && !Closed())
        _confirmButton->SetInteractable(anyOwned);
}

void SelectItemPopoverScreen::OnItemSelect(const ItemSelectEvent& e) {
    _itemData = e.ItemData;
    const std::string name = _itemData ? _itemData->Name : std::string();
    // An item the player lacks can still be selected, to show its text; the button goes off so
    // that it cannot be used. Selecting an owned item afterwards turns it on again.
    if (e.Quantity <= 0) {
        SetText(_descriptionText, text::Format(NotEnoughText, name));
        if (_confirmButton)
            _confirmButton->SetInteractable(false);
        return;
    }
    if (_confirmButton)
        _confirmButton->SetInteractable(true);
    SetText(_descriptionText, text::Format(ItemsDescriptionTextFormat, name,
                                           _itemData ? _itemData->ItemStatValue : std::string()));
}

void SelectItemPopoverScreen::Use() {
    // Turned off before the request starts, so a second click cannot spend another item while the
    // first is under way.
    if (_confirmButton)
        _confirmButton->SetInteractable(false);
    if (!_userDatabase || !_itemData)
        return;
    // The monster id and the item are passed as copies. Selecting another icon during the request
    // replaces _itemData, but the events still describe the item that was sent.
    UseAsync(_monsterId, _itemData).Forget();
}

tasks::Task<void> SelectItemPopoverScreen::UseAsync(std::string monsterId,
                                                    std::shared_ptr<ItemData> item) {
    std::shared_ptr<IInventoryData> userDatabase = _userDatabase;
    const std::uint64_t bus = _busGeneration;
    UseItemPayload payload;
    payload.MonsterId = monsterId;
    payload.ItemId = item->StoreID;
    tasks::Task<UpdateMonsterResponse> request = userDatabase->RechargeEnergyAsync(payload);
    const UpdateMonsterResponse answer = co_await request;
    // Refused: the chooser stays open with its confirm button off.
    if (!answer.Success)
        co_return;
    RaiseUpdateMonster(bus, answer.Monster);
    RaiseStaminaPotion(bus, *item);
    if (!Closed())
        CloseSelf();
}

void SelectItemPopoverScreen::CloseSelf() {
    // Closing can come from the close button and from a finished use; only the first one reaches
    // the base class. Dispose sets the same flag, so a close after it does nothing.
    if (_closed)
        return;
    _closed = true;
    UIScreen::CloseSelf();
}

void SelectItemPopoverScreen::Dispose() {
    if (_disposed)
        return;
    _disposed = true;
    _closed = true;
    UIScreen::Dispose();
    // This only ends the icons' subscriptions. Their sprites are given back in OnDestroy, when the
    // image objects go.
    for (const auto& icon : _iconReferences)
        icon->Dispose();
    _listeners.RemoveAll();
}

// ---- one chooser item -----------------------------------------------------------------------

tasks::Task<void> ItemIconReference::SetItemDataAsync(std::string sourceId, int quantity,
                                                      bool isFirstItemSelected) {
    auto itemService = services::GetService<IItemService>();
    _busGeneration = CurrentBus();
    if (!_busGeneration)
        co_return;
    // This test and _wired let the method run again for another item without subscribing twice,
    // which would make one click raise the event twice.
    if (_listeners.Empty())
        _listeners.Listen<ItemSelectEvent>(*this, &ItemIconReference::OnItemSelect);
    if (_itemButton && !_wired) {
        Hold(_itemButton->onClick.AddListener(Call(*this, &ItemIconReference::Select)));
        _wired = true;
    }
    _quantity = quantity;
    if (!itemService)
        co_return;
    tasks::Task<std::shared_ptr<ItemData>> loading = itemService->GetItemDataAsync(sourceId);
    std::shared_ptr<ItemData> data = co_await loading;
    // Without data the icon keeps its "0" and cannot be selected, as Select returns while
    // _itemData is null.
    if (IsDestroyed() || !data)
        co_return;
    _itemData = std::move(data);
    ReleaseItemIcon(_itemSprite);
    tasks::Task<std::shared_ptr<engine::Sprite>> icon = LoadItemIconAsync(_itemData);
    std::shared_ptr<engine::Sprite> sprite = co_await icon;
    // The icon lives as long as the image object: a destroyed one gives it back at once.
    if (IsDestroyed()) {
        ReleaseItemIcon(sprite);
        co_return;
    }
    _itemSprite = std::move(sprite);
    if (_itemQuantity)
        _itemQuantity->SetText(std::to_string(quantity));
    if (_itemImageReference)
        _itemImageReference->SetSprite(_itemSprite);
    if (_selectedImageReference)
        _selectedImageReference->SetEnabled(false);
    // Comes last because Select needs _itemData and the event turns the highlight on, which the
    // step above would otherwise switch off again.
    if (isFirstItemSelected)
        Select();
}

void ItemIconReference::Select() {
    // Before its data has loaded, a click selects nothing.
    if (!_itemData)
        return;
    // The icon does not highlight itself: the event comes back to it through OnItemSelect, as it
    // does to the other icons and the chooser, so they all change together.
    if (auto bus = Live(_busGeneration))
        bus->Invoke(ItemSelectEvent{_itemData, _quantity});
}

void ItemIconReference::OnItemSelect(const ItemSelectEvent& e) {
    // Items are matched by StoreID, not by pointer, so two separately loaded copies of one item
    // count as the same. If either side has no data there is no match, and the highlight goes off.
    const bool same = e.ItemData && _itemData && e.ItemData->StoreID == _itemData->StoreID;
    if (_selectedImageReference)
        _selectedImageReference->SetEnabled(same);
}

// The image's enabled state is the only record of the highlight; an icon without that image counts
// as not highlighted.
bool ItemIconReference::IsHighlighted() const {
    return _selectedImageReference && _selectedImageReference->enabled();
}

void ItemIconReference::Dispose() {
    // Ends the subscription but keeps the sprite, since the image may still be showing it. It can
    // run twice, once from the chooser and once from OnDestroy.
    _listeners.RemoveAll();
}

void ItemIconReference::OnDestroy() {
    Dispose();
    ReleaseItemIcon(_itemSprite);
}

// ---- item popover button --------------------------------------------------------------------

void ItemPopoverButton::Awake() {
    if (!_button) {
        _button = GetComponent<ui::Button>();
        if (!_button && gameObject())
            _button = gameObject()->AddComponent<ui::Button>();
    }
    // The id is fixed here, so _popoverType must be set before Awake; a later change has no
    // effect. A type outside the two cases gives an empty id.
    switch (_popoverType) {
        case ItemPopoverType::DNAPotion:
            _id = DNAPotionId;
            break;
        case ItemPopoverType::EnergyPotion:
            _id = EnergyPotionId;
            break;
        default:
            _id.clear();
            break;
    }
    std::weak_ptr<ItemPopoverButton> weak =
        std::static_pointer_cast<ItemPopoverButton>(shared_from_this());
    AddButtonSounds::SetupButtonAudio(_button, UIAudioNames::CommonButtonClick, [weak] {
        auto self = weak.lock();
        if (!self || self->IsDestroyed())
            return;
        // The service is looked up at each click, so it may be registered after this button wakes.
        // While there is none, a click does nothing.
        if (auto popovers = services::GetService<IPopoverService>())
            popovers->OpenItemPopover(self->_id);
    });
}

void ItemPopoverButton::SetInteractable(bool value) {
    if (_button)
        _button->SetInteractable(value);
}

// ---- new-items panel ------------------------------------------------------------------------

void PopupShowNewItems::Setup() {
    // The bus and all four services must be present, or the panel is neither hidden nor wired by
    // this call.
    if (!services::EventBus::Current() || !services::GetService<IGlobalDatabaseService>() ||
        !services::GetService<IInventoryData>() ||
        !services::GetService<IAuthenticationService>() || !services::GetService<IItemService>())
        return;
    SetPopupState(false);
    // Hiding happens on every Setup, wiring only on the first, so a repeated Setup closes an open
    // panel without adding a second pair of click handlers.
    if (_wired)
        return;
    _wired = true;
    std::weak_ptr<PopupShowNewItems> weak =
        std::static_pointer_cast<PopupShowNewItems>(shared_from_this());
    auto close = [weak] {
        if (auto self = weak.lock(); self && !self->IsDestroyed())
            self->ClosePopUp();
    };
    AddButtonSounds::SetupButtonAudio(_confirmBttn, UIAudioNames::ConfirmButtonClick, close);
    AddButtonSounds::SetupButtonAudio(_closePopupBttn, UIAudioNames::CommonButtonClick, close);
}

// Switches everything that makes the panel visible and clickable as one. Alpha alone would leave
// an unseen group that still catches clicks, so raycasts, interaction and the object's active
// state change with it.
void PopupShowNewItems::SetPopupState(bool state) {
    if (_confirmBttn)
        _confirmBttn->SetInteractable(state);
    if (_cGroup) {
        _cGroup->SetInteractable(state);
        _cGroup->SetAlpha(state ? 1.0f : 0.0f);
        _cGroup->SetBlocksRaycasts(state);
        if (_cGroup->gameObject())
            _cGroup->gameObject()->SetActive(state);
    }
}

void PopupShowNewItems::ShowPopup(std::string item) {
    SetText(_displayText, text::Format(DisplayItemText, item));
    // The loading background is made clear and stops taking clicks, so that it neither hides the
    // panel nor blocks its buttons.
    if (_loadingBg) {
        _loadingBg->SetAlpha(0);
        _loadingBg->SetInteractable(false);
        _loadingBg->SetBlocksRaycasts(false);
    }
    // Shown last, so the panel appears with its new text already in place.
    SetPopupState(true);
}

void PopupShowNewItems::ClosePopUp() {
    SetPopupState(false);
}

}  // namespace gorvane
