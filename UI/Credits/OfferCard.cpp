/*
 * Fills the labels, icon and sale flag of one offer card and stores the offer it stands for. A
 * ticket offer is written in one go from the passed data, while both credit-pack overloads go
 * through ShowPack, which writes the texts first and then waits for the icon. The card holds on to
 * the icon it loaded and gives it back on replacement or destruction.
 */
#include "UI/Credits/OfferCard.h"

#include "Gameplay/Items/ItemData.h"
#include "Platform/Text/Format.h"
#include "UI/Widgets/ItemIcons.h"

namespace gorvane {

void OfferCard::Setup(const OfferDbo& offer, std::shared_ptr<engine::Sprite> picture) {
    if (_title)
        _title->SetText(offer.Type.Str());
    if (_amount)
        _amount->SetText(std::to_string(offer.Amount));
    if (_price)
        _price->SetText(std::to_string(offer.Cost));
    if (_discount)
        _discount->SetText(offer.Discount.Str());
    if (_icon)
        _icon->SetSprite(std::move(picture));
    if (_discountFlag)
        _discountFlag->SetActive(offer.OnSale);
    OfferObj = offer;
}

tasks::Task<void> OfferCard::Setup(const purchasing::Product& product,
                                   std::shared_ptr<ItemData> itemData) {
    tasks::Task<void> shown =
        ShowPack(product.definition.id, product.metadata.localizedPriceString, std::move(itemData));
    co_await shown;
}

tasks::Task<void> OfferCard::Setup(std::string productId, float currentPrice,
                                   std::shared_ptr<ItemData> itemData) {
    tasks::Task<void> shown = ShowPack(
        std::move(productId), "$" + text::Format("{0}", currentPrice), std::move(itemData));
    co_await shown;
}

tasks::Task<void> OfferCard::ShowPack(std::string productId, std::string price,
                                      std::shared_ptr<ItemData> itemData) {
    if (_title)
        _title->SetText(itemData ? itemData->Name : std::string());
    if (_price)
        _price->SetText(price);
    // Hidden first, so a card set up again for a pack without a discount does not keep the old
    // flag.
    if (_discountFlag)
        _discountFlag->SetActive(false);
    if (itemData && itemData->HasDiscount != HasDiscount::None) {
        // The enum's number is the percentage: a value of 20 reads "20% Extra".
        if (_discount)
            _discount->SetText(text::Format(ExtraFormat, static_cast<int>(itemData->HasDiscount)));
        if (_discountFlag)
            _discountFlag->SetActive(true);
    }
    OfferObj = OfferDbo{};
    OfferObj.Type = json::Text(productId);
    if (!itemData || itemData->NormalIconReference.empty())
        co_return;
    // Only a weak pointer is kept across the wait, to find out afterwards whether the card still
    // exists.
    std::weak_ptr<OfferCard> weak = std::static_pointer_cast<OfferCard>(shared_from_this());
    tasks::Task<std::shared_ptr<engine::Sprite>> load = LoadItemIconAsync(itemData);
    std::shared_ptr<engine::Sprite> icon = co_await load;
    auto self = weak.lock();
    // The card went while the icon loaded; its OnDestroy cannot release this icon, so it is given
    // back here.
    if (!self || self->IsDestroyed()) {
        ReleaseItemIcon(icon);
        co_return;
    }
    ReleaseItemIcon(self->_loadedIcon);
    self->_loadedIcon = icon;
    if (self->_icon)
        self->_icon->SetSprite(icon);
}

void OfferCard::OnDestroy() {
    ReleaseItemIcon(_loadedIcon);
}

}  // namespace gorvane
