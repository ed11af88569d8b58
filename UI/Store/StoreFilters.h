#pragma once
// The store's tabs, filters and search over the item grid:
//   MarketplaceTabs: five category toggles and the two main tabs (All items, Events), the
//     main tabs raising SwitchStoreEvent;
//   RaritySort, GenesisSort: rarity and genesis toggles, all switched on and locked while a
//     search text is present (CleanMarketFiltersEvent);
//   LevelSort: the two level-order toggles;
//   MarketSearchByName: the name search, which hides the featured-bundle area while a text is
//     present and grows the item panel to the top.
// Each wires itself when it starts (or on an earlier Setup call); without an event bus, all but
// the level sort stay unwired.
#include <memory>
#include <string>
#include <vector>

#include "Platform/Engine/GameObject.h"
#include "Platform/Services/EventBus.h"
#include "Platform/Tween/Tween.h"
#include "Platform/UI/InputField.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Toggle.h"
#include "UI/Store/MarketItemSlot.h"
#include "UI/Store/StoreEvents.h"

namespace gorvane {

class MarketplaceTabs : public engine::Component {
public:
    // Editor data.
    std::shared_ptr<ui::Toggle> _featured, _skills, _consumables, _bundles, _tokens;
    std::shared_ptr<ui::Toggle> _events, _allItems;
    std::shared_ptr<MarketItemSlotManager> _slotManager;

    void Setup();
    void HandleFeatured(bool isOn);
    void HandleSkills(bool isOn);
    void HandleConsumables(bool isOn);
    void HandleBundles(bool isOn);
    void HandleTokens(bool isOn);
    void HandleAllItems(bool isOn);
    void HandleEvents(bool isOn);
    // Kept for callers; it does nothing.
    void SelectTab(int) {}
    const std::shared_ptr<ui::ToggleGroup>& MainTabs() const { return _mainTabs; }

protected:
    void Start() override { Setup(); }

private:
    services::EventBus* _eventService = nullptr;
    std::shared_ptr<ui::ToggleGroup> _mainTabs;
    bool _wired = false;
};

// The common part of the rarity and genesis filters: wired once when it starts (not without an
// event bus), it switches all its toggles on and sets whether they can be changed on every
// CleanMarketFiltersEvent, and stops hearing it when destroyed.
class StoreElementFilter : public engine::Component {
public:
    // Editor data.
    std::shared_ptr<MarketItemSlotManager> _slotManager;

    void Setup();
    void HandleCleanMarketFiltersEvent(const CleanMarketFiltersEvent& e);

protected:
    // The toggles in the order they are cleaned.
    virtual std::vector<std::shared_ptr<ui::Toggle>> Toggles() const = 0;
    virtual void WireToggles() = 0;
    void Start() override { Setup(); }
    void OnDestroy() override { _eventHandles.RemoveAll(); }

private:
    services::ListenerSet _eventHandles;
    bool _wired = false;
};

class RaritySort : public StoreElementFilter {
public:
    // Editor data.
    std::shared_ptr<ui::Toggle> _commonToggle, _rareToggle, _epicToggle, _legendaryToggle;

    void HandleCommonToggleValueChanged(bool isOn);
    void HandleRareToggleValueChanged(bool isOn);
    void HandleEpicToggleValueChanged(bool isOn);
    void HandleLegendaryToggleValueChanged(bool isOn);

protected:
    std::vector<std::shared_ptr<ui::Toggle>> Toggles() const override {
        return {_commonToggle, _rareToggle, _epicToggle, _legendaryToggle};
    }
    void WireToggles() override;
};

class GenesisSort : public StoreElementFilter {
public:
    // Editor data.
    std::shared_ptr<ui::Toggle> _darkMatterToggle, _earthToggle, _fireToggle, _iceToggle,
        _toxicToggle, _waterToggle;

    void HandleDarkMatterToggleValueChanged(bool isOn);
    void HandleEarthToggleValueChanged(bool isOn);
    void HandleFireToggleValueChanged(bool isOn);
    void HandleIceToggleValueChanged(bool isOn);
    void HandleToxicToggleValueChanged(bool isOn);
    void HandleWaterToggleValueChanged(bool isOn);

protected:
    std::vector<std::shared_ptr<ui::Toggle>> Toggles() const override {
        return {_darkMatterToggle, _earthToggle, _fireToggle,
                _iceToggle,        _toxicToggle, _waterToggle};
    }
    void WireToggles() override;
};

class LevelSort : public engine::Component {
public:
    // Editor data.
    std::shared_ptr<ui::Toggle> _highToLowToggle, _lowToHighToggle;
    std::shared_ptr<MarketItemSlotManager> _slotManager;

    void Setup();
    // Each sorts on every change of its toggle's value, on or off.
    void HandleHighToLowToggleValueChanged(bool isOn);
    void HandleLowToHighToggleValueChanged(bool isOn);

protected:
    void Start() override { Setup(); }

private:
    bool _wired = false;
};

class MarketSearchByName : public engine::Component {
public:
    static constexpr float AnchorTweenSeconds = 0.2f;

    // Editor data.
    std::shared_ptr<engine::GameObject> _bundleContainer;
    std::shared_ptr<engine::GameObject> _searchContainer;
    std::shared_ptr<engine::GameObject> _featureItemsTextContainer;
    std::shared_ptr<engine::GameObject> _itemsRectTransform;
    std::shared_ptr<ui::Label> _searchText;
    std::shared_ptr<ui::InputField> _searchInputField;
    std::shared_ptr<MarketItemSlotManager> _slotManager;

    void Setup();
    void HandleSearchInputFieldValueChanged(const std::string& value);
    void SetBundlesEnable(bool value);
    float ItemContainerStartAnchor() const { return _itemContainerStartAnchor; }
    // The anchor tween under way, if any.
    const tween::TweenPtr& AnchorTween() const { return _anchorTween; }

protected:
    void Start() override { Setup(); }

private:
    float _itemContainerStartAnchor = 1;
    // Whether the bundle area shows, for a search without one.
    bool _bundlesShown = true;
    tween::TweenPtr _anchorTween;
    bool _wired = false;
};

// The filter widgets of the store, built under `parent`:
//   Tabs/{AllItems, Events, Featured, Skills, Consumables, Bundles, Tokens},
//   Rarity/{Common, Rare, Epic, Legendary},
//   Genesis/{DarkMatter, Earth, Fire, Ice, Toxic, Water},
//   LevelSort/{HighToLow, LowToHigh},
//   Search/{Input, SearchContainer/SearchText, FeaturedItemsHeading}.
// Every toggle starts on but the level toggles and the Events tab. `bundleArea` (hidden while a
// search text is present) and `itemsPanel` (whose upper anchor grows to the top meanwhile) may
// be null.
struct StoreFilterWidgets {
    std::shared_ptr<MarketplaceTabs> tabs;
    std::shared_ptr<RaritySort> rarity;
    std::shared_ptr<GenesisSort> genesis;
    std::shared_ptr<LevelSort> level;
    std::shared_ptr<MarketSearchByName> search;
};
StoreFilterWidgets AddStoreFilters(engine::GameObject& parent,
                                   std::shared_ptr<MarketItemSlotManager> grid,
                                   std::shared_ptr<engine::GameObject> bundleArea,
                                   std::shared_ptr<engine::GameObject> itemsPanel);

}  // namespace gorvane
