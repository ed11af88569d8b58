/*
 * Lets the player pick an item from a grid and equip it into one of three lobby slots. Setup
 * collects the services, attaches listeners and fills the grid. SetPopupState opens the popup and
 * remembers the slot, a ChosenItemEvent records the item and fills the detail panel, and
 * ConfirmEquipItem sends both to the inventory service. A successful answer redraws the slots and
 * closes the popup. Work is done in coroutines that hold a shared pointer to the popup, so they
 * recheck _disposed or IsDestroyed after waiting before they touch the screen.
 */
#include "UI/LobbyEquip/PopupEquipItemSystem.h"

#include <exception>

#include "Audio/IAudioService.h"
#include "Backend/Events/PopoverEvents.h"
#include "Backend/Payloads/EquipItemPayload.h"
#include "Backend/Services/IAuthenticationService.h"
#include "Backend/Services/IGlobalDatabaseService.h"
#include "Backend/Services/IInventoryData.h"
#include "Gameplay/Items/IItemService.h"
#include "Gameplay/Items/ItemEffectIcons.h"
#include "Platform/Data/DataAssets.h"
#include "Platform/Json/Enum.h"
#include "Platform/Log/Log.h"
#include "Platform/Services/ServiceLocator.h"
#include "Platform/Tween/Tweens.h"
#include "UI/Core/WeakCall.h"
#include "UI/Inventory/InventoryEvents.h"
#include "UI/Inventory/ItemCards.h"
#include "UI/Inventory/ItemInfoPanel.h"
#include "UI/Inventory/ItemReads.h"
#include "UI/Widgets/ItemIcons.h"

