/*
 * Drives the store's bundle offers: a card with its rows of contents, a strip that scrolls by
 * itself, a clickable tile, a banner and a popover for buying. The loading methods are static
 * coroutines that hold a shared pointer to their component, so it stays in memory across each
 * co_await even if the scene drops it meanwhile. Listeners and tween callbacks hold weak pointers
 * instead, so they do not keep a component alive. The card's buy button only raises a request for
 * a popup; the purchase call itself is made in BundlePopover, which must be set up before it can
 * be shown.
 */
#include "UI/Store/BundleOffers.h"

#include <exception>
#include <utility>

#include "Audio/ButtonAudioPlayer.h"
#include "Platform/Log/Log.h"
#include "Platform/Services/ServiceLocator.h"
#include "Platform/Tween/Tweens.h"
#include "UI/Core/ScreenSceneParts.h"

namespace gorvane {

using store_parts::SetText;

namespace {

// The presentation data under the key FirstCharToUpper(id); none without an item service.
tasks::Task<std::shared_ptr<ItemData>> ReadItemData(std::string id) {
    auto itemService = services::GetService<IItemService>();
    if (!itemService)
        co_return nullptr;
    // The lookup is by exact id, so the first letter has to match the stored key: "sword" is
    // looked up as "Sword". BundlePopover passes its id unchanged to a different lookup.
    const std::string key = FirstCharToUpper(id);
    tasks::Task<std::shared_ptr<ItemData>> read = itemService->GetItemDataByExactlyIdAsync(key);
    co_return co_await read;
}

// Passing false for preserveAspect leaves the image's current setting alone rather than switching
// it off. A null sprite is handed on to the image like any other.
void ShowSprite(const std::shared_ptr<ui::Image>& image,
                const std::shared_ptr<engine::Sprite>& sprite, bool preserveAspect) {
    if (!image)
        return;
    image->SetSprite(sprite);
    if (preserveAspect)
        image->SetPreserveAspect(true);
}

// Gives a component a shared pointer to itself with its own type. The component must already be
// owned by a shared pointer, so this cannot be used from a constructor.
template <class T>
std::shared_ptr<T> Self(T& component) {
    return std::static_pointer_cast<T>(component.shared_from_this());
}

}  // namespace

// ---- content row --------------------------------------------------------------------------

engine::Prefab BundleItemCard::Template() {
    // The row is built in code: the lambda adds the component to the given root and fills its
    // fields with the children it creates, so a row has its icon and labels before Setup is called
    // on it.
    return engine::Prefab{"BundleItemCard", [](engine::GameObject& root) {
                              auto row = root.AddComponent<BundleItemCard>();
                              row->_icon =
                                  scene_parts::Child(root, "Icon")->GetComponent<ui::Image>();
                              row->_title = scene_parts::AddLabel(root, "Title");
                              row->_amount = scene_parts::AddLabel(root, "Amount");
                          }};
}

// Names the object after its item, which helps to tell rows apart in the scene; a stack without an
// id keeps the present name. The loading itself happens in Load, with the stack moved into the
// coroutine so that no caller's reference is used later.
tasks::Task<void> BundleItemCard::Setup(ItemStackDbo stack) {
    if (gameObject() && !stack.TargetId.empty())
        gameObject()->SetName(stack.TargetId.Str());
    return Load(Self(*this), std::move(stack));
}

// Icon, amount and title are set together after the sprite has been awaited, so the texts do not
// appear ahead of the picture. Without item data the row is logged and left unfilled.
tasks::Task<void> BundleItemCard::Load(std::shared_ptr<BundleItemCard> self, ItemStackDbo stack) {
    tasks::Task<std::shared_ptr<ItemData>> reading = ReadItemData(stack.TargetId.Str());
    std::shared_ptr<ItemData> data = co_await reading;
    if (!data) {
        log::Error("BundleItemCard: no item data for {}", stack.TargetId.Str());
        co_return;
    }
    tasks::Task<std::shared_ptr<engine::Sprite>> loading =
        store_parts::LoadIconInto(self, self->_iconHold, data->NormalIconReference);
    std::shared_ptr<engine::Sprite> sprite = co_await loading;
    ShowSprite(self->_icon, sprite, false);
    SetText(self->_amount, std::to_string(stack.Quantity));
    SetText(self->_title, data->Name);
}

// ---- featured card ------------------------------------------------------------------------

std::shared_ptr<BundleCard> BundleCard::Create(engine::GameObject& parent, std::string name) {
    using engine::GameObject;
    // Builds the whole card in code. The contents object is a child of the scroll area and becomes
    // its scrolled content, limited to vertical movement; Load later places the rows in it.
    auto object = GameObject::Create(std::move(name), &parent);
    auto card = object->AddComponent<BundleCard>();
    card->_bundleImage = scene_parts::Child(*object, "Image")->GetComponent<ui::Image>();
    card->_bundleTitle = scene_parts::AddLabel(*object, "Title");
    card->_bundleDescription = scene_parts::AddLabel(*object, "Description");
    card->_bundlePrice = scene_parts::AddLabel(*object, "Price");
    card->_saleTag = scene_parts::AddLabel(*object, "SaleTag");
    card->_buyButton = scene_parts::AddButton(*object, "BuyButton", "Buy");
    auto scroll = GameObject::Create("Scroll", object.get());
    card->_scrollRect = scroll->AddComponent<ui::ScrollRect>();
    card->_scrollRect->SetHorizontal(false);
    card->_bundleContainer = GameObject::Create("Contents", scroll.get());
    card->_scrollRect->SetContent(card->_bundleContainer);
    card->_bundleItemTemplate = BundleItemCard::Template();
    return card;
}

tasks::Task<void> BundleCard::Setup(BundleDbo bundle, ItemShopDbo shop) {
    return Load(Self(*this), std::move(bundle), std::move(shop));
}

// Fills the card step by step, so an early exit leaves what was already shown: the title appears
// before the icon is loaded, the description after it, and the price, buy button and rows only for
// a discounted entry.
tasks::Task<void> BundleCard::Load(std::shared_ptr<BundleCard> self, BundleDbo bundle,
                                   ItemShopDbo shop) {
    // The bundle and its shop entry must describe the same item; a mismatched pair leaves the card
    // untouched.
    if (bundle.Id.Str() != shop.ItemId.Str())
        co_return;
    // Kept for BuyBundle, which runs long after this coroutine's own copy is gone.
    self->_shop = shop;
    tasks::Task<std::shared_ptr<ItemData>> reading = ReadItemData(shop.ItemId.Str());
    std::shared_ptr<ItemData> data = co_await reading;
    // The shared pointer keeps the memory valid, but the component may have been destroyed in the
    // scene during the wait, so this is checked again after each co_await here.
    if (self->IsDestroyed())
        co_return;
    if (!data) {
        log::Error("BundleCard: no item data for {}", shop.ItemId.Str());
        co_return;
    }
    SetText(self->_bundleTitle, data->Name);
    tasks::Task<std::shared_ptr<engine::Sprite>> loading =
        store_parts::LoadIconInto(self, self->_iconHold, data->NormalIconReference);
    std::shared_ptr<engine::Sprite> sprite = co_await loading;
    if (self->IsDestroyed())
        co_return;
    ShowSprite(self->_bundleImage, sprite, false);
    SetText(self->_bundleDescription, data->ItemDescription);
    // The card is meant for discounted offers. An entry without a discount is logged and gets no
    // price, no click listener and no rows.
    if (!HasStoreDiscount(shop.PriceOptions.get())) {
        log::Error("BundleCard: the entry {} has no discount", shop.ItemId.Str());
        co_return;
    }
    SetText(self->_bundlePrice, std::to_string(StorePrice(shop.PriceOptions.get())));
    if (self->_buyButton) {
        // A strong pointer in the listener would form a cycle, since the card holds the button and
        // the button would then hold the card.
        std::weak_ptr<BundleCard> weak = self;
        self->_buyClicks += AddButtonSounds::ListenButtonAudio(
            self->_buyButton, UIAudioNames::CommonButtonClick, [weak] {
                if (auto card = weak.lock(); card && !card->IsDestroyed())
                    card->BuyBundle();
            });
    }
    SetText(self->_saleTag, StoreSaleTag(shop.PriceOptions.get()));
    if (!self->_bundleContainer || !self->_bundleItemTemplate.IsValid())
        co_return;
    // Rows follow the order of the bundle's items. Each row loads its own data as a task spawned
    // on that row and is not awaited, so a slow icon does not delay the rows after it.
    for (const ItemStackDbo& stack : bundle.Items) {
        auto object = engine::Instantiate(self->_bundleItemTemplate, self->_bundleContainer.get());
        auto row = object ? object->GetComponent<BundleItemCard>() : nullptr;
        if (!row)
            continue;
        self->_bundleItemCards.push_back(row);
        row->Spawn(row->Setup(stack));
    }
}

// Asks for the purchase popup by event, with the stored shop entry; nothing is bought here. Before
// Load has stored an entry a click has no effect.
void BundleCard::BuyBundle() {
    if (!services::EventBus::Current() || !_shop)
        return;
    services::Raise(OpenPopupEvent{*_shop, true, 1});
}

void BundleCard::Dispose() {
    _buyClicks.RemoveAll();
}

// Goes back to the starting scroll position whenever the card is enabled, so it does not reappear
// where the player last left it.
void BundleCard::OnEnable() {
    if (_scrollRect)
        _scrollRect->SetVerticalNormalizedPosition(1);
}

void BundleCard::OnDestroy() {
    _iconHold.Release();
}

// ---- self-scrolling strip -----------------------------------------------------------------

tween::TweenPtr BundleDisplay::MoveTo(float position, float duration) {
    // The tween's callbacks hold the scroll area weakly: once it is gone the getter answers 0 and
    // the setter does nothing, so a tween that is still running does no harm.
    std::weak_ptr<ui::ScrollRect> scroll = _scrollRect;
    // At most one tween may drive the strip. Without this, the old one and the new one would both
    // write the position.
    if (_tween)
        _tween->Kill();
    _tween = tween::To(
                 [scroll] {
                     auto s = scroll.lock();
                     return s ? s->horizontalNormalizedPosition() : 0.0f;
                 },
                 [scroll](float x) {
                     if (auto s = scroll.lock())
                         s->SetHorizontalNormalizedPosition(x);
                 },
                 position, duration)
                 ->SetEase(tween::Ease::Linear)
                 ->SetTarget(_scrollRect);
    return _tween;
}

// Sweeps to the far end and restarts without limit. The sweep begins where the strip stands, so
// the strip has to be at 0 for a loop to cover its full length.
void BundleDisplay::SetAnimation() {
    if (_scrollRect)
        MoveTo(1.0f, _tweenDuration)->SetLoops(-1, tween::LoopType::Restart);
}

void BundleDisplay::OnBeginDrag(ui::PointerEventData&) {
    // Stops the automatic movement without jumping to its end, so the strip stays where the player
    // grabbed it.
    if (_tween)
        _tween->Kill(false);
    _tween.reset();
}

void BundleDisplay::OnEndDrag(ui::PointerEventData&) {
    if (!_scrollRect)
        return;
    std::weak_ptr<ui::ScrollRect> scroll = _scrollRect;
    std::weak_ptr<BundleDisplay> weak = Self(*this);
    // The duration shrinks with the distance from the start: with _tweenDuration 10 and the strip
    // at 0.25 the way back takes 2.5. If _targetValue is 0, that is the same speed as a full
    // sweep.
    MoveTo(_targetValue, _tweenDuration * _scrollRect->horizontalNormalizedPosition())
        ->OnComplete([weak, scroll] {
            auto self = weak.lock();
            if (!self || self->IsDestroyed())
                return;
            // The strip is put exactly at its start before the endless sweep begins again;
            // otherwise the new loop would restart from wherever this tween ended.
            if (auto s = scroll.lock())
                s->SetNormalizedPosition({0, 0});
            self->SetAnimation();
        });
}

void BundleDisplay::OnDestroy() {
    if (_tween)
        _tween->Kill();
    _tween.reset();
}

// ---- tile and banner ----------------------------------------------------------------------

void BundleSlot::Setup() {
    // The flag makes repeated calls harmless, so one click does not fire twice. It is not set
    // while the button is missing, so Setup can be called again once there is one.
    if (_wired || !_button)
        return;
    _wired = true;
    std::weak_ptr<BundleSlot> weak = Self(*this);
    Hold(_button->onClick.AddListener([weak] {
        if (auto self = weak.lock(); self && !self->IsDestroyed())
            self->HandleSlotClick();
    }));
}

// Hands the tile's item to the subscribers; a tile without an item ignores the click.
void BundleSlot::HandleSlotClick() {
    if (_item)
        OnSlotClick.Invoke(_item);
}

// The number is shown as given: 3 reads "Only 3 available", and 0 is not treated specially.
void BundleBanner::Refresh(int value) {
    SetText(_availableText, "Only " + std::to_string(value) + " available");
}

// ---- popover ------------------------------------------------------------------------------

std::shared_ptr<BundlePopover> BundlePopover::Create(engine::GameObject& parent, std::string name) {
    using engine::GameObject;
    auto object = GameObject::Create(std::move(name), &parent);
    auto popover = object->AddComponent<BundlePopover>();
    popover->_popupCanvas = object->AddComponent<ui::CanvasGroup>();
    popover->_itemImage = scene_parts::Child(*object, "Icon")->GetComponent<ui::Image>();
    popover->_nameText = scene_parts::AddLabel(*object, "Name");
    popover->_descriptionText = scene_parts::AddLabel(*object, "Description");
    auto items = GameObject::Create("Items", object.get());
    popover->_scrollRect = items->AddComponent<ui::ScrollRect>();
    // The viewer and the scroll area sit on the same object, which is also the parent the viewer
    // is given for its cards.
    popover->_itemsView = items->AddComponent<ItemsCardsViewerController>();
    popover->_itemsView->_itemCardsViewerTransform = items;
    popover->_decrease = scene_parts::AddButton(*object, "Decrease", "-");
    popover->_quantityText = scene_parts::AddLabel(*object, "Quantity", "1");
    popover->_increase = scene_parts::AddButton(*object, "Increase", "+");
    popover->_totalValueText = scene_parts::AddLabel(*object, "Total");
    popover->_buyButton = scene_parts::AddButton(*object, "BuyButton", "Buy");
    popover->_closeButton = scene_parts::AddButton(*object, "CloseButton", "Close");
    // Starts hidden; ShowPopUp turns it on once a bundle has been found.
    object->SetActive(false);
    return popover;
}

void BundlePopover::Setup() {
    if (_wired)
        return;
    _userDatabaseService = services::GetService<IWalletData>();
    _globalDatabaseService = services::GetService<IGlobalDatabaseService>();
    _itemService = services::GetService<IItemService>();
    // All three services are needed. _wired is still false here, so a later Setup can try again,
    // and until one succeeds ShowPopUp does nothing.
    if (!_userDatabaseService || !_globalDatabaseService || !_itemService)
        return;
    _wired = true;
    if (!_popupCanvas)
        _popupCanvas = GetComponent<ui::CanvasGroup>();
    using store_parts::OnClick;
    OnClick<BundlePopover>(_closeButton, *this,
                           [](BundlePopover& p) { p.HandleCloseButtonClick(); });
    OnClick<BundlePopover>(_buyButton, *this, [](BundlePopover& p) { p.HandleBuyButtonClick(); });
    OnClick<BundlePopover>(_decrease, *this, [](BundlePopover& p) { p.SetQuantity(p._qnty - 1); });
    OnClick<BundlePopover>(_increase, *this, [](BundlePopover& p) { p.SetQuantity(p._qnty + 1); });
    SetQuantity(1);
}

// Used by both step buttons and by ShowPopUp. The total depends on _price, so a new price must be
// stored before this is called.
void BundlePopover::SetQuantity(int value) {
    store_parts::SetPurchaseQuantity(value, _price, _qnty, _quantityText.get(),
                                     _totalValueText.get());
}

// Takes only the id from the argument; the price and contents are fetched again from the global
// database. The popover is shown last, so an unknown bundle or a missing store entry does not open
// it.
void BundlePopover::ShowPopUp(const ItemShopDbo& bundle) {
    if (!_wired)
        return;
    const std::string id = bundle.ItemId.Str();
    // Name, description and icon load on their own and may arrive after the popover is already
    // visible.
    Spawn(UpdateBundleItemData(Self(*this), id));
    auto items = _globalDatabaseService->FetchItems();
    auto bundles = _globalDatabaseService->FetchBundles();
    // The record is a plain pointer obtained from bundles, so that local must stay alive for as
    // long as the record is read.
    const BundleDbo* record = bundles ? bundles->TryGet(id) : nullptr;
    if (!record)
        return;
    ItemShopDbo entry;
    try {
        entry = _globalDatabaseService->FetchSingleItemShop(id);
    } catch (const std::exception& e) {
        log::Error("BundlePopover: no store entry for {}: {}", id, e.what());
        return;
    }
    // The price comes first because resetting the quantity to 1 also refreshes the total.
    _price = StorePrice(entry.PriceOptions.get());
    SetQuantity(1);
    if (_itemsView && items) {
        std::vector<ItemStackDbo> stacks(record->Items.begin(), record->Items.end());
        _itemsView->SetItems(stacks, *items);
    }
    SetPopupState(true);
    if (_scrollRect)
        _scrollRect->SetVerticalNormalizedPosition(1);
}

tasks::Task<void> BundlePopover::UpdateBundleItemData(std::shared_ptr<BundlePopover> self,
                                                      std::string id) {
    // Stored before the first wait, so the buy button does not depend on the item data having
    // arrived.
    self->_bundleId = id;
    if (!self->_itemService)
        co_return;
    tasks::Task<std::shared_ptr<ItemData>> reading = self->_itemService->GetItemDataAsync(id);
    std::shared_ptr<ItemData> data = co_await reading;
    if (!data)
        co_return;
    self->_bundleItemData = data;
    SetText(self->_nameText, data->Name);
    SetText(self->_descriptionText, data->ItemDescription);
    tasks::Task<void> showing = SetIconSpritesAsync(self, data);
    co_await showing;
}

tasks::Task<std::shared_ptr<engine::Sprite>> BundlePopover::LoadItemIconImagesAsync(
    std::shared_ptr<BundlePopover> self, std::string assetReference) {
    return store_parts::LoadIconInto(self, self->_iconHold, std::move(assetReference));
}

tasks::Task<void> BundlePopover::SetIconSpritesAsync(std::shared_ptr<BundlePopover> self,
                                                     std::shared_ptr<ItemData> data) {
    // The same icon hold serves the bundle's own picture and that of a clicked item, as both come
    // through here.
    tasks::Task<std::shared_ptr<engine::Sprite>> loading =
        LoadItemIconImagesAsync(self, data->NormalIconReference);
    std::shared_ptr<engine::Sprite> sprite = co_await loading;
    if (!self->IsDestroyed())
        ShowSprite(self->_itemImage, sprite, true);
}

void BundlePopover::SetPopupState(bool on) {
    store_parts::SetPopupShown(gameObject(), _popupCanvas.get(), on);
}

void BundlePopover::HandleSlotClick(const std::string& id) {
    Spawn(DisplayItemDataOnPopup(Self(*this), id));
}

// Changes only the picture. The name, the description and _bundleId stay those of the bundle, so
// Buy still buys the bundle after an item has been looked at.
tasks::Task<void> BundlePopover::DisplayItemDataOnPopup(std::shared_ptr<BundlePopover> self,
                                                        std::string id) {
    if (!self->_itemService)
        co_return;
    tasks::Task<std::shared_ptr<ItemData>> reading = self->_itemService->GetItemDataAsync(id);
    std::shared_ptr<ItemData> data = co_await reading;
    if (!data)
        co_return;
    tasks::Task<void> showing = SetIconSpritesAsync(self, data);
    co_await showing;
}

void BundlePopover::HandleBuyButtonClick() {
    // Without a bundle id no request is sent. The request is not awaited, so OnBundleBuy below
    // reports the click, not a completed purchase, and the popover closes without knowing the
    // result.
    if (_userDatabaseService && !_bundleId.empty()) {
        BuyBundlePayload payload;
        payload.Id = _bundleId;
        _userDatabaseService->BuyBundleAsync(std::move(payload)).Forget();
    }
    OnBundleBuy.Invoke();
    if (gameObject())
        gameObject()->SetActive(false);
}

}  // namespace gorvane
