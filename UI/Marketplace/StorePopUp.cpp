/*
 * Runs the checkout popup: it waits hidden, shows the entry it is asked for, and buys it. Setup
 * makes a fixed pool of rows and listens on the bus; an OpenPopupEvent fills the rows and the
 * price, remembers the entry and its amount, and shows the panel. The buy button then sends a
 * bundle or an item purchase built from what was remembered. Hiding the panel leaves the screen
 * open and listening for the next request, while CloseSelf gives up the listeners and the rows.
 */
#include "UI/Marketplace/StorePopUp.h"

#include <exception>
#include <string>

#include "Audio/ButtonAudioPlayer.h"
#include "Backend/Events/PopoverEvents.h"
#include "Backend/Payloads/BuyItemPayload.h"
#include "Backend/Services/IGlobalDatabaseService.h"
#include "Backend/Services/IWalletData.h"
#include "Gameplay/Items/IItemService.h"
#include "Platform/Log/Log.h"
#include "Platform/Services/ServiceLocator.h"
#include "UI/Core/ScreenSceneParts.h"
#include "UI/Core/WeakCall.h"
#include "UI/Store/StoreCatalogue.h"
#include "UI/Store/StoreEvents.h"
#include "UI/Widgets/ItemIcons.h"
#include "core/UI/FinishedLoadingEvent.h"