namespace gorvane {

namespace {

// Valid slot numbers are 0 to 2. They are cast to and from ItemSlotId, so that enum's values have
// to keep matching them.
constexpr int kSlotCount = 3;

// An icon through the registered loader; none without a loader, a reference or an icon.
tasks::Task<std::shared_ptr<engine::Sprite>> LoadImagesAsync(std::string reference) {
    // An empty reference ends here with a null sprite and never reaches the loader.
    if (reference.empty())
        co_return nullptr;
    tasks::Task<std::shared_ptr<engine::Sprite>> load = LoadIconByReferenceAsync(reference);
    co_return co_await load;
}

}  // namespace

// Works only while the popup is owned by a shared pointer, as shared_from_this requires.
std::shared_ptr<PopupEquipItemSystem> PopupEquipItemSystem::SharedSelf() {
    return std::static_pointer_cast<PopupEquipItemSystem>(shared_from_this());
}

// The one place that maps a slot number to the separately named fields. An index out of range
// gives a view of null pointers, and single fields may be null too, so callers test each member
// before use.
PopupEquipItemSystem::SlotView PopupEquipItemSystem::View(int index) const {
    switch (index) {
        case 0:
            return {firstItemSlot,          firstAddIcon,         firstEffectIcon,
                    firstEffectGlowingRing, firstEffectTransform, firstItemText};
        case 1:
            return {secondItemSlot,          secondAddIcon,         secondEffectIcon,
                    secondEffectGlowingRing, secondEffectTransform, secondItemText};
        case 2:
            return {thirdItemSlot,          thirdAddIcon,         thirdEffectIcon,
                    thirdEffectGlowingRing, thirdEffectTransform, thirdItemText};
        default:
            return {};
    }
}

// Counts as shown only when visible and interactable together, the two values SetPopupState
// switches as a pair.
bool PopupEquipItemSystem::Shown() const {
    return _cGroup && _cGroup->alpha() > 0 && _cGroup->interactable();
}

// ---- set-up ---------------------------------------------------------------------------------

tasks::Task<void> PopupEquipItemSystem::Setup() {
    // Every service is required. If one is absent, Setup ends before it attaches a listener or
    // touches the grid.
    _eventService = services::EventBus::Current();
    _audioService = services::GetService<IAudioService>();
    _globalDatabaseService = services::GetService<IGlobalDatabaseService>();
    _userDatabaseService = services::GetService<IInventoryData>();
    _authenticationService = services::GetService<IAuthenticationService>();
    _itemService = services::GetService<IItemService>();
    if (!_eventService || !_audioService || !_globalDatabaseService || !_userDatabaseService ||
        !_authenticationService || !_itemService)
        co_return;
    // Clears the mark left by an earlier Dispose; otherwise the coroutines started below would
    // drop their results.
    _disposed = false;
    if (_cGroup)
        _cGroup->SetAlpha(0);

    // Dropping the old handles first keeps a repeated Setup from handling each event twice.
    // ChosenItemEvent then gets two handlers: one loads the item's details, the other makes the
    // panel visible.
    _eventHandles.RemoveAll();
    _eventHandles.Listen<ChosenItemEvent>(*this, &PopupEquipItemSystem::HandleChosenItemEvent);
    _eventHandles.Listen<ItemStackChangeEvent>(*this,
                                               &PopupEquipItemSystem::HandleItemStackChangeEvent);
    _eventHandles.Listen<ChosenItemEvent>(*this, &PopupEquipItemSystem::HandleItemSelected);

    if (_itemsCardsViewerController)
        _itemsCardsViewerController->Setup();
    SetPopupState(false, ItemSlotId::FirstItemSlot);
    // Button listeners survive Dispose, unlike the event handles, so _ready lets them be added
    // once for the popup's lifetime. Adding them again would send an equip twice for one press.
    if (!_ready) {
        _ready = true;
        // The listener keeps a weak pointer because the buttons are held by the popup; a strong
        // one would form a cycle.
        auto close = [weak = std::weak_ptr<PopupEquipItemSystem>(SharedSelf())] {
            if (auto self = weak.lock(); self && !self->IsDestroyed())
                self->SetPopupState(false, ItemSlotId::FirstItemSlot);
        };
        for (const auto& button : {_closePopupButton, _backgroundButton})
            if (button)
                Hold(button->onClick.AddListener(close));
        if (_confirmBttn)
            Hold(_confirmBttn->onClick.AddListener(
                WeakCall(*this, &PopupEquipItemSystem::ConfirmEquipItem)));
    }
    if (_confirmBttn)
        _confirmBttn->SetInteractable(false);

    // The local pointer keeps the popup alive while this coroutine waits.
    std::shared_ptr<PopupEquipItemSystem> self = SharedSelf();
    tasks::Task<void> fetching = FetchItemsAndStacks(self);
    co_await fetching;
    // The popup may have been disposed or destroyed during the fetch, in which case the slots are
    // left untouched.
    if (IsDestroyed() || _disposed)
        co_return;
    RefreshItems();
}

tasks::Task<void> PopupEquipItemSystem::FetchItemsAndStacks(
    std::shared_ptr<PopupEquipItemSystem> self) {
    if (auto items = self->_globalDatabaseService->FetchItems())
        self->_items = *items;
    // A failed read is logged and leaves this map empty, so the grid is still set up, only without
    // stacks.
    json::OrderedMap<std::string, ItemStackDbo> stacks;
    try {
        std::shared_ptr<IInventoryData> service = self->_userDatabaseService;
        tasks::Task<IInventoryData::ReadOnlyMap<std::string, ItemStackDbo>> read =
            service->FetchItemStacks();
        auto fetched = co_await read;
        if (fetched)
            for (const auto& [id, stack] : *fetched)
                if (stack.Quantity != 0)
                    stacks.insert_or_assign(id, stack);
    } catch (const std::exception& e) {
        log::Error("PopupEquipItemSystem: the item stacks could not be read: {}", e.what());
    }
    if (self->IsDestroyed() || self->_disposed || !self->_itemsCardsViewerController)
        co_return;
    self->_itemsCardsViewerController->SetItems(stacks, self->_items, true);
}

void PopupEquipItemSystem::RefreshItems() {
    Spawn(RefreshItemsAsync(SharedSelf()));
}

tasks::Task<void> PopupEquipItemSystem::RefreshItemsAsync(
    std::shared_ptr<PopupEquipItemSystem> self) {
    std::shared_ptr<IInventoryData::ItemSlotMap> equipped;
    try {
        std::shared_ptr<IInventoryData> service = self->_userDatabaseService;
        tasks::Task<std::shared_ptr<IInventoryData::ItemSlotMap>> read =
            service->FetchEquippedItemsAsync();
        // A failed read ends the refresh here and leaves the slots showing what they had.
        equipped = co_await read;
    } catch (const std::exception& e) {
        log::Error("PopupEquipItemSystem: the equipped items could not be read: {}", e.what());
        co_return;
    }
    if (!equipped || self->_disposed)
        co_return;
    // A slot without an entry is skipped and keeps its present picture. With entries for slots 0
    // and 2, slot 1 is not redrawn.
    for (int slot = 0; slot < kSlotCount; ++slot) {
        auto entry = equipped->find(static_cast<ItemSlotId>(slot));
        if (entry != equipped->end())
            self->UpdateItemSlot(slot, entry->second.ItemId.Str());
    }
}

// Redraws from an equip answer, whose keys are the slot numbers as text: "0", "1" and "2". A
// missing key is an error that stops the loop, so slots before it are already updated. A key that
// is present but holds no item clears its slot.
void PopupEquipItemSystem::RefreshItems(const EquipedItems& equips) {
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const auto* entry = equips.items.TryGet(std::to_string(slot));
        if (!entry) {
            log::Error("PopupEquipItemSystem: the equipped items have no slot {}", slot);
            return;
        }
        UpdateItemSlot(slot, *entry ? (*entry)->ItemId.Str() : std::string());
    }
}

