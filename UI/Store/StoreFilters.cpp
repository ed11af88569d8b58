/*
 * Connects the store's tabs, filter toggles, level sort and search field to the item grid, and
 * builds those widgets. Toggle changes for category, rarity, genesis and level call the shared
 * MarketItemSlotManager directly, while the main tabs and the search also raise events on the bus.
 * AddStoreFilters creates the widgets and fills in their references; Setup must run afterwards,
 * because it subscribes only to the controls it finds. A search first resets the rarity and
 * genesis toggles through an event and only then filters by name.
 */
#include "UI/Store/StoreFilters.h"

#include <utility>

#include "Platform/Tween/Tweens.h"
#include "UI/Core/ScreenSceneParts.h"

namespace gorvane {

namespace {

// `handler` of `owner` on every change of the toggle's value; nothing once the owner is gone.
template <class Owner>
void Wire(Owner& owner, const std::shared_ptr<ui::Toggle>& toggle, void (Owner::*handler)(bool)) {
    // A missing toggle is skipped, so a widget may be built with only some of its controls.
    if (!toggle)
        return;
    // The subscription is handed to the owner to hold, and the handler is bound weakly, so the
    // toggle does not keep the owner alive.
    owner.Hold(toggle->onValueChanged.AddListener(services::Weakly(owner, handler)));
}

// Locks or unlocks the toggle but switches it on in both cases. A toggle that was off thereby runs
// its own handler, which puts its value back into the grid's enabled list.
void CleanToggle(const std::shared_ptr<ui::Toggle>& toggle, bool interactable) {
    if (!toggle)
        return;
    toggle->SetInteractable(interactable);
    toggle->SetIsOn(true);
}

}  // namespace

// ---- tabs ---------------------------------------------------------------------------------

void MarketplaceTabs::Setup() {
    // Keeps a second Setup from subscribing the handlers twice, which would run each of them twice
    // per change.
    if (_wired)
        return;
    _eventService = services::EventBus::Current();
    // Leaves before _wired is set, so Setup can be called again once an event bus exists.
    if (!_eventService)
        return;
    _wired = true;
    Wire(*this, _featured, &MarketplaceTabs::HandleFeatured);
    Wire(*this, _skills, &MarketplaceTabs::HandleSkills);
    Wire(*this, _consumables, &MarketplaceTabs::HandleConsumables);
    Wire(*this, _bundles, &MarketplaceTabs::HandleBundles);
    Wire(*this, _tokens, &MarketplaceTabs::HandleTokens);
    Wire(*this, _events, &MarketplaceTabs::HandleEvents);
    Wire(*this, _allItems, &MarketplaceTabs::HandleAllItems);
    if (gameObject()) {
        // Only the two main tabs join the group and exclude each other. The category toggles stay
        // outside it, so any combination of them can be on.
        _mainTabs = GetComponent<ui::ToggleGroup>();
        if (!_mainTabs)
            _mainTabs = gameObject()->AddComponent<ui::ToggleGroup>();
        // Tapping the active tab cannot switch it off, so the store is not left without a selected
        // main tab.
        _mainTabs->SetAllowSwitchOff(false);
        if (_allItems)
            _allItems->SetGroup(_mainTabs);
        if (_events)
            _events->SetGroup(_mainTabs);
    }
}

// Like the other category handlers, changes one value in the grid's enabled list, and the grid
// then re-evaluates all its slots. Without a grid the change is ignored.
void MarketplaceTabs::HandleFeatured(bool isOn) {
    if (_slotManager)
        _slotManager->SetSlotEnableByType(ItemShopCategory::Featured, isOn);
}
void MarketplaceTabs::HandleSkills(bool isOn) {
    if (_slotManager)
        _slotManager->SetSlotEnableByType(ItemShopCategory::Skills, isOn);
}
void MarketplaceTabs::HandleConsumables(bool isOn) {
    if (_slotManager)
        _slotManager->SetSlotEnableByType(ItemShopCategory::Consumables, isOn);
}
void MarketplaceTabs::HandleBundles(bool isOn) {
    if (_slotManager)
        _slotManager->SetSlotEnableByType(ItemShopCategory::Bundles, isOn);
}
void MarketplaceTabs::HandleTokens(bool isOn) {
    if (_slotManager)
        _slotManager->SetSlotEnableByType(ItemShopCategory::Tokens, isOn);
}
void MarketplaceTabs::HandleAllItems(bool) {
    services::Raise(SwitchStoreEvent{true});
}
void MarketplaceTabs::HandleEvents(bool) {
    services::Raise(SwitchStoreEvent{false});
}

// ---- rarity and genesis -------------------------------------------------------------------

void StoreElementFilter::Setup() {
    // Without an event bus nothing is marked as wired, so a later call can still complete the
    // setup.
    if (_wired || !services::EventBus::Current())
        return;
    _wired = true;
    _eventHandles.Listen(*this, &StoreElementFilter::HandleCleanMarketFiltersEvent);
    // Supplied by the concrete filter: RaritySort and GenesisSort each connect their own toggles,
    // while the clean-up event is handled here for both.
    WireToggles();
}

// Runs when the search text changes. Each toggle that was off triggers a grid update from here, so
// the search raises this event before it hides slots by name.
void StoreElementFilter::HandleCleanMarketFiltersEvent(const CleanMarketFiltersEvent& e) {
    for (const auto& toggle : Toggles())
        CleanToggle(toggle, e.SetFiltersInteractable);
}

void RaritySort::WireToggles() {
    Wire(*this, _commonToggle, &RaritySort::HandleCommonToggleValueChanged);
    Wire(*this, _rareToggle, &RaritySort::HandleRareToggleValueChanged);
    Wire(*this, _epicToggle, &RaritySort::HandleEpicToggleValueChanged);
    Wire(*this, _legendaryToggle, &RaritySort::HandleLegendaryToggleValueChanged);
}

// Switching Common off removes it from the enabled rarities and hides those slots at once;
// switching it on lets them back in if their category and genesis also pass. The other rarities
// work alike.
void RaritySort::HandleCommonToggleValueChanged(bool isOn) {
    if (_slotManager)
        _slotManager->SetSlotEnableByRarity(ItemRarity::Common, isOn);
}
void RaritySort::HandleRareToggleValueChanged(bool isOn) {
    if (_slotManager)
        _slotManager->SetSlotEnableByRarity(ItemRarity::Rare, isOn);
}
void RaritySort::HandleEpicToggleValueChanged(bool isOn) {
    if (_slotManager)
        _slotManager->SetSlotEnableByRarity(ItemRarity::Epic, isOn);
}
void RaritySort::HandleLegendaryToggleValueChanged(bool isOn) {
    if (_slotManager)
        _slotManager->SetSlotEnableByRarity(ItemRarity::Legendary, isOn);
}

void GenesisSort::WireToggles() {
    Wire(*this, _darkMatterToggle, &GenesisSort::HandleDarkMatterToggleValueChanged);
    Wire(*this, _earthToggle, &GenesisSort::HandleEarthToggleValueChanged);
    Wire(*this, _fireToggle, &GenesisSort::HandleFireToggleValueChanged);
    Wire(*this, _iceToggle, &GenesisSort::HandleIceToggleValueChanged);
    Wire(*this, _toxicToggle, &GenesisSort::HandleToxicToggleValueChanged);
    Wire(*this, _waterToggle, &GenesisSort::HandleWaterToggleValueChanged);
}

// An entry can carry several genesis flags, so switching one off hides only the entries that hold
// no other enabled flag. The other genesis handlers follow the same rule.
void GenesisSort::HandleDarkMatterToggleValueChanged(bool isOn) {
    if (_slotManager)
        _slotManager->SetSlotEnableByGenesis(Genesis::DarkMatter, isOn);
}
void GenesisSort::HandleEarthToggleValueChanged(bool isOn) {
    if (_slotManager)
        _slotManager->SetSlotEnableByGenesis(Genesis::Earth, isOn);
}
void GenesisSort::HandleFireToggleValueChanged(bool isOn) {
    if (_slotManager)
        _slotManager->SetSlotEnableByGenesis(Genesis::Fire, isOn);
}
void GenesisSort::HandleIceToggleValueChanged(bool isOn) {
    if (_slotManager)
        _slotManager->SetSlotEnableByGenesis(Genesis::Ice, isOn);
}
void GenesisSort::HandleToxicToggleValueChanged(bool isOn) {
    if (_slotManager)
        _slotManager->SetSlotEnableByGenesis(Genesis::Toxic, isOn);
}
void GenesisSort::HandleWaterToggleValueChanged(bool isOn) {
    if (_slotManager)
        _slotManager->SetSlotEnableByGenesis(Genesis::Water, isOn);
}

// ---- level sort ---------------------------------------------------------------------------

void LevelSort::Setup() {
    // Needs no event bus, unlike the other Setup methods here, because sorting only calls the
    // grid.
    if (_wired)
        return;
    _wired = true;
    Wire(*this, _highToLowToggle, &LevelSort::HandleHighToLowToggleValueChanged);
    Wire(*this, _lowToHighToggle, &LevelSort::HandleLowToHighToggleValueChanged);
}

// The new value is ignored: a change to on or to off sorts the same way, so the toggle works like
// a button.
void LevelSort::HandleHighToLowToggleValueChanged(bool) {
    if (_slotManager)
        _slotManager->SortByLevel(true);
}
void LevelSort::HandleLowToHighToggleValueChanged(bool) {
    if (_slotManager)
        _slotManager->SortByLevel(false);
}

// ---- search -------------------------------------------------------------------------------

void MarketSearchByName::Setup() {
    if (_wired || !services::EventBus::Current())
        return;
    _wired = true;
    if (_searchInputField) {
        // The listener captures a weak pointer, since a shared one stored in the input field would
        // keep this component alive. The destroyed check covers a component that is still
        // referenced but already gone from the scene.
        std::weak_ptr<MarketSearchByName> weak =
            std::static_pointer_cast<MarketSearchByName>(shared_from_this());
        Hold(_searchInputField->onValueChanged.AddListener([weak](const std::string& value) {
            if (auto strong = weak.lock(); strong && !strong->IsDestroyed())
                strong->HandleSearchInputFieldValueChanged(value);
        }));
    }
    // Remembers the panel's resting height for when the search is cleared. It is read once, before
    // any search has moved the anchor; reading it later could record the stretched position
    // instead.
    if (_itemsRectTransform)
        _itemContainerStartAnchor = _itemsRectTransform->transform().anchorMax().y;
}

// Typing "ice" shows the search container, hides the featured heading and the bundle area, locks
// the rarity and genesis toggles in the on state, and then narrows the grid. Clearing the text
// reverses the layout, unlocks the toggles and leaves them on.
void MarketSearchByName::HandleSearchInputFieldValueChanged(const std::string& value) {
    if (_searchText)
        _searchText->SetText(value);
    if (_searchContainer)
        _searchContainer->SetActive(!value.empty());
    if (_featureItemsTextContainer)
        _featureItemsTextContainer->SetActive(value.empty());
    SetBundlesEnable(value.empty());
    // The element toggles switch on first: a toggle that was off re-applies the filter, which
    // would undo a search made before it.
    services::Raise(CleanMarketFiltersEvent{value.empty()});
    // Also called for an empty text, which makes the grid show its plain filter result again.
    if (_slotManager)
        _slotManager->SearchByName(value);
}

// Hides the bundle area during a search and lets the items panel grow into its place, or puts both
// back.
void MarketSearchByName::SetBundlesEnable(bool value) {
    // The container's real visibility decides when there is one; the remembered flag is used only
    // without it.
    const bool shown = _bundleContainer ? _bundleContainer->activeInHierarchy() : _bundlesShown;
    // While the user goes on typing, the wanted state stays the same, so later keystrokes do not
    // restart the animation.
    if (value == shown)
        return;
    _bundlesShown = value;
    if (_itemsRectTransform) {
        // The tween callbacks hold the panel weakly, so a running animation does not keep it
        // alive; once it is gone, the getter returns a default vector and the setter does nothing.
        std::weak_ptr<engine::GameObject> panel = _itemsRectTransform;
        // With a resting anchor of 0.6, a search moves the upper edge from 0.6 to 1 and clearing
        // it moves it back to 0.6.
        const engine::Vector2 target{1, value ? _itemContainerStartAnchor : 1.0f};
        // Stops the earlier animation first; otherwise two tweens with different targets would
        // both write the same anchor when the text is cleared soon after typing.
        if (_anchorTween)
            _anchorTween->Kill();
        _anchorTween = tween::To(
            [panel] {
                auto object = panel.lock();
                return object ? object->transform().anchorMax() : engine::Vector2{};
            },
            [panel](engine::Vector2 anchor) {
                if (auto object = panel.lock())
                    object->transform().SetAnchorMax(anchor);
            },
            target, AnchorTweenSeconds);
        _anchorTween->SetTarget(_itemsRectTransform);
    }
    if (_bundleContainer)
        _bundleContainer->SetActive(value);
}

// ---- widgets ------------------------------------------------------------------------------

namespace {

// Builds a toggle with a background image, a checkmark that reflects its state, and a caption.
std::shared_ptr<ui::Toggle> AddToggle(engine::GameObject& parent, std::string name,
                                      std::string caption, bool on) {
    auto object = engine::GameObject::Create(std::move(name), &parent);
    auto image = object->AddComponent<ui::Image>();
    auto toggle = object->AddComponent<ui::Toggle>();
    toggle->SetTargetGraphic(image);
    toggle->SetGraphic(
        engine::GameObject::Create("Checkmark", object.get())->AddComponent<ui::Image>());
    // Sets the starting value silently, so that building the widget does not count as a change
    // made by the user.
    toggle->SetIsOnWithoutNotify(on);
    scene_parts::AddLabel(*object, "Label", std::move(caption));
    return toggle;
}

}  // namespace

// Builds the widgets and fills in their references without calling Setup. Handlers react only to
// changes, so the starting toggle values have to agree with the grid's default enabled lists:
// categories, rarities and genesis values on.
StoreFilterWidgets AddStoreFilters(engine::GameObject& parent,
                                   std::shared_ptr<MarketItemSlotManager> grid,
                                   std::shared_ptr<engine::GameObject> bundleArea,
                                   std::shared_ptr<engine::GameObject> itemsPanel) {
    StoreFilterWidgets widgets;
    using engine::GameObject;

    auto tabsObject = GameObject::Create("Tabs", &parent);
    widgets.tabs = tabsObject->AddComponent<MarketplaceTabs>();
    auto& tabs = *widgets.tabs;
    // All items starts on and Events off, so exactly one main tab is selected before they are
    // grouped.
    tabs._allItems = AddToggle(*tabsObject, "AllItems", "All items", true);
    tabs._events = AddToggle(*tabsObject, "Events", "Events", false);
    tabs._featured = AddToggle(*tabsObject, "Featured", "Featured", true);
    tabs._skills = AddToggle(*tabsObject, "Skills", "Skills", true);
    tabs._consumables = AddToggle(*tabsObject, "Consumables", "Consumables", true);
    tabs._bundles = AddToggle(*tabsObject, "Bundles", "Bundles", true);
    tabs._tokens = AddToggle(*tabsObject, "Tokens", "Tokens", true);
    tabs._slotManager = grid;

    auto rarityObject = GameObject::Create("Rarity", &parent);
    widgets.rarity = rarityObject->AddComponent<RaritySort>();
    widgets.rarity->_commonToggle = AddToggle(*rarityObject, "Common", "Common", true);
    widgets.rarity->_rareToggle = AddToggle(*rarityObject, "Rare", "Rare", true);
    widgets.rarity->_epicToggle = AddToggle(*rarityObject, "Epic", "Epic", true);
    widgets.rarity->_legendaryToggle = AddToggle(*rarityObject, "Legendary", "Legendary", true);
    widgets.rarity->_slotManager = grid;

    auto genesisObject = GameObject::Create("Genesis", &parent);
    widgets.genesis = genesisObject->AddComponent<GenesisSort>();
    auto& genesis = *widgets.genesis;
    genesis._darkMatterToggle = AddToggle(*genesisObject, "DarkMatter", "Dark matter", true);
    genesis._earthToggle = AddToggle(*genesisObject, "Earth", "Earth", true);
    genesis._fireToggle = AddToggle(*genesisObject, "Fire", "Fire", true);
    genesis._iceToggle = AddToggle(*genesisObject, "Ice", "Ice", true);
    genesis._toxicToggle = AddToggle(*genesisObject, "Toxic", "Toxic", true);
    genesis._waterToggle = AddToggle(*genesisObject, "Water", "Water", true);
    genesis._slotManager = grid;

    auto levelObject = GameObject::Create("LevelSort", &parent);
    widgets.level = levelObject->AddComponent<LevelSort>();
    // Both level toggles start off because no sort has been applied yet and the slots stand in
    // creation order.
    widgets.level->_highToLowToggle =
        AddToggle(*levelObject, "HighToLow", "Level: high to low", false);
    widgets.level->_lowToHighToggle =
        AddToggle(*levelObject, "LowToHigh", "Level: low to high", false);
    widgets.level->_slotManager = grid;

    auto searchObject = GameObject::Create("Search", &parent);
    widgets.search = searchObject->AddComponent<MarketSearchByName>();
    auto& search = *widgets.search;
    search._searchInputField =
        GameObject::Create("Input", searchObject.get())->AddComponent<ui::InputField>();
    search._searchInputField->SetTextComponent(
        scene_parts::AddLabel(*search._searchInputField->gameObject(), "Text"));
    search._searchContainer = GameObject::Create("SearchContainer", searchObject.get());
    search._searchText = scene_parts::AddLabel(*search._searchContainer, "SearchText");
    // The search starts with no text, so its container is hidden while the featured heading stays
    // visible, the same state that clearing the text restores.
    search._searchContainer->SetActive(false);
    search._featureItemsTextContainer =
        scene_parts::AddLabel(*searchObject, "FeaturedItemsHeading", "Featured items")
            ->gameObjectPtr();
    search._bundleContainer = std::move(bundleArea);
    search._itemsRectTransform = std::move(itemsPanel);
    // The earlier widgets each took a copy of grid, so this move has to remain the last use of it.
    search._slotManager = std::move(grid);
    return widgets;
}

}  // namespace gorvane
