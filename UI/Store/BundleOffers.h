#pragma once
// The widgets that present store bundles:
//   BundleCard: the store's featured, discounted bundle: title, icon, description, discounted
//     price, sale tag and a row per content stack; its buy button raises OpenPopupEvent;
//   BundleItemCard: one content row (icon, name, amount);
//   BundleDisplay: a strip that scrolls itself left to right in a loop and lets the player drag;
//   BundlePopover: a bundle's details with a quantity picker, a total and a buy button;
//   BundleSlot: a tile holding one item's presentation data that reports a tap;
//   BundleBanner: "Only {0} available".
// Item names and icons come from the item presentation data under the key FirstCharToUpper(id);
// every icon a widget loaded is given back when the widget goes or loads the next one.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Backend/Dbos/BundleDbo.h"
#include "Backend/Dbos/ItemShopDbo.h"
#include "Backend/Services/IGlobalDatabaseService.h"
#include "Backend/Services/IWalletData.h"
#include "Gameplay/Items/IItemService.h"
#include "Platform/Engine/Assets.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Services/Action.h"
#include "Platform/Services/EventBus.h"
#include "Platform/Tasks/Task.h"
#include "Platform/Tween/Tween.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/PointerEvents.h"
#include "Platform/UI/ScrollRect.h"
#include "Platform/UI/Selectable.h"
#include "UI/Inventory/ItemCards.h"
#include "UI/Store/StoreCatalogue.h"
#include "UI/Store/StoreEvents.h"
#include "UI/Store/StoreWidgetParts.h"

namespace gorvane {

// Objects: <row: item id>/{Icon, Title, Amount}.
class BundleItemCard : public engine::Component {
public:
    // Editor data.
    std::shared_ptr<ui::Label> _title, _amount;
    std::shared_ptr<ui::Image> _icon;

    static engine::Prefab Template();
    // Amount at once; name and icon once the item data has arrived.
    tasks::Task<void> Setup(ItemStackDbo stack);
    const std::shared_ptr<engine::Sprite>& Icon() const { return _iconHold.sprite(); }

protected:
    void OnDestroy() override { _iconHold.Release(); }

private:
    static tasks::Task<void> Load(std::shared_ptr<BundleItemCard> self, ItemStackDbo stack);
    IconHold _iconHold;
};

// Objects: BundleCard/{Image, Title, Description, Price, SaleTag, BuyButton/Label,
// Scroll/Contents/<rows>}.
class BundleCard : public engine::Component {
public:
    static constexpr const char* SaleText = "{0}% OFF";

    // Editor data.
    std::shared_ptr<ui::Image> _bundleImage;
    std::shared_ptr<engine::GameObject> _bundleContainer;
    engine::Prefab _bundleItemTemplate;
    std::shared_ptr<ui::Label> _bundleTitle, _bundleDescription, _bundlePrice, _saleTag;
    std::shared_ptr<ui::Button> _buyButton;
    std::shared_ptr<ui::ScrollRect> _scrollRect;

    static std::shared_ptr<BundleCard> Create(engine::GameObject& parent, std::string name);

    // Does nothing when the bundle's id is not the entry's id. The price and sale tag need a
    // discount above 0; the buy button is wired once set up. Callers start it without waiting.
    tasks::Task<void> Setup(BundleDbo bundle, ItemShopDbo shop);
    // Raises OpenPopupEvent {the entry, bundle, 1}.
    void BuyBundle();
    void Dispose();