// ---- showing --------------------------------------------------------------------------------

void PopupEquipItemSystem::ShowFirstItem() {
    // Preselects an item without a tap, so confirming has something to send. It calls
    // HandleChosenItem directly, which fills the detail panel but does not switch it on.
    if (!_itemsCardsViewerController || _itemsCardsViewerController->ItemCards().empty())
        return;
    // The grid's own order: filled cards come first in its pool.
    for (const auto& card : _itemsCardsViewerController->Pool()) {
        // Padding cells hold no stack, and a card can have dropped to 0 since it was filled; both
        // are passed over.
        if (!card->HoldsStack() || card->ItemStackDbo().Quantity == 0)
            continue;
        _lastSelectedItem = card->Id();
        HandleChosenItem(card->Id(), card->ItemStackDbo().Quantity);
        return;
    }
}

// Interaction, alpha and raycast blocking change together so that a hidden popup cannot catch
// taps. The slot is stored on closing as well, which is why callers pass FirstItemSlot as a reset.
void PopupEquipItemSystem::SetPopupState(bool state, ItemSlotId slotIndex) {
    if (_cGroup) {
        _cGroup->SetInteractable(state);
        _cGroup->SetAlpha(state ? 1.0f : 0.0f);
        _cGroup->SetBlocksRaycasts(state);
    }
    _slotIndex = slotIndex;
    log::Info("PopupEquipItemSystem: SetPopupState {} slot {}", state, json::EnumName(slotIndex));
}

void PopupEquipItemSystem::SetInfoPanelState(bool state) {
    if (_openInfoPanel)
        _openInfoPanel->SetActive(state);
    if (_cGroupInfoPanel)
        _cGroupInfoPanel->SetAlpha(state ? 1.0f : 0.0f);
}

// The id is stored at once, before the details load, so a quick confirm equips the item just
// tapped.
void PopupEquipItemSystem::HandleChosenItemEvent(const ChosenItemEvent& e) {
    _lastSelectedItem = e.ItemId;
    HandleChosenItem(e.ItemId, e.ItemStackDbo.Quantity);
}

void PopupEquipItemSystem::HandleItemSelected(const ChosenItemEvent&) {
    SetInfoPanelState(true);
}

