#pragma once
// The card of one offer: a credit pack of the store on the credits screen, or a ticket offer of
// the prize wheel.
#include <memory>
#include <string>

#include "Backend/Dbos/OfferDbo.h"
#include "Platform/Engine/Assets.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Purchasing/Product.h"
#include "Platform/Tasks/Task.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/Label.h"

namespace gorvane {

class ItemData;

class OfferCard : public engine::Component {
public:
    static constexpr const char* ExtraFormat = "{0}% Extra";

    // Editor data.
    std::shared_ptr<ui::Label> _title, _price, _amount, _discount;
    std::shared_ptr<ui::Image> _icon;
    std::shared_ptr<engine::GameObject> _discountFlag;

    // The offer the card stands for; for a credit pack only `Type` is set: the product id.
    OfferDbo OfferObj{};

    // A ticket offer of the prize wheel.
    void Setup(const OfferDbo& offer, std::shared_ptr<engine::Sprite> picture);
    // A credit pack of the store, presented by `itemData`; completes once its icon is in.
    tasks::Task<void> Setup(const purchasing::Product& product, std::shared_ptr<ItemData> itemData);
    // A credit pack priced by the server's product list.
    tasks::Task<void> Setup(std::string productId, float currentPrice,
                            std::shared_ptr<ItemData> itemData);

protected:
    void OnDestroy() override;

private:
    tasks::Task<void> ShowPack(std::string productId, std::string price,
                               std::shared_ptr<ItemData> itemData);

    std::shared_ptr<engine::Sprite> _loadedIcon;
};

}  // namespace gorvane