namespace gorvane {

// ---- rows -----------------------------------------------------------------------------------

engine::Prefab CheckoutItem::Template() {
    // The lambda runs for each instantiated row and stores the child widgets it has just built in
    // that row, so rows never share a label or icon.
    return engine::Prefab{"CheckoutItem", [](engine::GameObject& root) {
                              auto row = root.AddComponent<CheckoutItem>();
                              row->_icon =
                                  scene_parts::Child(root, "Icon")->GetComponent<ui::Image>();
                              row->_amount = scene_parts::AddLabel(root, "Amount");
                              row->_name = scene_parts::AddLabel(root, "Name");
                              row->_description = scene_parts::AddLabel(root, "Description");
                          }};
}

void CheckoutItem::Setup(const ItemShopDbo& item, std::int32_t amount) {
    Fill(item.ItemId.Str(), amount);
}

void CheckoutItem::Setup(const ItemStackDbo& item, std::int32_t amount) {
    Fill(item.TargetId.Str(), amount);
}

// The amount is known and shows at once; the name, description and icon follow when LoadData
// finishes.
void CheckoutItem::Fill(const std::string& id, std::int32_t amount) {
    if (_amount)
        _amount->SetText(std::to_string(amount));
    LoadData(id).Forget();
}

// Loads in two steps, the item's data and then its icon, and touches the widgets only after both.
// Name, description and icon therefore change together. An item without data leaves the row as it
// was.
tasks::Task<void> CheckoutItem::LoadData(std::string id) {
    auto itemService = services::GetService<IItemService>();
    if (!itemService)
        co_return;
    tasks::Task<std::shared_ptr<ItemData>> dataLoad = itemService->GetItemDataAsync(id);
    std::shared_ptr<ItemData> data = co_await dataLoad;
    if (!data || IsDestroyed())
        co_return;
    tasks::Task<std::shared_ptr<engine::Sprite>> iconLoad = LoadItemIconAsync(data);
    std::shared_ptr<engine::Sprite> sprite = co_await iconLoad;
    // The row may have been destroyed while the icon loaded. Its OnDestroy has then already run
    // and cannot give this sprite back, so it is released here.
    if (IsDestroyed()) {
        ReleaseItemIcon(sprite);
        co_return;
    }
    if (_name)
        _name->SetText(data->Name);
    if (_description)
        _description->SetText(data->ItemDescription);
    // When no icon could be loaded, the row keeps the one it has.
    if (sprite) {
        // The row holds one icon: the one it shows.
        ReleaseItemIcon(_sprite);
        _sprite = sprite;
        if (_icon) {
            _icon->SetSprite(sprite);
            _icon->SetPreserveAspect(true);
        }
    }
}

// Gives back the icon that the row still holds; the earlier ones were released as they were
// replaced.
void CheckoutItem::OnDestroy() {
    ReleaseItemIcon(_sprite);
}

// ---- popup ----------------------------------------------------------------------------------

void StorePopUp::Setup() {
    // Hidden before anything else, so the panel stays out of sight even when a missing service
    // ends set-up early.
    SetPopupShown(false);
    UIScreen::Setup();
    _userDatabaseService = services::GetService<IWalletData>();
    _itemService = services::GetService<IItemService>();
    _globalDatabaseService = services::GetService<IGlobalDatabaseService>();
    if (!services::EventBus::Current() || !_userDatabaseService || !_itemService ||
        !_globalDatabaseService)
        return;
    // The buttons outlive a single set-up, so their handlers are attached once; attaching them
    // again would run each handler twice per tap.
    if (!_wired) {
        _wired = true;
        for (const auto& button : {_closeButton, _background})
            if (button)
                AddButtonSounds::SetupButtonAudio(
                    button, UIAudioNames::CommonButtonClick,
                    WeakCall(*this, &StorePopUp::HandleCloseButtonClick));
        if (_buyButton) {
            // A weak pointer, because the popup owns the button and a strong one in its handler
            // would keep the popup alive through a cycle.
            std::weak_ptr<StorePopUp> weak =
                std::static_pointer_cast<StorePopUp>(shared_from_this());
            AddButtonSounds::SetupButtonAudio(_buyButton, UIAudioNames::ConfirmButtonClick, [weak] {
                if (auto self = weak.lock(); self && !self->IsDestroyed())
                    self->Spawn(self->HandleBuyButtonClick());
            });
        }
    }
    // Unlike the button handlers, the bus listeners are dropped by Dispose, so every set-up
    // registers them anew after clearing any that remain.
    _eventHandles.RemoveAll();
    _eventHandles.Listen<DisposePopupEvent>(*this, &StorePopUp::HandleDisposePopupEvent);
    _eventHandles.Listen<OpenPopupEvent>(*this, &StorePopUp::HandleOpenPopupEvent);
    InstantiateCards();
}

void StorePopUp::Open() {
    UIScreen::Open();
    FinishLoadingEvent();
}

void StorePopUp::FinishLoadingEvent() {
    if (services::EventBus::Current())
        services::Raise(FinishedLoadingEvent(true, ScreensRecorded::none, 0));
}

// Listeners and rows are dropped before the base class closes the screen. From then on an
// OpenPopupEvent has no effect here until Setup runs again.
void StorePopUp::CloseSelf() {
    Dispose();
    UIScreen::CloseSelf();
}

void StorePopUp::Dispose() {
    UIScreen::Dispose();
    _eventHandles.RemoveAll();
    items.clear();
}

void StorePopUp::InstantiateCards() {
    if (!_container || !_itemTemplate.IsValid())
        return;
    // Counting from the rows already held makes a repeated call add only what is missing: with
    // cardsAmount rows in place the loop does not run. New rows start inactive and are shown when
    // a checkout fills them.
    for (std::int32_t i = static_cast<std::int32_t>(items.size()); i < cardsAmount; ++i) {
        auto object = engine::Instantiate(_itemTemplate, _container.get());
        object->SetName("Row" + std::to_string(i));
        object->SetActive(false);
        items.push_back(object->GetComponent<CheckoutItem>());
    }
}

void StorePopUp::SetPopupShown(bool shown) {
    if (_popup)
        _popup->SetActive(shown);
}

void StorePopUp::HandleOpenPopupEvent(const OpenPopupEvent& e) {
    _isBundle = e.Bundle;
    try {
        if (e.Bundle)
            HandleBundle(e.Data);
        else
            HandleItem(e.Data, e.Amount);
    } catch (const std::exception& failure) {
        // A bundle without a store entry: the popup stays as it was.
        log::Error("StorePopUp: {} cannot be checked out: {}", e.Data.ItemId.Str(), failure.what());
        return;
    }
    // Puts the list back to the same starting position for each checkout, whatever the scrolling
    // in the previous one.
    if (_scrollRect)
        _scrollRect->SetNormalizedPosition({1, 1});
    // The purchase reads these two fields, not the widgets. They are set after the rows were
    // filled, so a request that throws does not replace the remembered entry.
    _item = e.Data;
    _amount = e.Amount;
    SetPopupShown(true);
}

void StorePopUp::HandleDisposePopupEvent(const DisposePopupEvent&) {
    CloseSelf();
}

// Only hides the panel; the rows and listeners stay ready for the next tap in the store.
void StorePopUp::HandleCloseButtonClick() {
    SetPopupShown(false);
}

void StorePopUp::HandleBundle(const ItemShopDbo& entry) {
    const auto bundles = _globalDatabaseService->FetchBundles();
    // Fetched before any row is touched, so if the lookup throws, the rows still show the previous
    // checkout.
    const ItemShopDbo cached = _globalDatabaseService->FetchSingleItemShop(entry.ItemId.Str());
    auto found = bundles->find(entry.ItemId.Str());
    if (found == bundles->end())
        return;
    const auto& stacks = found->second.Items;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto& row = items[i];
        if (!row)
            continue;
        // Rows are matched to the bundle's stacks by index and the surplus is hidden. With 3
        // stacks and 10 rows, rows 0 to 2 are filled and shown and rows 3 to 9 are hidden. Stacks
        // beyond the number of rows are not listed.
        const bool used = i < stacks.size();
        if (used)
            row->Setup(stacks[i], static_cast<std::int32_t>(stacks[i].Quantity));
        row->gameObject()->SetActive(used);
    }
    if (_price)
        _price->SetText(std::to_string(StorePrice(cached.PriceOptions.get())));
}