void PopupEquipItemSystem::HandleItemStackChangeEvent(const ItemStackChangeEvent& e) {
    if (!_itemsCardsViewerController)
        return;
    const auto& cards = _itemsCardsViewerController->ItemCards();
    // Cards are looked up by item id; an id without a card is logged and changes nothing.
    auto card = cards.find(e.ItemId);
    if (card == cards.end()) {
        log::Error("PopupEquipItemSystem: no card holds {}", e.ItemId);
        return;
    }
    card->second->ChangeAmount(e.Amount);
}

// Turns an equipped quantity into a decrease: 2 becomes a change of -2 on the card of the stack's
// target item.
void PopupEquipItemSystem::OnSuccessEquip(const ItemStackDbo& stack, std::int32_t quantity) {
    HandleItemStackChangeEvent(ItemStackChangeEvent{stack.TargetId.Str(), -quantity});
}

void PopupEquipItemSystem::HandleChosenItem(std::string id, std::uint32_t qnty) {
    if (!_itemService)
        return;
    Spawn(ShowChosenItemAsync(SharedSelf(), std::move(id), qnty));
}

tasks::Task<void> PopupEquipItemSystem::ShowChosenItemAsync(
    std::shared_ptr<PopupEquipItemSystem> self, std::string id, std::uint32_t qnty) {
    tasks::Task<std::optional<std::shared_ptr<ItemData>>> read =
        ReadItemDataAsync(self->_itemService, id, "PopupEquipItemSystem");
    // An empty optional means there is nothing to show and ends the work. An optional that holds a
    // null pointer passes this test and goes on to the panel.
    const std::optional<std::shared_ptr<ItemData>> data = co_await read;
    if (!data || self->_disposed)
        co_return;
    log::Info("PopupEquipItemSystem: HandleChosenItem: {}", id);
    if (self->_itemInfoPanelManager)
        self->_itemInfoPanelManager->DisplayItemInfo(*data, qnty, ItemDbo{}, 1, true);
}

// ---- equipping ------------------------------------------------------------------------------

void PopupEquipItemSystem::ConfirmEquipItem() {
    // Without a chosen item there is nothing to send, and the press is ignored.
    if (_lastSelectedItem.empty() || !_userDatabaseService)
        return;
    // Item and slot are copied into the coroutine, because another tap or a closed popup can
    // change both members while the request runs.
    Spawn(EquipAsync(SharedSelf(), _lastSelectedItem, _slotIndex));
}

tasks::Task<void> PopupEquipItemSystem::EquipAsync(std::shared_ptr<PopupEquipItemSystem> self,
                                                   std::string itemId, ItemSlotId slot) {
    EquipItemPayload payload;
    payload.ItemId = itemId;
    payload.SlotId = slot;
    EquipItemResponse answer;
    try {
        std::shared_ptr<IInventoryData> service = self->_userDatabaseService;
        tasks::Task<EquipItemResponse> call = service->EquipItemAsync(payload);
        answer = co_await call;
    } catch (const std::exception& e) {
        log::Error("PopupEquipItemSystem: the equip of {} failed: {}", itemId, e.what());
        // An exception is turned into a default answer so that it goes through the same checks as
        // an answer from the service.
        answer = EquipItemResponse{};
    }
    // Nothing is shown once the popup is disposed, even if the equip itself went through.
    if (self->_disposed)
        co_return;
    // The glow runs on the slot buttons, which lie outside the popup, so it goes on after the
    // popup closes. The slot passed is the one sent with the request; _slotIndex is reset just
    // below.
    if (answer.Success) {
        self->TweenItemButtons(slot);
        if (answer.ItemsEquipped)
            self->RefreshItems(*answer.ItemsEquipped);
        self->SetPopupState(false, ItemSlotId::FirstItemSlot);
        self->FetchStacksLater();
        co_return;
    }
    tasks::Task<std::optional<std::shared_ptr<ItemData>>> read =
        ReadItemDataAsync(self->_itemService, itemId, "PopupEquipItemSystem");
    // A refused equip leaves the popup open and raises a message. It uses the item's name, or the
    // id when the data is missing or the name is empty.
    const std::shared_ptr<ItemData> data = (co_await read).value_or(nullptr);
    const std::string name = data && !data->Name.empty() ? data->Name : itemId;
    // Reading the name was another wait, so disposal is checked again, along with the bus that
    // Raise needs.
    if (self->_disposed || !services::EventBus::Current())
        co_return;
    services::Raise(CornerPopoverEvent{json::Text(name + AlreadyEquippedSuffix), false});
}

