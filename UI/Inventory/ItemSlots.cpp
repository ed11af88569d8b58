/*
 * Keeps the equip slots in step with the backend. SetSlots fills the cards from the stored slots;
 * later changes come from a dropped ItemCard, a tap that empties a slot, or a call to EquipItem. A
 * card updates its own look and reports through its callbacks, and the controller turns these into
 * bus events and into equip or unequip requests that it does not wait for. The controller's Setup
 * has to run first, since without the service it fetches no request is sent.
 */
#include "UI/Inventory/ItemSlots.h"

#include <exception>

#include "Backend/Payloads/EquipItemPayload.h"
#include "Backend/Services/IInventoryData.h"
#include "Gameplay/Items/IItemService.h"
#include "Platform/Log/Log.h"
#include "Platform/Services/EventBus.h"
#include "Platform/Services/ServiceLocator.h"
#include "Platform/Text/Format.h"
#include "UI/Core/ScreenSceneParts.h"
#include "UI/Inventory/InventoryEvents.h"
#include "UI/Inventory/ItemCards.h"
#include "UI/Widgets/ItemIcons.h"

namespace gorvane {

// ---- slot card ----------------------------------------------------------------------------

std::shared_ptr<ItemSlotCard> ItemSlotCard::Create(engine::GameObject& parent, std::string name,
                                                   ItemSlotId slot) {
    auto button = scene_parts::AddButton(parent, std::move(name));
    engine::GameObject& root = *button->gameObject();
    auto card = root.AddComponent<ItemSlotCard>();
    card->_slot = slot;
    card->_button = button;
    card->_itemNameText = scene_parts::AddLabel(root, "Item");
    card->_iconItemImage = scene_parts::Child(root, "Icon")->GetComponent<ui::Image>();
    card->_iconItemImage->SetEnabled(false);
    card->_lockIconImage = scene_parts::Child(root, "LockIcon")->GetComponent<ui::Image>();
    card->_levelToUnlockText = scene_parts::AddLabel(root, "LevelToUnlock");
    card->_quantityHolderGo = engine::GameObject::Create("QuantityBadge", &root);
    card->_quantityValueText = scene_parts::AddLabel(*card->_quantityHolderGo, "Value");
    card->_quantityHolderGo->SetActive(false);
    return card;
}

void ItemSlotCard::Setup() {
    // SetSlots calls this each time it refills a card, so the flag keeps one tap from running the
    // handler twice.
    if (_wired || !_button)
        return;
    _wired = true;
    std::weak_ptr<ItemSlotCard> weak = std::static_pointer_cast<ItemSlotCard>(shared_from_this());
    Hold(_button->onClick.AddListener([weak] {
        if (auto self = weak.lock(); self && !self->IsDestroyed())
            self->HandleUnequipButtonClick();
    }));
}

// Fills the card from stored state and calls none of the callbacks, so nothing is sent back to the
// backend. The unlock state is stored before the early return because the other overload refuses a
// locked slot by it.
void ItemSlotCard::SetSlotInfo(bool isUnlocked, bool hasItem, std::uint32_t levelForUnlock,
                               const ItemDbo& itemDbo, std::int32_t quantity) {
    if (_levelToUnlockText) {
        _levelToUnlockText->SetText(text::Format(_levelFormat, levelForUnlock));
        _levelToUnlockText->SetEnabled(!isUnlocked);
    }
    if (_lockIconImage)
        _lockIconImage->SetEnabled(!isUnlocked);
    _isUnlocked = isUnlocked;
    if (!isUnlocked)
        return;
    _hasItem = hasItem;
    if (_button)
        _button->SetInteractable(hasItem);
    SetQuantity(quantity);
    if (!hasItem)
        return;
    if (itemDbo.Id.IsNullOrEmpty()) {
        _itemId.clear();
        return;
    }
    _itemId = itemDbo.Id.Str();
    ShowItem(_itemId);
}

// Puts a stack into an unlocked slot. Swapping "A" x3 for "B" x1 with `isChangedValue` set first
// reports A with 3, then B with -1, so listeners can give 3 back and take 1 away. Without the flag
// the second report is left out and the caller sends the equip itself.
void ItemSlotCard::SetSlotInfo(const ItemStackDbo& itemStackDbo, std::int32_t quantity,
                               bool isChangedValue) {
    if (!_isUnlocked)
        return;
    // Has to come before `_itemId` changes: the controller builds the unequip request from the
    // card's current item.
    if (!_itemId.empty() && OnItemSlotValueRemove) {
        const std::string old = _itemId;
        OnItemSlotValueRemove(*this, old, _quantity);
    }
    _hasItem = true;
    if (_button)
        _button->SetInteractable(true);
    _itemId = itemStackDbo.TargetId.Str();
    ShowItem(_itemId);
    SetQuantity(quantity);
    if (isChangedValue && OnItemSlotValueChange)
        OnItemSlotValueChange(*this, _itemId, -quantity);
}

void ItemSlotCard::ShowItem(const std::string& itemId) {
    SetIconSpritesAsync(itemId).Forget();
}

tasks::Task<void> ItemSlotCard::SetIconSpritesAsync(std::string sourceId) {
    auto itemService = services::GetService<IItemService>();
    if (!itemService)
        co_return;
    // Holds the card across both awaits, so its members can still be checked if it is destroyed
    // meanwhile.
    std::shared_ptr<engine::Object> keep = shared_from_this();
    // A newer load or DisableSpriteIcon raises the counter, and an older load gives up when it
    // sees the difference.
    const std::uint64_t load = ++_iconLoad;
    std::shared_ptr<ItemData> data;
    try {
        tasks::Task<std::shared_ptr<ItemData>> read = itemService->GetItemDataAsync(sourceId);
        data = co_await read;
    } catch (const std::exception& e) {
        log::Error("ItemSlotCard: the data of {} could not be read: {}", sourceId, e.what());
        co_return;
    }
    if (!data || IsDestroyed() || load != _iconLoad)
        co_return;
    ReleaseItemIcon(_itemSprite);
    tasks::Task<std::shared_ptr<engine::Sprite>> icon =
        LoadItemIconImagesAsync(data->NormalIconReference);
    std::shared_ptr<engine::Sprite> sprite = co_await icon;
    // The slot was emptied, refilled or destroyed meanwhile: the icon is not wanted any more.
    if (IsDestroyed() || load != _iconLoad || !_hasItem) {
        ReleaseItemIcon(sprite);
        co_return;
    }
    _itemSprite = sprite;
    // Escaped so that markup characters in an item name are shown as text instead of being read as
    // rich text.
    if (_itemNameText)
        _itemNameText->SetText(ui::rich_text::Escape(data->Name));
    EnableSpriteIcon(sprite);
}

tasks::Task<std::shared_ptr<engine::Sprite>> ItemSlotCard::LoadItemIconImagesAsync(
    std::string assetReference) {
    return LoadIconByReferenceAsync(std::move(assetReference));
}

void ItemSlotCard::EnableSpriteIcon(std::shared_ptr<engine::Sprite> sprite) {
    if (!_iconItemImage)
        return;
    _iconItemImage->SetSprite(std::move(sprite));
    _iconItemImage->SetEnabled(true);
}

void ItemSlotCard::DisableSpriteIcon() {
    // Makes a load still under way stale, so its sprite is released instead of appearing on the
    // cleared card.
    ++_iconLoad;
    if (_iconItemImage) {
        _iconItemImage->SetSprite(nullptr);
        _iconItemImage->SetEnabled(false);
    }
    ReleaseItemIcon(_itemSprite);
}

void ItemSlotCard::OnDestroy() {
    ReleaseItemIcon(_itemSprite);
}

void ItemSlotCard::SetQuantity(std::int32_t value) {
    _quantity = value;
    // A single item shows no number: 1 hides the badge, 2 shows it.
    if (_quantityHolderGo)
        _quantityHolderGo->SetActive(value >= 2);
    if (_quantityValueText)
        _quantityValueText->SetText(std::to_string(value));
}

void ItemSlotCard::RequestEquipItemSlot(const ItemCard& itemCard) {
    // Items of other types go straight into the slot with the default count. A Miscellaneous one
    // leaves the slot as it is and only asks, which the controller passes on as ChosenItemEvent
    // with the slot.
    if (itemCard.ItemDbo().Type != ItemType::Miscellaneous) {
        SetSlotInfo(itemCard.ItemStackDbo(), DefaultQuantitySelectItem, true);
        return;
    }
    if (OnItemConsumableRequest)
        OnItemConsumableRequest(_slot, itemCard.ItemStackDbo());
}

void ItemSlotCard::OnReceive(engine::Object*, ISendDrag* component) {
    auto* card = dynamic_cast<ItemCard*>(component);
    if (!card || !card->HoldsStack())
        return;
    RequestEquipItemSlot(*card);
}

void ItemSlotCard::RemoveItem() {
    // Reported while the card still holds the item, since the controller's unequip request reads
    // the id from the card; clearing first would send nothing.
    if (OnItemSlotValueRemove) {
        const std::string old = _itemId;
        OnItemSlotValueRemove(*this, old, _quantity);
    }
    _hasItem = false;
    _itemId.clear();
    if (_itemNameText)
        _itemNameText->SetText("");
    DisableSpriteIcon();
    if (_button)
        _button->SetInteractable(false);
    SetQuantity(0);
}

void ItemSlotCard::HandleUnequipButtonClick() {
    if (_hasItem)
        RemoveItem();
}

// ---- controller ---------------------------------------------------------------------------

void ItemSlotsController::Setup() {
    _userDatabaseService = services::GetService<IInventoryData>();
}

void ItemSlotsController::SetSlots(const std::vector<ItemSlotDbo>& slots, const ItemMap& items,
                                   std::uint32_t level) {
    std::weak_ptr<ItemSlotsController> weak =
        std::static_pointer_cast<ItemSlotsController>(shared_from_this());
    for (std::size_t i = 0; i < _itemSlotCards.size(); ++i) {
        ItemSlotCard& card = *_itemSlotCards[i];
        // Old handlers are dropped before the refill and new ones set only for a card that has a
        // stored slot, so a card without one reports to nobody.
        card.OnItemSlotValueChange = nullptr;
        card.OnItemSlotValueRemove = nullptr;
        card.OnItemConsumableRequest = nullptr;
        card.Setup();
        if (slots.size() < i + 1) {
            card.SetSlotInfo(false, false, 0, {}, 0);
            return;
        }
        const ItemSlotDbo& slot = slots[i];
        auto item = items.find(slot.ItemId.Str());
        // With a restriction of 10, level 9 leaves the slot locked and level 10 opens it. A slot
        // whose item is not in `items` passes an empty ItemDbo, for which the card starts no icon
        // load.
        card.SetSlotInfo(level >= slot.LevelRestriction, !slot.ItemId.IsNullOrEmpty(),
                         slot.LevelRestriction, item == items.end() ? ItemDbo{} : item->second,
                         static_cast<std::int32_t>(slot.Quantity));
        card.OnItemSlotValueChange = [weak](ItemSlotCard& c, const std::string& id,
                                            std::int32_t q) {
            if (auto self = weak.lock(); self && !self->IsDestroyed())
                self->HandleItemSlotChange(c, id, q);
        };
        card.OnItemSlotValueRemove = [weak](ItemSlotCard& c, const std::string& id,
                                            std::int32_t q) {
            if (auto self = weak.lock(); self && !self->IsDestroyed())
                self->HandleItemSlotRemove(c, id, q);
        };
        card.OnItemConsumableRequest = [weak](ItemSlotId s, const ItemStackDbo& stack) {
            if (auto self = weak.lock(); self && !self->IsDestroyed())
                self->HandleItemConsumableRequest(s, stack);
        };
    }
}

void ItemSlotsController::EquipItem(const ItemStackDbo& itemStackDbo,
                                    std::optional<ItemSlotId> slotItem, std::int32_t quantity,
                                    const SuccessHandler& onSuccess) {
    if (itemStackDbo.TargetId.IsNullOrEmpty())
        return;
    ItemSlotCard* target = nullptr;
    for (const auto& card : _itemSlotCards) {
        // A given slot id must match exactly; without one the first unlocked empty slot is taken.
        // If no card fits, nothing is sent and `onSuccess` is not called.
        if (slotItem ? card->Slot() == *slotItem : (!card->HasItem() && card->IsUnlocked())) {
            target = card.get();
            break;
        }
    }
    if (!target)
        return;
    EquipItem(itemStackDbo, *target, quantity);
    // Runs once the request has been started, without waiting for the backend's answer; a failed
    // request is only logged.
    if (onSuccess)
        onSuccess(itemStackDbo, quantity);
}

void ItemSlotsController::EquipItem(const ItemStackDbo& itemStack, ItemSlotCard& slot,
                                    std::int32_t quantity) {
    // Passing false keeps the change callback silent, as HandleItemSlotChange would send the same
    // equip a second time. An item already in the slot is still reported as removed.
    slot.SetSlotInfo(itemStack, quantity, false);
    Send(slot, true);
}

void ItemSlotsController::HandleItemSlotChange(ItemSlotCard& card, const std::string& itemId,
                                               std::int32_t quantity) {
    if (services::EventBus::Current())
        services::Raise(ItemStackChangeEvent{itemId, quantity});
    Send(card, true);
}

void ItemSlotsController::HandleItemSlotRemove(ItemSlotCard& card, const std::string& itemId,
                                               std::int32_t quantity) {
    if (services::EventBus::Current())
        services::Raise(ItemStackChangeEvent{itemId, quantity});
    Send(card, false);
}

void ItemSlotsController::HandleItemConsumableRequest(ItemSlotId slot, const ItemStackDbo& stack) {
    if (services::EventBus::Current())
        services::Raise(ChosenItemEvent(stack, slot, 1));
}

void ItemSlotsController::Send(const ItemSlotCard& card, bool equip) {
    if (card.ItemId().empty() || !_userDatabaseService)
        return;
    EquipItemPayload payload;
    payload.ItemId = card.ItemId();
    payload.SlotId = card.Slot();
    // The lambda captures nothing and takes its data as by-value parameters, which are kept in the
    // coroutine's frame. Captures would live in the lambda object, which is gone by the end of
    // this statement while the request may still be running.
    [](std::shared_ptr<IInventoryData> service, EquipItemPayload body,
       bool on) -> tasks::Task<void> {
        try {
            tasks::Task<EquipItemResponse> call =
                on ? service->EquipItemAsync(body) : service->UnequipItemAsync(body);
            co_await call;
        } catch (const std::exception& e) {
            log::Error("ItemSlotsController: the slot change could not be sent: {}", e.what());
        }
    }(_userDatabaseService, std::move(payload), equip)
                       .Forget();
}

}  // namespace gorvane
