#pragma once
// The store's item grid: one MarketItemSlot per ordinary store entry (price at once; the item's
// display name and icon once its presentation data has arrived), and MarketItemSlotManager,
// which creates and fills the slots and decides which are shown (enabled categories, rarities
// and genesis values, then the name search) and in which order (level sort).
//
// Objects: <grid>/Content/<item id>/{Icon, Name, Price}; a slot is named "Slot_<n>" until it
// is filled, then by the id of the entry it shows.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Backend/Dbos/ItemShopDbo.h"
#include "Gameplay/Items/ItemData.h"
#include "Platform/Engine/Assets.h"
#include "Platform/Tasks/Task.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/Label.h"
#include "UI/Inventory/BaseSlot.h"
#include "UI/Store/StoreWidgetParts.h"

namespace gorvane {

class MarketItemSlot : public BaseSlot<MarketItemSlot, ItemShopDbo> {
public:
    // Editor data.
    std::shared_ptr<ui::Image> _iconImage;
    std::shared_ptr<ui::Label> _itemNameText;
    std::shared_ptr<ui::Label> _itemPriceText;

    // The entry is a bundle (category Bundles); the checkout reads it.
    bool isBundle = false;

    // The slot template: a slot object with its Icon, Name and Price children.
    static engine::Prefab Template();

    // The display name of the loaded item data; empty until it has arrived.
    std::string ItemName() const;
    // Shows the price at once and starts loading the name and icon (a later refresh wins).
    void Refresh(std::optional<ItemShopDbo> item, bool isBundleItem);
    const std::shared_ptr<ItemData>& GetItemData() const { return _itemData; }
    void SetSlotEnable(bool value) { SetActive(value); }
    // The icon shown; none before it has loaded.
    const std::shared_ptr<engine::Sprite>& ItemSprite() const { return _iconHold.sprite(); }

protected:
    void OnInitialize() override {}
    // Plays the common button sound: every slot event that carries the slot sounds once.
    MarketItemSlot* GetInstance() override;
    void OnDestroy() override;

private:
    static tasks::Task<void> SetItemDataAsync(std::shared_ptr<MarketItemSlot> self,
                                              ItemShopDbo item, std::uint64_t load);

    std::shared_ptr<ItemData> _itemData;
    // The icon loaded last, given back before the next one loads.
    IconHold _iconHold;
    std::uint64_t _load = 0;
};

class MarketItemSlotManager : public BaseSlotManager<MarketItemSlot, ItemShopDbo> {
public:
    // Every category but Events, every rarity and every genesis value.
    std::vector<ItemShopCategory> _enabledType{
        ItemShopCategory::Featured, ItemShopCategory::Consumables, ItemShopCategory::Skills,
        ItemShopCategory::Tokens, ItemShopCategory::Bundles};
    std::vector<ItemRarity> _enabledRarity{ItemRarity::Common, ItemRarity::Rare, ItemRarity::Epic,
                                           ItemRarity::Legendary};
    std::vector<Genesis> _enabledGenesis{Genesis::None,      Genesis::Fire,  Genesis::Water,
                                         Genesis::Toxic,     Genesis::Earth, Genesis::Ice,
                                         Genesis::DarkMatter};

    // A grid object `name` under `parent` with its Content container and the slot template.
    static std::shared_ptr<MarketItemSlotManager> Create(engine::GameObject& parent,
                                                         std::string name);

    // Refreshes slot i from entry i (none past the end of the list); a slot whose refresh
    // fails is skipped.
    void RefreshSlots(const std::vector<std::optional<ItemShopDbo>>& items);
    void RefreshSlots(const std::vector<ItemShopDbo>& items);
    void SetSlotEnableByType(ItemShopCategory type, bool value);
    void SetSlotEnableByRarity(ItemRarity rarity, bool value);
    void SetSlotEnableByGenesis(Genesis genesis, bool value);
    // Stable: slots of equal level keep their creation order.
    void SortByLevel(bool isHighToLow);
    // Re-applies the filter, then hides the shown slots whose item name does not contain the
    // text (any case). A slot whose name has not arrived yet does not match a text.
    void SearchByName(std::string_view value);
    void SetSlotsEnable();
    // Whether an entry passes the category, rarity and genesis lists. An entry passes the
    // genesis list when it holds any of its flags (None: when None is in the list).
    bool PassesFilter(const ItemShopDbo& entry) const;
};

}  // namespace gorvane