void PopupEquipItemSystem::FetchStacksLater() {
    FetchItemStacksLater(_userDatabaseService, "PopupEquipItemSystem");
}

// ---- slot pictures --------------------------------------------------------------------------

void PopupEquipItemSystem::UpdateItemSlot(int index, std::string itemId) {
    // Guards the array access below, which does not check the index itself.
    if (index < 0 || index >= kSlotCount)
        return;
    // Each call takes a new number for its slot, so of several overlapping loads only the latest
    // may draw. If update 1 is still loading when update 2 starts, the counter reads 2, and update
    // 1 discards its sprites when it ends.
    const std::uint64_t update = ++_slotUpdates[static_cast<std::size_t>(index)];
    UpdateItemSlotAsync(SharedSelf(), index, std::move(itemId), update).Forget();
}

tasks::Task<void> PopupEquipItemSystem::UpdateItemSlotAsync(
    std::shared_ptr<PopupEquipItemSystem> self, int index, std::string itemId,
    std::uint64_t update) {
    std::shared_ptr<engine::Sprite> picture, effect;
    // An empty id means an empty slot: nothing is loaded and both sprites stay null.
    if (!itemId.empty()) {
        tasks::Task<std::optional<std::shared_ptr<ItemData>>> read =
            ReadItemDataAsync(self->_itemService, itemId, "PopupEquipItemSystem");
        const std::shared_ptr<ItemData> data = (co_await read).value_or(nullptr);
        try {
            if (data) {
                tasks::Task<std::shared_ptr<engine::Sprite>> icon =
                    LoadImagesAsync(data->NormalIconReference);
                picture = co_await icon;
                // The effect icon table is loaded on first need and kept for later updates. It
                // comes after the picture, so if this step throws, the picture already loaded is
                // still shown.
                if (!self->_itemEffectsIconData && !self->itemEffectsIconDataID.empty())
                    self->_itemEffectsIconData = ConsumableItemsEffectsData::Load(
                        data::DataAssets(), self->itemEffectsIconDataID);
                // A stat kind without an icon leaves the slot without an effect icon.
                const auto reference =
                    self->_itemEffectsIconData
                        ? self->_itemEffectsIconData->GetIconReference(data->ItemStatType)
                        : std::nullopt;
                if (reference) {
                    tasks::Task<std::shared_ptr<engine::Sprite>> load = LoadImagesAsync(*reference);
                    effect = co_await load;
                }
            }
        } catch (const std::exception& e) {
            // The error is only logged; the slot below is still updated with whatever had loaded
            // by then.
            log::Error("PopupEquipItemSystem: the picture of {} could not be loaded: {}", itemId,
                       e.what());
        }
    }
    const auto slot = static_cast<std::size_t>(index);
    // A stale or orphaned update owns the sprites it loaded and has to release them here, since
    // KeepSprite will never see them.
    if (self->IsDestroyed() || update != self->_slotUpdates[slot]) {
        ReleaseItemIcon(picture);
        ReleaseItemIcon(effect);
        co_return;
    }
    const SlotView view = self->View(index);
    // The add icon and the blank picture go together: both mark a slot with an empty id.
    if (view.picture)
        view.picture->SetSprite(itemId.empty() ? self->blankImg : picture);
    if (view.addIcon)
        view.addIcon->SetEnabled(itemId.empty());
    if (view.itemText)
        view.itemText->SetText(itemId);
    if (effect && view.effectIcon) {
        // The scene builds the effect icon's parent switched off, so setting the sprite alone
        // would show nothing.
        if (auto parent = view.effectIcon->gameObject()->parent())
            parent->SetActive(true);
        view.effectIcon->SetSprite(effect);
    }
    // Comes after the new picture is set, so the old one is no longer on display when it is
    // released.
    self->KeepSprite(index, std::move(picture), std::move(effect));
}

