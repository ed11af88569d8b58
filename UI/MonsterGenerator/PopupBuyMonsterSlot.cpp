/*
 * Runs a purchase panel for a single store entry: it reads the entry, multiplies its price by the
 * chosen quantity and sends the order to the wallet service. Setup has to come first, because it
 * fetches the canvas group and both services that ShowPopUp depends on. Each opening reads the
 * entry again, then starts the icon and text load without waiting for it. Clicks reach the panel
 * through weak pointers, while the coroutines hold a strong one until they finish.
 */
#include "UI/MonsterGenerator/PopupBuyMonsterSlot.h"

#include <exception>

#include "Audio/ButtonAudioPlayer.h"
#include "Backend/Events/PopoverEvents.h"
#include "Backend/Payloads/BuyItemPayload.h"
#include "Backend/Services/IGlobalDatabaseService.h"
#include "Backend/Services/IWalletData.h"
#include "Gameplay/Items/IItemService.h"
#include "Platform/Log/Log.h"
#include "Platform/Services/EventBus.h"
#include "Platform/Services/ServiceLocator.h"
#include "UI/Core/WeakCall.h"
#include "UI/Widgets/ItemIcons.h"

namespace gorvane {

void PopupBuyMonsterSlot::Setup() {
    _cGroup = gameObject()->GetComponent<ui::CanvasGroup>();
    AddButtonSounds::SetupButtonAudio(
        _confirmButton, UIAudioNames::ConfirmButtonClick,
        WeakCall<PopupBuyMonsterSlot>(*this, &PopupBuyMonsterSlot::HandleConfirmButtonClick));
    AddButtonSounds::SetupButtonAudio(
        _closeButton, UIAudioNames::CommonButtonClick,
        WeakCall<PopupBuyMonsterSlot>(*this, &PopupBuyMonsterSlot::HandleCloseButtonClick));
    // Builds one handler per button. The quantity is read at click time, so repeated clicks add
    // up; at quantity 1 the decrease handler asks for 0, which SetQuantity ignores.
    auto step = [weak = weak_from_this()](int delta) {
        return [weak, delta] {
            auto self = std::static_pointer_cast<PopupBuyMonsterSlot>(weak.lock());
            if (self && !self->IsDestroyed())
                self->SetQuantity(self->_qnty + delta);
        };
    };
    AddButtonSounds::SetupButtonAudio(_decrease, UIAudioNames::CommonButtonClick, step(-1));
    AddButtonSounds::SetupButtonAudio(_increase, UIAudioNames::CommonButtonClick, step(+1));
    SetQuantity(DefaultQuantitySelectItem);
    SetPopupState(false);
    _userDatabaseService = services::GetService<IWalletData>();
    _globalDatabaseService = services::GetService<IGlobalDatabaseService>();
    // By now the buttons are hooked and the panel is hidden, so a missing service still leaves it
    // in a consistent closed state.
    if (!_userDatabaseService || !_globalDatabaseService)
        return;
    if (ReadItem())
        SetIconSpritesAsync(_item->ItemId.Str()).Forget();
}

bool PopupBuyMonsterSlot::ReadItem() {
    try {
        _item = _globalDatabaseService->FetchSingleItemShop(SlotItemId);
    } catch (const std::exception& e) {
        log::Error("PopupBuyMonsterSlot: the store has no entry \"{}\": {}", SlotItemId, e.what());
        _item.reset();
        return false;
    }
    // An entry without price options counts as price 0. The price must be set before SetQuantity,
    // which works out the total from it.
    _price = _item->PriceOptions ? _item->PriceOptions->Price : 0;
    SetQuantity(DefaultQuantitySelectItem);
    return true;
}

void PopupBuyMonsterSlot::ShowPopUp() {
    if (!_userDatabaseService || !_globalDatabaseService || !ReadItem())
        return;
    SetIconSpritesAsync(_item->ItemId.Str()).Forget();
    SetPopupState(true);
}

void PopupBuyMonsterSlot::SetQuantity(int value) {
    if (value <= 0)
        return;
    _qnty = value;
    if (_itemAmountSelectedText)
        _itemAmountSelectedText->SetText(std::to_string(value));
    // The price is widened before multiplying, so a large total does not overflow int. A price of
    // 250 and a quantity of 3 give "TOTAL: 750".
    if (_totalValueText)
        _totalValueText->SetText(std::string(_TotalString) +
                                 std::to_string(static_cast<long long>(_price) * value));
}

void PopupBuyMonsterSlot::SetPopupState(bool on) {
    if (!_cGroup)
        return;
    _cGroup->SetAlpha(on ? 1.0f : 0.0f);
    _cGroup->SetBlocksRaycasts(on);
    _cGroup->SetInteractable(on);
}

// The order is copied into the payload and the panel closes at once, without waiting for the
// answer, so reopening it cannot change an order already sent.
void PopupBuyMonsterSlot::HandleConfirmButtonClick() {
    if (_qnty > 0 && _item && _userDatabaseService) {
        BuyItemPayload payload;
        payload.ItemId = _item->ItemId;
        payload.Quantity = _qnty;
        Spawn(BuyAsync(std::move(payload)));
    }
    HandleCloseButtonClick();
}

// The player data service tells a refusal on the shared error path; a purchase it accepted is
// told here (the generator follows the wallet on its own).
tasks::Task<void> PopupBuyMonsterSlot::BuyAsync(BuyItemPayload payload) {
    // Keeps the component's memory valid across the await, since _itemName is read afterwards.
    std::shared_ptr<engine::Object> keep = shared_from_this();
    std::shared_ptr<IWalletData> service = _userDatabaseService;
    tasks::Task<BuyItemResponse> buying = service->BuyItemAsync(std::move(payload));
    const BuyItemResponse answer = co_await buying;
    if (!answer.Success)
        co_return;
    CornerPopoverEvent notice;
    notice.Message = "You have successfully purchased the " + _itemName;
    notice.IsMission = false;
    services::Raise(notice);
}

void PopupBuyMonsterSlot::HandleCloseButtonClick() {
    SetPopupState(false);
}

tasks::Task<void> PopupBuyMonsterSlot::SetIconSpritesAsync(std::string itemId) {
    std::shared_ptr<engine::Object> keep = shared_from_this();
    auto items = services::GetService<IItemService>();
    if (!items)
        co_return;
    std::shared_ptr<ItemData> data;
    std::shared_ptr<engine::Sprite> icon;
    try {
        tasks::Task<std::shared_ptr<ItemData>> lookup = items->GetItemDataAsync(itemId);
        data = co_await lookup;
        if (!data)
            co_return;
        tasks::Task<std::shared_ptr<engine::Sprite>> load = LoadItemIconAsync(data);
        icon = co_await load;
    } catch (const std::exception& e) {
        log::Warning("PopupBuyMonsterSlot: no presentation for \"{}\": {}", itemId, e.what());
        co_return;
    }
    // The strong pointer keeps the memory, not the component's active life. OnDestroy may already
    // have run, so an icon arriving now has to be released here.
    if (IsDestroyed()) {
        ReleaseItemIcon(icon);
        co_return;
    }
    // The panel owns one icon at a time: the old one is released when a new one replaces it. A
    // failed icon load leaves the earlier picture in place.
    if (icon && _itemIconImage) {
        ReleaseItemIcon(_icon);
        _icon = icon;
        _itemIconImage->SetSprite(icon);
        _itemIconImage->SetPreserveAspect(true);
    } else {
        ReleaseItemIcon(icon);
    }
    // Kept for the purchase notice that BuyAsync raises.
    _itemName = data->Name;
    if (_itemNameText)
        _itemNameText->SetLiteralText(data->Name);
    if (_descriptionText)
        _descriptionText->SetText(ui::rich_text::Escape(data->ItemDescription));
}

void PopupBuyMonsterSlot::OnDestroy() {
    ReleaseItemIcon(_icon);
}

}  // namespace gorvane
