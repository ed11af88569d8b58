#pragma once
// The event store: a card per event bundle in a horizontal carousel that snaps to the nearest
// card and enlarges the card it rests on.
//   EventStore: creates the cards (ordered by the rarity of their store entry) and starts the
//     carousel;
//   EventCard: a bundle's picture, title, description, rarity flag, price and contents; a tap
//     raises BuyEventBundleEvent;
//   ItemCardBundle: one content tile (icon, quantity, a highlight frame on the last tile);
//   CarouselManager: the snapping and scaling, once per frame while it runs.
//
// Objects: EventStore/Cards/<card: item id>/{Image, Title, Description, Tag, Rarity, Price,
// Button, Contents/<tile: item id>/{Icon, Quantity, SpecialFrame}}.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Backend/Dbos/BundleDbo.h"
#include "Backend/Dbos/ItemShopDbo.h"
#include "Backend/Dbos/ItemStackDbo.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Services/EventBus.h"
#include "Platform/Tasks/Task.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/ScrollRect.h"
#include "Platform/UI/Selectable.h"
#include "UI/Store/BundleOffers.h"
#include "UI/Store/StoreEvents.h"

namespace gorvane {

class ItemCardBundle : public engine::Component {
public:
    // Editor data.
    std::shared_ptr<ui::Image> _icon;
    std::shared_ptr<ui::Label> _quantity;
    std::shared_ptr<engine::GameObject> _specialFrame;

    static engine::Prefab Template();
    // Callers start it without waiting.
    tasks::Task<void> Setup(ItemStackDbo item, bool glow);
    const std::shared_ptr<engine::Sprite>& Icon() const { return _iconHold.sprite(); }

protected:
    void OnDestroy() override { _iconHold.Release(); }

private:
    static tasks::Task<void> Load(std::shared_ptr<ItemCardBundle> self, ItemStackDbo item,
                                  bool glow);
    IconHold _iconHold;
};

class EventCard : public engine::Component {
public:
    // Editor data.
    engine::Prefab _itemCard;
    std::shared_ptr<engine::GameObject> _container;
    std::shared_ptr<ui::Label> _price;
    std::shared_ptr<ui::Button> _button;
    std::shared_ptr<ui::Image> _image;
    std::shared_ptr<ui::Label> _title, _description;
    std::shared_ptr<ui::Image> _tag;
    std::shared_ptr<ui::Label> _rarity;

    static engine::Prefab Template();
    // The picture key of an item: "Event_Chickn_01a" for a fragment, "Event_Chickn_02a" for an
    // ability, "Event_Chickn_03a" for neither; empty for both.
    static std::string PictureKey(bool isFragment, bool isAbility);
    // "SideFlag_<rarity name>".
    static std::string TagKey(ItemRarity rarity);

    // Callers start it without waiting.
    tasks::Task<void> Setup(BundleDbo bundle, ItemShopDbo itemShop);
    void HandleClick();
    void Dispose();
    const std::vector<std::shared_ptr<ItemCardBundle>>& Tiles() const { return _tiles; }
    const ItemShopDbo& ItemShop() const { return _itemShop; }

protected:
    void OnDestroy() override { Dispose(); }

private:
    static tasks::Task<void> Load(std::shared_ptr<EventCard> self, BundleDbo bundle);
    ItemShopDbo _itemShop{};
    std::vector<std::shared_ptr<ItemCardBundle>> _tiles;
    services::ListenerSet _clicks;  // on _button
};

class CarouselManager : public engine::Component {
public:
    // Runs a step per frame once set up.
    CarouselManager() { EnableUpdate(); }

    // Editor data: the scroll view of the cards (its horizontal position, 0 to 1).
    std::shared_ptr<ui::ScrollRect> _scrollbar;
    // Whether the primary pointer is held; by default, whether the scroll view is dragged.
    std::function<bool()> PointerHeld;

    // Waits one frame (the cards are in place), then runs until disposed. With no card the
    // loop ends at once.
    void Setup();
    // One snap position per card: i / (n − 1); a single card rests at 0.
    void InitializePositions();
    void UpdateScroll();
    void UpdateScale();
    void Dispose();

    bool IsRunning() const { return _isRunning; }
    bool Started() const { return _started; }
    float ScrollPos() const { return _scrollPos; }
    const std::vector<float>& Positions() const { return _position; }
    float ScrollValue() const;
    void SetScrollValue(float value);

protected:
    void Update(float deltaTime) override;

private:
    float _scrollPos = 0;
    std::vector<float> _position;
    bool _isRunning = true;
    bool _started = false;
    int _waitFrames = 0;
};

class EventStore : public engine::Component {
public:
    // Editor data: the cards go under `_container`, the carousel's own object.
    std::shared_ptr<engine::GameObject> _container;
    engine::Prefab _eventCardTemplate;
    std::shared_ptr<CarouselManager> _carouselManager;

    // EventStore/{Cards (a horizontal scroll view, the carousel)}.
    static std::shared_ptr<EventStore> Create(engine::GameObject& parent, std::string name);

    // The bundles' cards, ordered by the rarity of their store entry (stable); a bundle without
    // a store entry is logged and left out. Starts the carousel.
    void Setup(const std::vector<BundleDbo>& bundles);
    void Dispose();
    const std::vector<std::shared_ptr<EventCard>>& Cards() const { return _cards; }

private:
    std::vector<std::shared_ptr<EventCard>> _cards;
};

}  // namespace gorvane