// Takes ownership of a slot's two sprites, picture first and effect second, and releases the pair
// held before. Passing nulls just empties the slot's store.
void PopupEquipItemSystem::KeepSprite(int index, std::shared_ptr<engine::Sprite> picture,
                                      std::shared_ptr<engine::Sprite> effect) {
    auto& kept = _slotSprites[static_cast<std::size_t>(index)];
    ReleaseItemIcon(kept[0]);
    ReleaseItemIcon(kept[1]);
    kept[0] = std::move(picture);
    kept[1] = std::move(effect);
}

// ---- glow -----------------------------------------------------------------------------------

void PopupEquipItemSystem::TweenItemButtons(ItemSlotId slot) {
    log::Info("PopupEquipItemSystem: TweenItemButtons Slot Index Id: {}", json::EnumName(slot));
    const int index = static_cast<int>(slot);
    // The enum is cast to a plain number, so values outside 0 to 2 are rejected before the view is
    // used.
    if (index < 0 || index >= kSlotCount)
        return;
    const SlotView view = View(index);
    if (!view.ring)
        return;
    AnimateItemButton(view.ring, view.effectTransform, ringDuration, fadeDuration, strengthMult,
                      vibrato)
        .Forget();
}

// Fills the ring, then fades it out while the effect object is punched in scale. It takes its
// widgets and settings as arguments and uses no popup member, so it can finish after the popup has
// closed.
tasks::Task<void> PopupEquipItemSystem::AnimateItemButton(
    std::shared_ptr<ui::Image> ring, std::shared_ptr<engine::GameObject> effect, float ringDuration,
    float fadeDuration, float strength, int vibrato) {
    // Resets what the previous run left behind: a full ring with alpha 0. Without restoring the
    // alpha, a second glow would fill unseen.
    ring->SetFillAmount(0);
    engine::Color color = ring->color();
    color.a = 1;
    ring->SetColor(color);
    tasks::Task<void> filling = tween::FillAmount(*ring, 1, ringDuration)->Completion();
    co_await filling;
    // The shared pointer keeps the C++ object valid, but the scene may have destroyed the image
    // during the fill.
    if (ring->IsDestroyed())
        co_return;
    // Not awaited, so the fade and the punch start together and share fadeDuration. A strength of
    // 1 gives a punch of 1.1 on each axis.
    tween::Fade(*ring, 0, fadeDuration);
    if (effect && !effect->IsDestroyed())
        tween::PunchScale(*effect, engine::Vector3{1, 1, 1} * (strength * 1.1f), fadeDuration,
                          vibrato, 1);
}

// ---- tear-down ------------------------------------------------------------------------------

void PopupEquipItemSystem::Dispose() {
    // Set first, so that coroutines resuming later see it and stop. The button listeners stay
    // attached for a later Setup.
    _disposed = true;
    if (services::EventBus::Current())
        _eventHandles.RemoveAll();
    _audioHandles.clear();
    if (_itemsCardsViewerController)
        _itemsCardsViewerController->Dispose();
}

void PopupEquipItemSystem::OnDestroy() {
    Dispose();
    // Slot sprites outlive Dispose because the lobby's buttons may still show them; they are given
    // back only on destruction. The popup counts as their owner until then.
    for (std::size_t i = 0; i < _slotSprites.size(); ++i)
        KeepSprite(static_cast<int>(i), nullptr, nullptr);
}

}  // namespace gorvane
