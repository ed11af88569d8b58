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
    if (!_wired) {
        _wired = true;
        std::weak_ptr<BuyItemPopover> weak =
            std::static_pointer_cast<BuyItemPopover>(shared_from_this());
        auto on = [weak](void (*call)(BuyItemPopover&)) {
            return [weak, call] {
                if (auto self = weak.lock(); self && !self->IsDestroyed())
                    call(*self);
            };
        };
        if (_confirmButton)
            _confirmButton->onClick.AddListener(
                on([](BuyItemPopover& p) { p.HandleConfirmButtonClick(); }));
        if (_closeButton)
            _closeButton->onClick.AddListener(
                on([](BuyItemPopover& p) { p.HandleCloseButtonClick(); }));
        if (_decrease)
            _decrease->onClick.AddListener(
                on([](BuyItemPopover& p) { p.SetQuantity(p._qnty - 1); }));
        if (_increase)
            _increase->onClick.AddListener(
                on([](BuyItemPopover& p) { p.SetQuantity(p._qnty + 1); }));
    }
    SetQuantity(DefaultQuantitySelectItem);
    _userDatabaseService = services::GetService<IUserDatabaseService>();
}

void BuyItemPopover::SetPopupState(bool on) {
    if (_cGroup) {
        _cGroup->SetAlpha(on ? 1.0f : 0.0f);
        _cGroup->SetBlocksRaycasts(on);
        _cGroup->SetInteractable(on);
    }
    if (gameObject())
        gameObject()->SetActive(on);
}

void BuyItemPopover::SetQuantity(int value) {
    if (value <= 0)
        return;
    _qnty = value;
    if (_itemAmountSelectedText)
        _itemAmountSelectedText->SetText(std::to_string(value));
    if (_totalValueText)
        _totalValueText->SetText(std::string(_TotalString) +
                                 std::to_string(static_cast<long long>(_price) * value));
}

void BuyItemPopover::ShowPopUp(const ItemShopDbo& itemDbo) {
    SetPopupState(true);
    _item = itemDbo;
    _price = itemDbo.PriceOptions ? itemDbo.PriceOptions->Price : 0;
    SetQuantity(DefaultQuantitySelectItem);
    const std::uint64_t load = ++_load;
    SetIconSpritesAsync(std::static_pointer_cast<BuyItemPopover>(shared_from_this()),
                        itemDbo.ItemId.Str(), load)
        .Forget();
}

tasks::Task<void> BuyItemPopover::SetIconSpritesAsync(std::shared_ptr<BuyItemPopover> self,
                                                      std::string sourceId, std::uint64_t load) {
    auto itemService = services::GetService<IItemService>();
    if (!itemService)
        co_return;
    tasks::Task<std::shared_ptr<ItemData>> reading = itemService->GetItemDataAsync(sourceId);
    std::shared_ptr<ItemData> data = co_await reading;
    if (!data || self->IsDestroyed() || load != self->_load)
        co_return;
    std::shared_ptr<engine::Sprite> sprite;
    auto loader = services::GetService<IItemIconLoader>();
    if (loader && !data->NormalIconReference.empty()) {
        tasks::Task<std::shared_ptr<engine::Sprite>> loading =
            loader->LoadIconAsync(data->NormalIconReference);
        sprite = co_await loading;
    }
    // A later opening wins; an icon that arrives too late goes back at once.
    if (self->IsDestroyed() || load != self->_load) {
        if (sprite && loader)
            loader->ReleaseIcon(sprite);
        co_return;
    }
    self->_iconHold.Keep(sprite);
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
        payload.ItemId = _item->ItemId;
        payload.Quantity = _qnty;
        _userDatabaseService->BuyItemAsync(std::move(payload)).Forget();
    } else {
        log::Error("BuyItemPopover: no player data service; nothing bought");
    }
    if (gameObject())
        gameObject()->SetActive(false);
}

}  // namespace gorvane
