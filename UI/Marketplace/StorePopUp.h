#pragma once
// The store's checkout popup: a screen of its own that the store screen opens over itself and
// drives through the bus. OpenPopupEvent fills its rows and price and shows it; its buy button
// buys the entry on the game server (a bundle with "buyBundleRpc", anything else with
// "buyItemRpc") and stays off from the tap until the answer arrives, so a double tap buys once;
// DisposePopupEvent closes it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Backend/Dbos/ItemShopDbo.h"
#include "Backend/Dbos/ItemStackDbo.h"
#include "Platform/Engine/Assets.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Services/EventBus.h"
#include "Platform/Tasks/Task.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/ScrollRect.h"
#include "Platform/UI/Selectable.h"
#include "UI/Core/UIScreen.h"

namespace gorvane {

class IGlobalDatabaseService;
class IItemService;
class IWalletData;
struct DisposePopupEvent;
struct OpenPopupEvent;

// One row of the checkout: an item's icon, quantity, name and description.
class CheckoutItem : public engine::Component {
public:
    // Editor data.
    std::shared_ptr<ui::Image> _icon;
    std::shared_ptr<ui::Label> _amount, _name, _description;

    // The quantity shows at once; name, description and icon once the item's data has loaded.
    void Setup(const ItemShopDbo& item, std::int32_t amount);
    void Setup(const ItemStackDbo& item, std::int32_t amount);
    tasks::Task<void> LoadData(std::string id);

    // The row template: icon, "Amount", "Name" and "Description".
    static engine::Prefab Template();

protected:
    void OnDestroy() override;

private:
    void Fill(const std::string& id, std::int32_t amount);
    std::shared_ptr<engine::Sprite> _sprite;
};

class StorePopUp : public UIScreen {
public:
    // Editor data.
    std::shared_ptr<ui::Button> _closeButton, _background, _buyButton;
    std::shared_ptr<engine::GameObject> _container, _popup;
    std::shared_ptr<ui::ScrollRect> _scrollRect;
    engine::Prefab _itemTemplate;
    std::shared_ptr<ui::Label> _price;
    // Pooled rows.
    std::int32_t cardsAmount = 10;
    std::vector<std::shared_ptr<CheckoutItem>> items;

    void Setup() override;
    void Open() override;
    void CloseSelf() override;
    void Dispose() override;

    void HandleOpenPopupEvent(const OpenPopupEvent& e);
    void HandleDisposePopupEvent(const DisposePopupEvent& e);
    // Buys the entry shown; a tap while a purchase is pending does nothing.
    tasks::Task<void> HandleBuyButtonClick();
    void HandleCloseButtonClick();
    void HandleBundle(const ItemShopDbo& entry);
    void HandleItem(const ItemShopDbo& entry, std::int32_t amount);
    void InstantiateCards();
    tasks::Task<void> CornerNotification();

    bool Shown() const { return _popup && _popup->activeSelf(); }
    bool Buying() const { return _buying; }
    const ItemShopDbo& Item() const { return _item; }

private:
    void FinishLoadingEvent();
    void SetPopupShown(bool shown);

    std::shared_ptr<IWalletData> _userDatabaseService;
    std::shared_ptr<IGlobalDatabaseService> _globalDatabaseService;
    std::shared_ptr<IItemService> _itemService;
    services::ListenerSet _eventHandles;
    ItemShopDbo _item{};
    bool _isBundle = false;
    std::int32_t _amount = 1;
    bool _buying = false;
    bool _wired = false;
};

}  // namespace gorvane
