/*
 * Builds and refills the item cards of a grid, with type filters and padding of empty cells. The
 * grid keeps two collections: _itemsCards is a pool of cells that is reused and only grows, while
 * _itemCards maps a stack's target id to the cell now showing it. Filling a card starts an
 * asynchronous load of its data and icons, guarded by a load counter because the cell may be
 * refilled meanwhile. A card click travels through OnClick to the grid, which raises
 * ChosenItemEvent; a toggle raises FilterItemsEvent, which the grid answers by hiding other types
 * and padding again.
 */
#include "UI/Inventory/ItemCards.h"

#include <algorithm>

#include "Audio/ButtonAudioPlayer.h"
#include "Gameplay/Items/IItemService.h"
#include "Platform/Log/Log.h"
#include "Platform/Services/ServiceLocator.h"
#include "UI/Core/ScreenSceneParts.h"

namespace gorvane {

namespace {

// Shared by all empty cells, so it identifies none of them; a filled cell is renamed to its item
// id.
constexpr const char* kEmptyCellName = "EmptyCell";

void Enable(const std::shared_ptr<ui::Image>& image, bool on) {
    if (image)
        image->SetEnabled(on);
}

void Show(const std::shared_ptr<engine::GameObject>& object, bool on) {
    if (object)
        object->SetActive(on);
}

}  // namespace

// ---- card ---------------------------------------------------------------------------------

std::shared_ptr<ItemCard> ItemCard::Create(engine::GameObject& parent, std::string name) {
    // The button's object is the card's root. Beneath it "Active" holds the icon, the fragment
    // mask, the type badge and the quantity, and "Inactive" is its sibling, so filled and empty
    // looks can be switched separately.
    auto button = scene_parts::AddButton(parent, std::move(name));
    engine::GameObject& root = *button->gameObject();
    auto card = root.AddComponent<ItemCard>();
    root.AddComponent<CanDragMe>();
    card->_btn = button;
    card->active = engine::GameObject::Create("Active", &root);
    card->_iconImage = scene_parts::Child(*card->active, "Icon")->GetComponent<ui::Image>();
    card->_deactivatedMask = scene_parts::Child(*card->active, "FragmentMask");
    card->_maskedIconImage =
        scene_parts::Child(*card->_deactivatedMask, "MaskedIcon")->GetComponent<ui::Image>();
    card->_itemTypeImg = scene_parts::Child(*card->active, "TypeBadge")->GetComponent<ui::Image>();
    card->qntyText = scene_parts::AddLabel(*card->active, "Quantity");
    card->inactive = scene_parts::Child(root, "Inactive");
    card->inactive->SetActive(false);
    return card;
}

// Fills the cell with a stack or turns it into an empty one. Cells are reused, so each branch has
// to undo what the other one set: interactivity, images, click subscription, name and quantity
// label.
void ItemCard::Setup(const gorvane::ItemStackDbo& stack, const gorvane::ItemDbo& itemDbo,
                     bool isEmpty, bool hideQuantity) {
    if (_btn)
        _btn->SetInteractable(!isEmpty);
    if (isEmpty) {
        if (qntyText)
            qntyText->SetEnabled(false);
        Enable(_maskedIconImage, false);
        Enable(_iconImage, false);
        Show(inactive, true);
        // Ends the click subscription and drops the stack record, so an emptied cell can no longer
        // report the item it held before.
        _click.End();
        _itemStackDbo = {};
        if (gameObject())
            gameObject()->SetName(kEmptyCellName);
        return;
    }
    Show(active, true);
    Show(inactive, false);
    _itemStackDbo = stack;
    _itemDbo = itemDbo;
    // Must come before the renaming below, since this call sets _id.
    SetItemInfos(stack, itemDbo);
    if (_btn) {
        _click = AddButtonSounds::ListenButtonAudio(
            _btn, UIAudioNames::SelectButtonClick,
            services::Weakly(*this, &ItemCard::HandleEquipButtonClick));
    }
    if (_itemTypeImg)
        _itemTypeImg->SetSprite(TEMP_itemTypePlaceholder);
    if (gameObject()) {
        // The front end finds a filled cell by the item it shows.
        gameObject()->SetName(_id);
        gameObject()->SetActive(true);
    }
    if (qntyText)
        qntyText->SetEnabled(!hideQuantity);
}

void ItemCard::SetItemInfos(const gorvane::ItemStackDbo& stack, const gorvane::ItemDbo& itemDbo) {
    // The catalogue id is preferred, with the stack's target id as fallback. ShowReceivedItems
    // depends on the fallback, as it passes an empty ItemDbo.
    _id = itemDbo.Id.empty() ? stack.TargetId.Str() : itemDbo.Id.Str();
    SetItemDataAsync(std::static_pointer_cast<ItemCard>(shared_from_this()), _id).Forget();
    SetQuantity(stack.Quantity);
}

void ItemCard::SetQuantity(std::uint32_t value) {
    _quantity = value;
    if (qntyText)
        qntyText->SetText(std::to_string(value));
}

// Loads the item data, then the masked icon for a fragment, then the normal icon. After each wait
// the card may be destroyed or refilled, so the result is used only if the load number is
// unchanged.
tasks::Task<void> ItemCard::SetItemDataAsync(std::shared_ptr<ItemCard> self, std::string id) {
    auto itemService = services::GetService<IItemService>();
    if (!itemService)
        co_return;
    // Each fill takes the next number. If fill 4 is still waiting when fill 5 starts, _load is 5,
    // and fill 4 finds its own 4 out of date and stops.
    const std::uint64_t load = ++self->_load;
    std::shared_ptr<ItemData> data;
    try {
        tasks::Task<std::shared_ptr<ItemData>> read = itemService->GetItemDataAsync(id);
        data = co_await read;
    } catch (const std::exception& e) {
        log::Error("ItemCard: the data of {} could not be read: {}", id, e.what());
        co_return;
    }
    // A later fill of the card wins.
    if (!data || self->IsDestroyed() || load != self->_load)
        co_return;
    auto loader = services::GetService<IItemIconLoader>();
    const bool fragment = data->_isFragment;
    // Only fragments with a deactivated icon reference get the masked picture; the mask object
    // itself is switched further down for both kinds, so a reused cell loses the mask of an
    // earlier fragment.
    if (fragment && loader && !data->DeactivatedIconReference.empty()) {
        tasks::Task<std::shared_ptr<engine::Sprite>> read =
            loader->LoadIconAsync(data->DeactivatedIconReference);
        auto sprite = co_await read;
        if (self->IsDestroyed() || load != self->_load) {
            // The sprite was already loaded for this outdated fill and no card field will hold it,
            // so it is handed back here or it would never be released.
            if (sprite)
                loader->ReleaseIcon(sprite);
            co_return;
        }
        // The card owns one masked sprite at a time; the previous one is released only when its
        // replacement has arrived.
        if (self->_maskedSprite)
            loader->ReleaseIcon(self->_maskedSprite);
        self->_maskedSprite = sprite;
        if (self->_maskedIconImage) {
            self->_maskedIconImage->SetEnabled(true);
            self->_maskedIconImage->SetSprite(sprite);
        }
    }
    if (loader && !data->NormalIconReference.empty()) {
        tasks::Task<std::shared_ptr<engine::Sprite>> read =
            loader->LoadIconAsync(data->NormalIconReference);
        auto sprite = co_await read;
        if (self->IsDestroyed() || load != self->_load) {
            if (sprite)
                loader->ReleaseIcon(sprite);
            co_return;
        }
        // If no sprite came back, the earlier one is neither released nor replaced, and it is what
        // the image is given below.
        if (sprite) {
            if (self->_itemSprite)
                loader->ReleaseIcon(self->_itemSprite);
            self->_itemSprite = sprite;
        }
    }
    Show(self->_deactivatedMask, fragment);
    if (self->_iconImage) {
        self->_iconImage->SetSprite(self->_itemSprite);
        self->_iconImage->SetEnabled(true);
    }
}

void ItemCard::ChangeAmount(std::int32_t change) {
    // Calculated in 64 bits because _quantity is unsigned and the change may be negative; in 32
    // bits the sum would wrap. A quantity of 3 with a change of -5 gives -2, which is raised to 0.
    const std::int64_t next = std::max<std::int64_t>(0, std::int64_t{_quantity} + change);
    SetQuantity(static_cast<std::uint32_t>(next));
    _itemStackDbo = gorvane::ItemStackDbo{_id, _quantity};
    // A used-up card turns to its inactive look in place, without waiting for the grid to be
    // rebuilt from new stacks.
    if (_quantity == 0) {
        Show(active, false);
        Show(inactive, true);
    }
}

void ItemCard::HandleEquipButtonClick() {
    // OnClick is assigned by the grid's Fill. Cards set up only through ShowReceivedItems have
    // none, so a click on them goes no further.
    if (OnClick)
        OnClick(_id, _itemStackDbo);
}

void ItemCard::ReleaseIcons() {
    // The sprites belong to the loader, so they are returned to it before the pointers are
    // dropped. Without a loader the pointers are still reset.
    auto loader = services::GetService<IItemIconLoader>();
    if (loader) {
        if (_itemSprite)
            loader->ReleaseIcon(_itemSprite);
        if (_maskedSprite)
            loader->ReleaseIcon(_maskedSprite);
    }
    _itemSprite.reset();
    _maskedSprite.reset();
}

void ItemCard::OnDestroy() {
    ReleaseIcons();
}

// ---- type toggle --------------------------------------------------------------------------

void ItemsToggleFilter::Setup() {
    if (!services::EventBus::Current())
        return;
    _toggle = GetComponent<ui::Toggle>();
    // The listener is added once, however often the grid's Setup calls this.
    if (!_toggle || _wired)
        return;
    _wired = true;
    std::weak_ptr<ItemsToggleFilter> weak =
        std::static_pointer_cast<ItemsToggleFilter>(shared_from_this());
    Hold(_toggle->onValueChanged.AddListener([weak](bool isOn) {
        if (auto self = weak.lock(); self && !self->IsDestroyed())
            self->HandleOnValueChanged(isOn);
    }));
}

void ItemsToggleFilter::HandleOnValueChanged(bool) {
    // The new state of the toggle is not looked at: switching it on or off raises the same event
    // with this toggle's type.
    services::Raise(FilterItemsEvent{_typeFilter});
}

// ---- grid ---------------------------------------------------------------------------------

int ItemsCardsViewerController::EmptyCellsFor(int count) {
    // Number of empty cells that fill up the first screen or, beyond that, the last line.
    // Supposing FillScreen 20 and FillLine 4: 3 cards give 17 and 20 cards give 0. With 26, k is
    // -6, 6 % 4 is 2 and the result is 2; with 24 the remainder is 0, so a whole extra line of 4
    // is returned.
    int k = FillScreen - count;
    if (k < 0)
        k = FillLine - ((-k) % FillLine);
    return k;
}

void ItemsCardsViewerController::Setup() {
    if (!services::EventBus::Current())
        return;
    for (const auto& filter : _itemsToggleFilters)
        if (filter)
            filter->Setup();
    // Forgets the filter and the bindings of the last use. The pool in _itemsCards is kept, so its
    // cells are reused by the next fill.
    _itemTypeSelected.reset();
    _itemCards.clear();
    _listeners.RemoveAll();
    _listeners.Listen<FilterItemsEvent>(*this, &ItemsCardsViewerController::HandleFilterEvent);
}

void ItemsCardsViewerController::Dispose() {
    _listeners.RemoveAll();
    for (const auto& [id, card] : _itemCards)
        card->Dispose();
}

// Grows the pool to at least count cells and never shrinks it. New cells are made empty and
// hidden, so the caller decides which of them to show.
void ItemsCardsViewerController::EnsurePool(std::size_t count) {
    engine::GameObject* parent =
        _itemCardsViewerTransform ? _itemCardsViewerTransform.get() : gameObject();
    if (!parent)
        return;
    while (_itemsCards.size() < count) {
        auto card = ItemCard::Create(*parent, kEmptyCellName);
        card->Setup({}, {}, true, false);
        card->gameObject()->SetActive(false);
        _itemsCards.push_back(std::move(card));
    }
}

void ItemsCardsViewerController::HideAll() {
    for (const auto& card : _itemsCards)
        card->gameObject()->SetActive(false);
}

void ItemsCardsViewerController::Fill(std::size_t index, const gorvane::ItemStackDbo& stack,
                                      const gorvane::ItemDbo& item) {
    // Has to run before the reference to the card is taken, because growing the vector can move
    // its elements.
    EnsurePool(index + 1);
    const auto& card = _itemsCards[index];
    card->gameObject()->SetActive(true);
    card->Setup(stack, item, false, false);
    // One binding per card, however often it is refilled.
    std::weak_ptr<ItemsCardsViewerController> weak =
        std::static_pointer_cast<ItemsCardsViewerController>(shared_from_this());
    card->OnClick = [weak](const std::string& id, const gorvane::ItemStackDbo& s) {
        if (auto self = weak.lock(); self && !self->IsDestroyed())
            self->HandleItemCardEvent(id, s);
    };
    // Should two stacks share a target id, both cells are shown but the map keeps only the later
    // one, so filters and quantity changes reach that cell alone.
    _itemCards.insert_or_assign(stack.TargetId.Str(), card);
}

void ItemsCardsViewerController::SetItems(const StackMap& stacks, const ItemMap& items,
                                          bool isPopup) {
    const int n = static_cast<int>(stacks.size());
    // Sized for the worst case in which every stack is shown, plus padding. For n stacks that is n
    // + EmptyCellsFor(n), but at least MinSlotCount.
    EnsurePool(static_cast<std::size_t>(std::max(MinSlotCount, n + EmptyCellsFor(n))));
    HideAll();
    _itemCards.clear();
    std::size_t index = 0;
    for (const auto& [id, stack] : stacks) {
        auto item = items.find(stack.TargetId.Str());
        // Skips stacks that are unknown to the catalogue or used up, and in a popup those that are
        // not for use in a match. The index moves on only after a fill, so shown cards sit
        // together at the front without gaps.
        if (item == items.end() || stack.Quantity == 0 ||
            (isPopup && item->second.UseType != UseType::InMatch))
            continue;
        Fill(index++, stack, item->second);
    }
    ShowEmptySlots();
}

// Shows a fixed list, such as the contents of a bundle: stacks unknown to the catalogue are
// skipped, zero quantities are not, and no empty cells are shown after the last card.
void ItemsCardsViewerController::SetItems(const std::vector<gorvane::ItemStackDbo>& itemsBundle,
                                          const ItemMap& items) {
    EnsurePool(std::max<std::size_t>(MinSlotCount, itemsBundle.size()));
    HideAll();
    _itemCards.clear();
    std::size_t index = 0;
    for (const auto& stack : itemsBundle) {
        auto item = items.find(stack.TargetId.Str());
        if (item != items.end())
            Fill(index++, stack, item->second);
    }
}

void ItemsCardsViewerController::UpdateInventory(const StackMap& stacks, const ItemMap& items) {
    const int n = static_cast<int>(stacks.size());
    log::Info(
        "ItemsCardsViewerController: UpdateInventory: itemStacks.Count: {} _itemsCards.Count:{} "
        "items.Count: {}",
        n, _itemsCards.size(), items.size());
    EnsurePool(static_cast<std::size_t>(n + EmptyCellsFor(n)));
    // The old cards are emptied before the map is cleared, since the map is what tells which cells
    // were bound. A cell not refilled below then counts as empty and can serve as padding.
    for (const auto& [id, card] : _itemCards)
        card->Setup({}, {}, true, false);
    _itemCards.clear();
    std::size_t index = 0;
    for (const auto& [id, stack] : stacks) {
        auto item = items.find(stack.TargetId.Str());
        if (item == items.end() || stack.Quantity == 0)
            continue;
        Fill(index++, stack, item->second);
    }
    // Applies the chosen filter again, because Fill has just made every card visible; without this
    // a refresh would undo the player's selection.
    FilterItems(_itemTypeSelected);
    ShowEmptySlots();
}

void ItemsCardsViewerController::ShowReceivedItems(
    const std::vector<gorvane::ItemStackDbo>& stacks) {
    EnsurePool(stacks.size());
    for (std::size_t i = 0; i < stacks.size(); ++i) {
        const auto& card = _itemsCards[i];
        // No catalogue is at hand here, so the card gets an empty ItemDbo and takes its id from
        // the stack. These cells are not entered in _itemCards, so filters and updates pass them
        // by.
        card->Setup(stacks[i], {}, false, false);
        card->gameObject()->SetActive(true);
    }
    // A popup that was not closed since the last opening still shows its rows: those beyond
    // this list go.
    for (std::size_t i = stacks.size(); i < _itemsCards.size(); ++i)
        _itemsCards[i]->gameObject()->SetActive(false);
}

// With a type, a bound card is shown or hidden by whether it matches. Without one, only cards
// holding a stack are shown again. Empty cells are left to ShowEmptySlots.
void ItemsCardsViewerController::FilterItems(std::optional<gorvane::ItemType> type) {
    for (const auto& [id, card] : _itemCards) {
        if (!type) {
            if (card->HoldsStack())
                card->gameObject()->SetActive(true);
        } else {
            card->gameObject()->SetActive(card->ItemDbo().Type == *type);
        }
    }
}

// Pads the grid for the cards that are visible under the current filter, so it has to follow the
// fill. The first k cells without a stack are shown and the remaining empty ones hidden.
void ItemsCardsViewerController::ShowEmptySlots() {
    int count = 0;
    if (_itemTypeSelected) {
        for (const auto& [id, card] : _itemCards)
            if (card->ItemDbo().Type == *_itemTypeSelected && card->HoldsStack())
                ++count;
    } else {
        count = static_cast<int>(_itemCards.size());
    }
    const int k = EmptyCellsFor(count);
    int shown = 0;
    for (const auto& card : _itemsCards) {
        if (card->HoldsStack())
            continue;
        const bool show = shown < k;
        card->gameObject()->SetActive(show);
        if (show)
            ++shown;
    }
    // Padding needs more cells than the pool holds: the pool grows once.
    if (shown < k) {
        // The old size marks where the new cells begin. EnsurePool creates them hidden, so exactly
        // these k - shown cells still need to be switched on.
        const std::size_t before = _itemsCards.size();
        EnsurePool(before + static_cast<std::size_t>(k - shown));
        for (std::size_t i = before; i < _itemsCards.size(); ++i)
            _itemsCards[i]->gameObject()->SetActive(true);
    }
}

void ItemsCardsViewerController::HandleFilterEvent(const FilterItemsEvent& e) {
    // All is stored as no selection, because FilterItems would otherwise compare it with each
    // card's own type.
    if (e.ItemType == ItemType::All)
        _itemTypeSelected.reset();
    else
        _itemTypeSelected = e.ItemType;
    FilterItems(_itemTypeSelected);
    ShowEmptySlots();
}

void ItemsCardsViewerController::HandleItemCardEvent(const std::string&,
                                                     const gorvane::ItemStackDbo& stack) {
    // The id argument is not needed, as the stack carries its target id. InventoryScreen picks
    // this event up in HandleChosenItemEvent and shows the item's details.
    if (services::EventBus::Current())
        services::Raise(ChosenItemEvent(stack, std::nullopt, 1));
}

void ItemsCardsViewerController::OnDisable() {
    // Closing the popup that holds a grid hides all its cells before the next opening.
    HideAll();
}

}  // namespace gorvane