// A single item needs one row: row 0 is filled and shown, and the others are hidden in case a
// bundle used them before.
void StorePopUp::HandleItem(const ItemShopDbo& entry, std::int32_t amount) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto& row = items[i];
        if (!row)
            continue;
        if (i == 0)
            row->Setup(entry, amount);
        row->gameObject()->SetActive(i == 0);
    }
    // An entry without price options shows 0.
    if (_price)
        _price->SetText(std::to_string(entry.PriceOptions ? entry.PriceOptions->Price : 0));
}

// Sends one purchase at a time and waits for the answer. The panel is hidden whether the purchase
// succeeded or not; the corner notice appears only on success.
tasks::Task<void> StorePopUp::HandleBuyButtonClick() {
    // The flag stops a second tap from buying twice while the first request is still pending; the
    // disabled button shows the same state to the player.
    if (_buying || !_userDatabaseService)
        co_return;
    _buying = true;
    if (_buyButton)
        _buyButton->SetInteractable(false);
    bool success = false;
    if (_isBundle) {
        BuyBundlePayload payload{.Id = _item.ItemId};
        tasks::Task<BuyBundleResponse> buy = _userDatabaseService->BuyBundleAsync(payload);
        const BuyBundleResponse answer = co_await buy;
        success = answer.Success;
    } else {
        // Only items carry a quantity; the bundle payload above is just an id.
        BuyItemPayload payload{.ItemId = _item.ItemId, .Quantity = _amount};
        tasks::Task<BuyItemResponse> buy = _userDatabaseService->BuyItemAsync(payload);
        const BuyItemResponse answer = co_await buy;
        success = answer.Success;
    }
    _buying = false;
    if (_buyButton)
        _buyButton->SetInteractable(true);
    SetPopupShown(false);
    if (success)
        CornerNotification().Forget();
}

// Looks up the name of the remembered entry and raises the notice on the bus. It is not awaited by
// the purchase, so the panel is already hidden while the name loads.
tasks::Task<void> StorePopUp::CornerNotification() {
    if (!_itemService)
        co_return;
    tasks::Task<std::shared_ptr<ItemData>> load =
        _itemService->GetItemDataAsync(_item.ItemId.Str());
    std::shared_ptr<ItemData> data = co_await load;
    // Tested after the wait, since the bus may have gone away while the item's data was loading.
    if (!services::EventBus::Current())
        co_return;
    CornerPopoverEvent notice;
    // If the item's data cannot be found, the notice is still sent, with an empty name.
    notice.Message = "You have successfully purchased the " + (data ? data->Name : std::string());
    notice.IsMission = false;
    services::Raise(notice);
}

}  // namespace gorvane
