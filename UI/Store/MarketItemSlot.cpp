/*
 * Fills the store grid's slots and decides which are visible and in what order. RefreshSlots hands
 * each slot its entry; the slot shows the price immediately, then a coroutine fetches the item
 * data and the icon, checking a load counter after each wait so that only the newest refresh
 * writes to the slot. Filtering and searching only toggle slot visibility, and sorting only moves
 * scene siblings, so slot i keeps matching entry i. The name search reads the fetched item data,
 * while the filter and the sort read the entry stored as Content.
 */
#include "UI/Store/MarketItemSlot.h"

#include <algorithm>
#include <cctype>
#include <exception>

#include "Audio/IAudioService.h"
#include "Gameplay/Items/IItemService.h"
#include "Platform/Log/Log.h"
#include "Platform/Services/ServiceLocator.h"
#include "UI/Core/ScreenSceneParts.h"
#include "UI/Store/StoreWidgetParts.h"

namespace gorvane {

namespace {

// Works byte by byte. The lambda takes unsigned char because std::tolower is undefined for
// negative char values, which non-ASCII bytes can be.
std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// Treats the vector as a set: a value already present is not added again, so a single erase is
// enough to switch it off, and repeating the same call changes nothing.
template <class T>
void SetEnabledValue(std::vector<T>& list, T value, bool on) {
    auto found = std::find(list.begin(), list.end(), value);
    if (on && found == list.end())
        list.push_back(value);
    else if (!on && found != list.end())
        list.erase(found);
}

}  // namespace

// ---- slot ---------------------------------------------------------------------------------

engine::Prefab MarketItemSlot::Template() {
    // The lambda builds the object each time the prefab is applied to a root, so it must fill
    // every field that the refresh code later writes to.
    return engine::Prefab{"MarketItemSlot", [](engine::GameObject& root) {
                              root.AddComponent<ui::Image>();
                              auto slot = root.AddComponent<MarketItemSlot>();
                              // The store's slots are tapped, never lifted.
                              slot->_isDraggable = false;
                              slot->_isDroppable = false;
                              slot->_iconImage =
                                  scene_parts::Child(root, "Icon")->GetComponent<ui::Image>();
                              slot->_itemNameText = scene_parts::AddLabel(root, "Name");
                              slot->_itemPriceText = scene_parts::AddLabel(root, "Price");
                          }};
}

std::string MarketItemSlot::ItemName() const {
    return _itemData ? _itemData->Name : std::string{};
}

// An empty entry throws before the price, name, load counter or content change, so the slot goes
// on showing what it had.
void MarketItemSlot::Refresh(std::optional<ItemShopDbo> item, bool isBundleItem) {
    isBundle = isBundleItem;
    if (!item)
        throw std::invalid_argument("MarketItemSlot: no store entry");
    if (_itemPriceText)
        _itemPriceText->SetText(std::to_string(item->PriceOptions ? item->PriceOptions->Price : 0));
    if (gameObject() && !item->ItemId.empty())
        gameObject()->SetName(item->ItemId.Str());
    // Raising the counter makes any load still running out of date. With loads 1 and 2 started in
    // turn, the data of load 1 arrives to find _load at 2 and is dropped.
    const std::uint64_t load = ++_load;
    SetItemDataAsync(std::static_pointer_cast<MarketItemSlot>(shared_from_this()), *item, load)
        .Forget();
    // Comes last because the move empties item; the coroutine above has already received its own
    // copy.
    SetContent(std::move(item));
}

MarketItemSlot* MarketItemSlot::GetInstance() {
    // A missing sound must not break the tap.
    if (auto audio = services::GetService<IAudioService>()) {
        // Playback errors are logged here so that the caller still gets the slot back.
        try {
            audio->PlayUiAudioData(UIAudioNames::CommonButtonClick);
        } catch (const std::exception& e) {
            log::Error("MarketItemSlot: {}", e.what());
        }
    }
    return this;
}

// Static, with the slot, entry and load number passed by value, so the coroutine owns all it needs
// across its waits. The shared pointer keeps the slot's memory valid, but the slot can still be
// destroyed as a scene object meanwhile, hence the IsDestroyed checks.
tasks::Task<void> MarketItemSlot::SetItemDataAsync(std::shared_ptr<MarketItemSlot> self,
                                                   ItemShopDbo item, std::uint64_t load) {
    auto itemService = services::GetService<IItemService>();
    if (!itemService)
        co_return;
    log::Info("file: MarketItemSlot:82  sourceId: {}", item.ItemId.Str());
    std::shared_ptr<ItemData> data;
    try {
        tasks::Task<std::shared_ptr<ItemData>> read =
            itemService->GetItemDataAsync(item.ItemId.Str());
        data = co_await read;
    } catch (const std::exception& e) {
        log::Error("MarketItemSlot: the data of {} could not be read: {}", item.ItemId.Str(),
                   e.what());
        co_return;
    }
    // A later refresh of the slot wins.
    if (self->IsDestroyed() || load != self->_load)
        co_return;
    // Stored even when null, which makes ItemName return an empty string and keeps the slot out of
    // text searches.
    self->_itemData = data;
    if (!data)
        co_return;
    log::Info("file: MarketItemSlot:90  _itemData: {}", data->Name);
    self->_iconHold.Release();
    tasks::Task<std::shared_ptr<engine::Sprite>> loading =
        store_parts::LoadIconInto(self, self->_iconHold, data->NormalIconReference,
                                  [self, load] { return load == self->_load; });
    std::shared_ptr<engine::Sprite> sprite = co_await loading;
    // The icon wait is a second gap in which the slot may be refreshed or destroyed, so the check
    // made after the data wait has to be repeated before touching the widgets.
    if (self->IsDestroyed() || load != self->_load)
        co_return;
    if (self->_iconImage)
        self->_iconImage->SetSprite(sprite);
    if (self->_itemNameText)
        self->_itemNameText->SetText(data->Name);
}

void MarketItemSlot::OnDestroy() {
    _iconHold.Release();
}

// ---- grid ---------------------------------------------------------------------------------

std::shared_ptr<MarketItemSlotManager> MarketItemSlotManager::Create(engine::GameObject& parent,
                                                                     std::string name) {
    auto object = engine::GameObject::Create(std::move(name), &parent);
    auto grid = object->AddComponent<MarketItemSlotManager>();
    grid->_pagesContainer = engine::GameObject::Create("Content", object.get());
    grid->_slotTemplate = MarketItemSlot::Template();
    return grid;
}

// With five slots and three entries, slots 3 and 4 get an empty entry; their Refresh throws, the
// catch swallows it, and they keep their earlier content. Surplus entries are ignored.
void MarketItemSlotManager::RefreshSlots(const std::vector<std::optional<ItemShopDbo>>& items) {
    const auto& slots = Slots();
    for (std::size_t i = 0; i < slots.size(); ++i) {
        try {
            std::optional<ItemShopDbo> entry;
            if (i < items.size())
                entry = items[i];
            // Must be read before the entry is moved into Refresh.
            const bool bundle = entry && entry->Category == ItemShopCategory::Bundles;
            slots[i]->Refresh(std::move(entry), bundle);
        } catch (const std::exception&) {
            // One slot's failure leaves the others to refresh.
        }
    }
}

void MarketItemSlotManager::RefreshSlots(const std::vector<ItemShopDbo>& items) {
    RefreshSlots(std::vector<std::optional<ItemShopDbo>>(items.begin(), items.end()));
}

void MarketItemSlotManager::SetSlotEnableByType(ItemShopCategory type, bool value) {
    SetEnabledValue(_enabledType, type, value);
    SetSlotsEnable();
}

void MarketItemSlotManager::SetSlotEnableByRarity(ItemRarity rarity, bool value) {
    SetEnabledValue(_enabledRarity, rarity, value);
    SetSlotsEnable();
}

void MarketItemSlotManager::SetSlotEnableByGenesis(Genesis genesis, bool value) {
    SetEnabledValue(_enabledGenesis, genesis, value);
    SetSlotsEnable();
}

// The three lists combine with AND, while the genesis flags within an entry combine with OR. An
// entry with both Fire and Ice still passes when Fire is off and Ice is on.
bool MarketItemSlotManager::PassesFilter(const ItemShopDbo& entry) const {
    auto holds = [](const auto& list, auto value) {
        return std::find(list.begin(), list.end(), value) != list.end();
    };
    if (!holds(_enabledType, entry.Category) || !holds(_enabledRarity, entry.Rarity))
        return false;
    if (entry.Genesis == Genesis::None)
        return holds(_enabledGenesis, Genesis::None);
    // None is skipped so that enabling it alone cannot let through entries that do have a genesis.
    for (Genesis flag : _enabledGenesis)
        if (flag != Genesis::None && HasFlag(entry.Genesis, flag))
            return true;
    return false;
}

// A slot without content is hidden; the check also guards the dereference. The search text plays
// no part here, so SearchByName has to run after this, not before.
void MarketItemSlotManager::SetSlotsEnable() {
    for (const auto& slot : Slots())
        slot->SetSlotEnable(slot->Content && PassesFilter(*slot->Content));
}

void MarketItemSlotManager::SearchByName(std::string_view value) {
    // Starting from the full filter result brings back slots hidden by an earlier, narrower text,
    // for example when "sword" is shortened to "sw".
    SetSlotsEnable();
    if (value.empty())
        return;
    const std::string wanted = Lower(value);
    for (const auto& slot : Slots()) {
        // Shown by the filter (the grid itself may be hidden behind the events tab).
        if (!slot->gameObject() || !slot->gameObject()->activeSelf())
            continue;
        const std::string name = slot->ItemName();
        if (name.empty() || Lower(name).find(wanted) == std::string::npos)
            slot->SetSlotEnable(false);
    }
}

// Sorts a copy, so Slots() keeps its creation order for RefreshSlots and for later sorts. With
// levels 3, 1, 3, high to low gives slots 0, 2, 1. A slot without content counts as level 0.
void MarketItemSlotManager::SortByLevel(bool isHighToLow) {
    std::vector<std::shared_ptr<MarketItemSlot>> order = Slots();
    auto level = [](const std::shared_ptr<MarketItemSlot>& slot) {
        return slot->Content ? slot->Content->Level : 0;
    };
    std::stable_sort(order.begin(), order.end(), [&](const auto& a, const auto& b) {
        // Both directions use a strict comparison, as std::stable_sort requires; negating one to
        // get the other would break ties and the ordering rule.
        return isHighToLow ? level(a) > level(b) : level(a) < level(b);
    });
    for (std::size_t k = 0; k < order.size(); ++k)
        if (order[k]->gameObject())
            order[k]->gameObject()->SetSiblingIndex(static_cast<int>(k));
}

}  // namespace gorvane
