#pragma once
// The store's bus events. Value records, copied when raised.
#include <cstdint>

#include "Backend/Dbos/ItemShopDbo.h"

namespace gorvane {

// Check out a store entry: raised by the store screen when a slot is tapped and by the
// featured bundle card's buy button; heard by the checkout popup.
struct OpenPopupEvent {
    ItemShopDbo Data{};
    // Buy the entry as a bundle.
    bool Bundle = false;
    std::int32_t Amount = 1;

    OpenPopupEvent(ItemShopDbo data, bool bundle, std::int32_t amount)
        : Data(std::move(data)), Bundle(bundle), Amount(amount) {}
};

// The store's main tabs: true shows the item grid, false the event bundles.
struct SwitchStoreEvent {
    bool Store = true;

    explicit SwitchStoreEvent(bool store) : Store(store) {}
};

// The store screen is going: the checkout popup closes itself.
struct DisposePopupEvent {};

// The search text changed; the rarity and genesis toggles switch on, and can be changed only
// while the search text is empty.
struct CleanMarketFiltersEvent {
    bool SetFiltersInteractable = true;

    explicit CleanMarketFiltersEvent(bool setFiltersInteractable)
        : SetFiltersInteractable(setFiltersInteractable) {}
};

// An event bundle's card was tapped.
struct BuyEventBundleEvent {
    ItemShopDbo Item{};

    explicit BuyEventBundleEvent(ItemShopDbo item) : Item(std::move(item)) {}
};

}  // namespace gorvane
