/*
 * Holds one store entry with its unit price and a quantity, and turns a confirm tap into a
 * purchase of them. Setup finds the canvas group used for showing and hiding and the service used
 * for buying, so it belongs before the first ShowPopUp. ShowPopUp sets entry, price and quantity
 * at once, while icon, name and description follow from an asynchronous load. The counter _load
 * marks the newest opening, which lets a slower, older load notice that it has been overtaken.
 */
#include "UI/Store/BuyItemPopover.h"

#include <exception>
#include <utility>

#include "Gameplay/Items/IItemService.h"
#include "Platform/Log/Log.h"
#include "Platform/Services/ServiceLocator.h"
#include "UI/Core/ScreenSceneParts.h"

namespace gorvane {

std::shared_ptr<BuyItemPopover> BuyItemPopover::Create(engine::GameObject& parent,
                                                       std::string name) {
    auto object = engine::GameObject::Create(std::move(name), &parent);
    object->AddComponent<ui::CanvasGroup>();
    auto popover = object->AddComponent<BuyItemPopover>();
    popover->_itemIconImage = scene_parts::Child(*object, "Icon")->GetComponent<ui::Image>();
    popover->_itemNameText = scene_parts::AddLabel(*object, "Name");
    popover->_descriptionText = scene_parts::AddLabel(*object, "Description");
    popover->_decrease = scene_parts::AddButton(*object, "Decrease", "-");
    popover->_itemAmountSelectedText = scene_parts::AddLabel(*object, "Amount", "1");
    popover->_increase = scene_parts::AddButton(*object, "Increase", "+");
    popover->_totalValueText = scene_parts::AddLabel(*object, "Total");
    popover->_confirmButton = scene_parts::AddButton(*object, "ConfirmButton", "Buy");
    popover->_closeButton = scene_parts::AddButton(*object, "CloseButton", "Close");
    object->SetActive(false);
    return popover;
}

void BuyItemPopover::Setup() {
    _cGroup = GetComponent<ui::CanvasGroup>();
    // The flag keeps a repeated Setup from wiring the buttons again, which could make one tap on
    // plus count twice.
    if (!_wired) {
        _wired = true;
        using store_parts::OnClick;
        OnClick<BuyItemPopover>(_confirmButton, *this,
                                [](BuyItemPopover& p) { p.HandleConfirmButtonClick(); });
        OnClick<BuyItemPopover>(_closeButton, *this,
                                [](BuyItemPopover& p) { p.HandleCloseButtonClick(); });
        // At quantity 1 this asks for 0, which SetQuantity ignores, so 1 is the lowest quantity
        // the buttons reach.
        OnClick<BuyItemPopover>(_decrease, *this,
                                [](BuyItemPopover& p) { p.SetQuantity(p._qnty - 1); });
        OnClick<BuyItemPopover>(_increase, *this,
                                [](BuyItemPopover& p) { p.SetQuantity(p._qnty + 1); });
    }
    SetQuantity(DefaultQuantitySelectItem);
    _userDatabaseService = services::GetService<IWalletData>();
}

void BuyItemPopover::SetPopupState(bool on) {
    store_parts::SetPopupShown(gameObject(), _cGroup.get(), on);
}

void BuyItemPopover::SetQuantity(int value) {
    // Quantity and total change in one step: at a price of 250, a value of 3 shows 750 as the
    // total.
    store_parts::SetPurchaseQuantity(value, _price, _qnty, _itemAmountSelectedText.get(),
                                     _totalValueText.get());
}

void BuyItemPopover::ShowPopUp(const ItemShopDbo& itemDbo) {
    SetPopupState(true);
    _item = itemDbo;
    // The price has to be in place before SetQuantity, which computes the total from it. An entry
    // without price options counts as costing 0.
    _price = itemDbo.PriceOptions ? itemDbo.PriceOptions->Price : 0;
    SetQuantity(DefaultQuantitySelectItem);
    // Only an opening raises the counter. Closing does not, so a load still under way then goes on
    // to fill the hidden panel.
    const std::uint64_t load = ++_load;
    SetIconSpritesAsync(std::static_pointer_cast<BuyItemPopover>(shared_from_this()),
                        itemDbo.ItemId.Str(), load)
        .Forget();
}

// The shared pointer keeps the component's memory valid across the waits, but its object may be
// destroyed meanwhile, hence the IsDestroyed checks after each one.
tasks::Task<void> BuyItemPopover::SetIconSpritesAsync(std::shared_ptr<BuyItemPopover> self,
                                                      std::string sourceId, std::uint64_t load) {
    auto itemService = services::GetService<IItemService>();
    if (!itemService)
        co_return;
    tasks::Task<std::shared_ptr<ItemData>> reading = itemService->GetItemDataAsync(sourceId);
    std::shared_ptr<ItemData> data = co_await reading;
    // If entry A opened as load 1 and B as load 2, A's data arrives with 1 against 2 and is
    // dropped.
    if (!data || self->IsDestroyed() || load != self->_load)
        co_return;
    // A later opening wins; an icon that arrives too late goes back at once.
    tasks::Task<std::shared_ptr<engine::Sprite>> loading =
        store_parts::LoadIconInto(self, self->_iconHold, data->NormalIconReference,
                                  [self, load] { return load == self->_load; });
    std::shared_ptr<engine::Sprite> sprite = co_await loading;
    // Checked again because another opening may have come during the icon load. Name and
    // description also wait for this point, so they never mix with another entry's icon.
    if (self->IsDestroyed() || load != self->_load)
        co_return;
    if (self->_itemIconImage) {
        self->_itemIconImage->SetSprite(sprite);
        self->_itemIconImage->SetPreserveAspect(true);
    }
    if (self->_itemNameText)
        self->_itemNameText->SetText(data->Name);
    if (self->_descriptionText)
        self->_descriptionText->SetText(data->ItemDescription);
}

void BuyItemPopover::HandleConfirmButtonClick() {
    if (_qnty <= 0)
        return;
    if (!_item) {
        log::Error("BuyItemPopover: nothing to buy: no entry was shown");
        return;
    }
    if (_userDatabaseService) {
        BuyItemPayload payload;
        // The id comes from the stored entry, not from the labels, so confirming works while the
        // icon and texts are still loading.
        payload.ItemId = _item->ItemId;
        payload.Quantity = _qnty;
        // Nothing waits for the result: the panel closes before the outcome of the purchase is
        // known.
        _userDatabaseService->BuyItemAsync(std::move(payload)).Forget();
    } else {
        log::Error("BuyItemPopover: no player data service; nothing bought");
    }
    if (gameObject())
        gameObject()->SetActive(false);
}

}  // namespace gorvane