    const std::vector<std::shared_ptr<BundleItemCard>>& BundleItemCards() const {
        return _bundleItemCards;
    }
    const std::optional<ItemShopDbo>& Shop() const { return _shop; }

protected:
    void OnEnable() override;
    void OnDestroy() override;

private:
    static tasks::Task<void> Load(std::shared_ptr<BundleCard> self, BundleDbo bundle,
                                  ItemShopDbo shop);
    std::vector<std::shared_ptr<BundleItemCard>> _bundleItemCards;
    std::optional<ItemShopDbo> _shop;
    IconHold _iconHold;
    services::ListenerSet _buyClicks;  // on _buyButton
};

// Scrolls its scroll view's horizontal position to 1 over `_tweenDuration`, over and over; a
// drag stops it, and its end finishes the move to `_targetValue`, then starts the loop again.
class BundleDisplay : public engine::Component,
                      public ui::IBeginDragHandler,
                      public ui::IEndDragHandler {
public:
    // Editor data.
    float _tweenDuration = 2;
    float _targetValue = 1;
    std::shared_ptr<ui::ScrollRect> _scrollRect;

    void SetAnimation();
    void OnBeginDrag(ui::PointerEventData& data) override;
    void OnEndDrag(ui::PointerEventData& data) override;
    const tween::TweenPtr& CurrentTween() const { return _tween; }

protected:
    void Start() override { SetAnimation(); }
    void OnDestroy() override;

private:
    // A linear move of the horizontal position, replacing the move under way.
    tween::TweenPtr MoveTo(float position, float duration);
    tween::TweenPtr _tween;
};

class BundleSlot : public engine::Component {
public:
    services::Action<const std::shared_ptr<ItemData>&> OnSlotClick;

    // Editor data.
    std::shared_ptr<ui::Button> _button;
    std::shared_ptr<ItemData> _item;

    void Setup();
    // Raises OnSlotClick with the item; nothing without one.
    void HandleSlotClick();

protected:
    void Start() override { Setup(); }

private:
    bool _wired = false;
};

class BundleBanner : public engine::Component {
public:
    static constexpr const char* AvailableBundlesTextFormat = "Only {0} available";

    std::shared_ptr<ui::Label> _availableText;

    void Refresh(int value);
};

// Objects: BundlePopover/{Icon, Name, Description, Items, Decrease, Quantity, Increase, Total,
// BuyButton, CloseButton}.
class BundlePopover : public engine::Component {
public:
    static constexpr const char* _TotalString = "TOTAL: ";

    services::Action<> OnBundleBuy;

    // Editor data.
    std::shared_ptr<ui::Button> _closeButton, _buyButton, _decrease, _increase;
    std::shared_ptr<ui::Label> _descriptionText, _nameText, _quantityText, _totalValueText;
    std::shared_ptr<ui::Image> _itemImage;
    std::shared_ptr<ItemsCardsViewerController> _itemsView;
    std::shared_ptr<ui::ScrollRect> _scrollRect;
    std::shared_ptr<ui::CanvasGroup> _popupCanvas;

    static std::shared_ptr<BundlePopover> Create(engine::GameObject& parent, std::string name);

    // Takes its services and wires its buttons; stops quietly when one service is missing.
    void Setup();
    void ShowPopUp(const ItemShopDbo& bundle);
    void SetPopupState(bool on);
    void HandleSlotClick(const std::string& id);
    void HandleCloseButtonClick() { SetPopupState(false); }
    // Buys the bundle (its id alone) and closes at once.
    void HandleBuyButtonClick();
    int Quantity() const { return _qnty; }
    void SetQuantity(int value);
    int Price() const { return _price; }
    const std::string& BundleId() const { return _bundleId; }

protected:
    void Start() override { Setup(); }
    void OnDestroy() override { _iconHold.Release(); }

private:
    static tasks::Task<void> UpdateBundleItemData(std::shared_ptr<BundlePopover> self,
                                                  std::string id);
    static tasks::Task<void> DisplayItemDataOnPopup(std::shared_ptr<BundlePopover> self,
                                                    std::string id);
    // Shows the icon of `data`, giving back the one shown before.
    static tasks::Task<void> SetIconSpritesAsync(std::shared_ptr<BundlePopover> self,
                                                 std::shared_ptr<ItemData> data);
    // The icon of `assetReference`, held by the popover until it is replaced or the popover goes.
    static tasks::Task<std::shared_ptr<engine::Sprite>> LoadItemIconImagesAsync(
        std::shared_ptr<BundlePopover> self, std::string assetReference);

    std::string _bundleId;
    std::shared_ptr<IWalletData> _userDatabaseService;
    std::shared_ptr<IGlobalDatabaseService> _globalDatabaseService;
    std::shared_ptr<IItemService> _itemService;
    std::shared_ptr<ItemData> _bundleItemData;
    int _price = 1;
    int _qnty = 1;
    bool _wired = false;
    IconHold _iconHold;
};

}  // namespace gorvane
