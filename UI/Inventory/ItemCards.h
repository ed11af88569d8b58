#pragma once
// The item grid shared by the inventory screen, its received-items popup and the battle lobby's
// equip popup: a pool of ItemCard cells created from a template and then only shown, hidden
// and refilled; one card per owned stack, padded with empty cells so the grid looks full (at
// least 35 cells, then up to the end of the row of 7), a row of type toggles, and a tapped card
// reported on the bus as ChosenItemEvent.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Backend/Dbos/ItemDbo.h"
#include "Backend/Dbos/ItemStackDbo.h"
#include "Platform/Engine/Assets.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Json/Types.h"
#include "Platform/Services/EventBus.h"
#include "Platform/Tasks/Task.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Selectable.h"
#include "Platform/UI/Toggle.h"
#include "UI/Inventory/InventoryEvents.h"
#include "UI/MonsterSkills/AbilityCards.h"

namespace gorvane {

// A card can be dragged (its CanDragMe handle) onto an equip slot, which receives it.
class ItemCard : public engine::Component, public ISendDrag {
public:
    using ClickHandler = std::function<void(const std::string& id, const ItemStackDbo& stack)>;

    // Raised when the filled card is tapped; one binding, replaced rather than added.
    ClickHandler OnClick;

    // Editor data.
    std::shared_ptr<ui::Image> _iconImage, _maskedIconImage, _itemTypeImg;
    std::shared_ptr<engine::GameObject> _deactivatedMask, active, inactive;
    std::shared_ptr<ui::Button> _btn;
    services::Subscription _click;  // on _btn
    std::shared_ptr<ui::Label> qntyText;
    std::shared_ptr<engine::Sprite> TEMP_itemTypePlaceholder;

    // A new card under `parent`: a button with Active (icon, fragment mask, type badge, count)
    // and Inactive children.
    static std::shared_ptr<ItemCard> Create(engine::GameObject& parent, std::string name);

    void Setup(const ItemStackDbo& stack, const ItemDbo& itemDbo, bool isEmpty, bool hideQuantity);
    void SetItemInfos(const ItemStackDbo& stack, const ItemDbo& itemDbo);
    // A signed change of the count, stopping at 0; at 0 the card takes its empty look.
    void ChangeAmount(std::int32_t change);
    void HandleEquipButtonClick();
    void Dispose() {}

    const std::string& Id() const { return _id; }
    std::uint32_t Quantity() const { return _quantity; }
    void SetQuantity(std::uint32_t value);
    const gorvane::ItemDbo& ItemDbo() const { return _itemDbo; }
    const gorvane::ItemStackDbo& ItemStackDbo() const { return _itemStackDbo; }
    bool HoldsStack() const { return _itemStackDbo.Quantity != 0; }

protected:
    void OnDestroy() override;

private:
    static tasks::Task<void> SetItemDataAsync(std::shared_ptr<ItemCard> self, std::string id);
    void ReleaseIcons();

    std::shared_ptr<engine::Sprite> _itemSprite, _maskedSprite;
    std::string _id;
    std::uint32_t _quantity = 0;
    gorvane::ItemDbo _itemDbo{};
    gorvane::ItemStackDbo _itemStackDbo{};
    std::uint64_t _load = 0;
};

// One type toggle of a grid: every change of its value, on or off, raises FilterItemsEvent.
class ItemsToggleFilter : public engine::Component {
public:
    // Editor data.
    gorvane::ItemType _typeFilter = gorvane::ItemType::All;

    void Setup();
    void HandleOnValueChanged(bool isOn);

private:
    std::shared_ptr<ui::Toggle> _toggle;
    bool _wired = false;
};

class ItemsCardsViewerController : public engine::Component {
public:
    using StackMap = json::OrderedMap<std::string, gorvane::ItemStackDbo>;
    using ItemMap = json::OrderedMap<std::string, gorvane::ItemDbo>;

    static constexpr int MinSlotCount = 140;
    static constexpr int FillScreen = 35;
    static constexpr int FillLine = 7;

    // Editor data.
    std::shared_ptr<engine::GameObject> _itemCardsViewerTransform;
    std::vector<std::shared_ptr<ItemsToggleFilter>> _itemsToggleFilters;

    // The empty cells shown beside `count` filled ones: up to 35 cells, else up to the end of
    // the row of 7 (a whole empty row when the count fills its last row).
    static int EmptyCellsFor(int count);

    void Setup();
    // Removes this grid's own filter listener.
    void Dispose();

    // The first fill. In popup mode only items used in a match get a card.
    void SetItems(const StackMap& stacks, const ItemMap& items, bool isPopup);
    // A bundle's contents, every listed stack whose item is known (count 0 included).
    void SetItems(const std::vector<gorvane::ItemStackDbo>& itemsBundle, const ItemMap& items);
    void UpdateInventory(const StackMap& stacks, const ItemMap& items);
    void ShowReceivedItems(const std::vector<gorvane::ItemStackDbo>& stacks);
    void FilterItems(std::optional<gorvane::ItemType> type);
    void ShowEmptySlots();

    const std::map<std::string, std::shared_ptr<ItemCard>>& ItemCards() const { return _itemCards; }
    const std::vector<std::shared_ptr<ItemCard>>& Pool() const { return _itemsCards; }
    std::optional<gorvane::ItemType> SelectedType() const { return _itemTypeSelected; }

protected:
    void OnDisable() override;

private:
    void HandleFilterEvent(const FilterItemsEvent& e);
    void HandleItemCardEvent(const std::string& id, const gorvane::ItemStackDbo& stack);
    // Grows the pool (hidden cards) to `count` cards when it holds fewer.
    void EnsurePool(std::size_t count);
    void Fill(std::size_t index, const gorvane::ItemStackDbo& stack, const gorvane::ItemDbo& item);
    void HideAll();

    std::vector<std::shared_ptr<ItemCard>> _itemsCards;
    std::map<std::string, std::shared_ptr<ItemCard>> _itemCards;
    std::optional<gorvane::ItemType> _itemTypeSelected;
    services::ListenerSet _listeners;
};

}  // namespace gorvane
