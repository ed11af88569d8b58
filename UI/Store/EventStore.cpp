/*
 * Matches event bundles to their store entries, builds a card for each match and runs a snapping
 * carousel over the cards. EventStore::Setup creates the cards and starts each card's load, which
 * fills the texts and then creates and starts the content tiles. These loads run independently, so
 * cards fill in at different times. The carousel knows the cards only as children of its own
 * object; it counts them on its first update after Setup and then works from Update. Snapping and
 * scaling both derive from _scrollPos, the scroll position last seen while the pointer was held.
 */
#include "UI/Store/EventStore.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <utility>

#include "Backend/Services/IGlobalDatabaseService.h"
#include "Gameplay/Items/IItemService.h"
#include "Platform/Json/Enum.h"
#include "Platform/Log/Log.h"
#include "Platform/Services/ServiceLocator.h"
#include "UI/Core/ScreenSceneParts.h"
#include "UI/Home/AvatarLoader.h"
#include "UI/Store/StoreCatalogue.h"

namespace gorvane {

using store_parts::SetText;

namespace {

// Puts the avatar record's icon of `key` into `image` (released with the image's object); a
// failure is logged.
tasks::Task<void> ShowAvatar(std::shared_ptr<ui::Image> image, std::string key) {
    // Callers forget this task, so an exception has to be caught and logged here; no caller is
    // waiting to receive it.
    try {
        tasks::Task<void> showing = AvatarLoader::SetAvatarDataAsync(image, key);
        co_await showing;
    } catch (const std::exception& e) {
        log::Error("EventCard: the picture {} did not load: {}", key, e.what());
    }
}

}  // namespace

// ---- content tile -------------------------------------------------------------------------

engine::Prefab ItemCardBundle::Template() {
    return engine::Prefab{"ItemCardBundle", [](engine::GameObject& root) {
                              auto tile = root.AddComponent<ItemCardBundle>();
                              tile->_icon =
                                  scene_parts::Child(root, "Icon")->GetComponent<ui::Image>();
                              tile->_quantity = scene_parts::AddLabel(root, "Quantity");
                              tile->_specialFrame = scene_parts::Child(root, "SpecialFrame");
                              // Hidden until Load applies the glow flag.
                              tile->_specialFrame->SetActive(false);
                          }};
}

tasks::Task<void> ItemCardBundle::Setup(ItemStackDbo item, bool glow) {
    // An item without an id leaves the tile under its template name.
    if (gameObject() && !item.TargetId.empty())
        gameObject()->SetName(item.TargetId.Str());
    return Load(std::static_pointer_cast<ItemCardBundle>(shared_from_this()), std::move(item),
                glow);
}

tasks::Task<void> ItemCardBundle::Load(std::shared_ptr<ItemCardBundle> self, ItemStackDbo item,
                                       bool glow) {
    auto itemService = services::GetService<IItemService>();
    // Without the service the tile stays as the template built it, with neither icon nor quantity.
    if (!itemService)
        co_return;
    tasks::Task<std::shared_ptr<ItemData>> reading =
        itemService->GetItemDataAsync(item.TargetId.Str());
    std::shared_ptr<ItemData> data = co_await reading;
    // Missing item data costs the tile only its icon; the quantity and the frame below are still
    // set.
    if (data) {
        tasks::Task<std::shared_ptr<engine::Sprite>> loading =
            store_parts::LoadIconInto(self, self->_iconHold, data->NormalIconReference);
        std::shared_ptr<engine::Sprite> sprite = co_await loading;
        if (sprite && self->_icon) {
            self->_icon->SetSprite(sprite);
            self->_icon->SetPreserveAspect(true);
        }
    }
    SetText(self->_quantity, std::to_string(item.Quantity));
    if (self->_specialFrame)
        self->_specialFrame->SetActive(glow);
}

// ---- card ---------------------------------------------------------------------------------

engine::Prefab EventCard::Template() {
    return engine::Prefab{
        "EventCard", [](engine::GameObject& root) {
            auto card = root.AddComponent<EventCard>();
            card->_image = scene_parts::Child(root, "Image")->GetComponent<ui::Image>();
            card->_title = scene_parts::AddLabel(root, "Title");
            card->_description = scene_parts::AddLabel(root, "Description");
            card->_tag = scene_parts::Child(root, "Tag")->GetComponent<ui::Image>();
            card->_rarity = scene_parts::AddLabel(root, "Rarity");
            card->_price = scene_parts::AddLabel(root, "Price");
            card->_button = scene_parts::AddButton(root, "Button", "Buy");
            card->_container = engine::GameObject::Create("Contents", &root);
            card->_itemCard = ItemCardBundle::Template();
        }};
}

std::string EventCard::PictureKey(bool isFragment, bool isAbility) {
    if (isFragment && !isAbility)
        return "Event_Chickn_01a";
    if (isAbility && !isFragment)
        return "Event_Chickn_02a";
    if (!isAbility && !isFragment)
        return "Event_Chickn_03a";
    // The empty key tells Load to log the item and skip the picture instead of requesting one.
    return {};
}

std::string EventCard::TagKey(ItemRarity rarity) {
    return "SideFlag_" + std::string(json::EnumName(rarity));
}

tasks::Task<void> EventCard::Setup(BundleDbo bundle, ItemShopDbo itemShop) {
    // Stored before the load starts, so ItemShop() and the object's name are right while the card
    // is still empty.
    _itemShop = std::move(itemShop);
    if (gameObject() && !_itemShop.ItemId.empty())
        gameObject()->SetName(_itemShop.ItemId.Str());
    return Load(std::static_pointer_cast<EventCard>(shared_from_this()), std::move(bundle));
}

tasks::Task<void> EventCard::Load(std::shared_ptr<EventCard> self, BundleDbo bundle) {
    // A local copy keeps the whole load on one entry even if the field is replaced during the
    // wait.
    const ItemShopDbo shop = self->_itemShop;
    std::shared_ptr<ItemData> data;
    if (auto itemService = services::GetService<IItemService>()) {
        const std::string key = FirstCharToUpper(shop.ItemId.Str());
        tasks::Task<std::shared_ptr<ItemData>> reading =
            itemService->GetItemDataByExactlyIdAsync(key);
        data = co_await reading;
    }
    // Without item data the card stops here: no texts, no price, no tiles and no click listener.
    // Its object remains in the carousel and still takes a snap position.
    if (!data) {
        log::Error("EventCard: no item data for {}", shop.ItemId.Str());
        co_return;
    }
    // An item that is both a fragment and an ability has no picture; the rest of its card
    // still shows.
    const std::string picture = PictureKey(data->_isFragment, data->_isAbility);
    if (picture.empty())
        log::Error("EventCard: {} is both a fragment and an ability: no picture",
                   shop.ItemId.Str());
    else
        ShowAvatar(self->_image, picture).Forget();
    SetText(self->_title, data->Name);
    SetText(self->_description, data->ItemDescription);
    // The flag and the rarity text use the store entry's rarity, not anything from the item data.
    ShowAvatar(self->_tag, TagKey(shop.Rarity)).Forget();
    SetText(self->_rarity, std::string(json::EnumName(shop.Rarity)));
    SetText(self->_price, std::to_string(shop.PriceOptions ? shop.PriceOptions->Price : 0));
    if (self->_button) {
        // The card owns the button and the button keeps the listener, so a shared pointer here
        // would form a cycle that keeps the card alive. The handle kept in _clicks lets Dispose
        // remove the listener.
        std::weak_ptr<EventCard> weak = self;
        self->_clicks += self->_button->onClick.AddListener([weak] {
            if (auto card = weak.lock(); card && !card->IsDestroyed())
                card->HandleClick();
        });
    }
    if (!self->_container || !self->_itemCard.IsValid())
        co_return;
    for (std::size_t i = 0; i < bundle.Items.size(); ++i) {
        auto object = engine::Instantiate(self->_itemCard, self->_container.get());
        auto tile = object ? object->GetComponent<ItemCardBundle>() : nullptr;
        if (!tile)
            continue;
        self->_tiles.push_back(tile);
        // Each tile loads on its own without holding up the next. Only the last index sets glow:
        // with three stacks, i = 2 gives 3 == 3.
        tile->Spawn(tile->Setup(bundle.Items[i], i + 1 == bundle.Items.size()));
    }
}

void EventCard::HandleClick() {
    // Without an event bus the tap is dropped silently.
    if (!services::EventBus::Current())
        return;
    services::Raise(BuyEventBundleEvent{_itemShop});
}

void EventCard::Dispose() {
    // The card stays visible but no longer reacts to taps. OnDestroy calls this too, so it has to
    // tolerate a second call.
    _clicks.RemoveAll();
}

// ---- carousel -----------------------------------------------------------------------------

void CarouselManager::Setup() {
    // A repeated call changes nothing: the snap positions are not rebuilt, and a carousel that has
    // stopped does not start again.
    if (_started)
        return;
    _started = true;
    _waitFrames = 1;
}

void CarouselManager::InitializePositions() {
    // Every child of this object counts as a card, so anything else placed under it would shift
    // the snap positions. Five children give 0, 0.25, 0.5, 0.75 and 1.
    const std::size_t n = gameObject() ? gameObject()->children().size() : 0;
    _position.assign(n, 0.0f);
    // A single card rests at 0; the step 1 / (n − 1) needs two.
    for (std::size_t i = 0; n > 1 && i < n; ++i)
        _position[i] = static_cast<float>(i) / static_cast<float>(n - 1);
}

float CarouselManager::ScrollValue() const {
    return _scrollbar ? _scrollbar->horizontalNormalizedPosition() : 0.0f;
}

void CarouselManager::SetScrollValue(float value) {
    if (_scrollbar)
        _scrollbar->SetHorizontalNormalizedPosition(value);
}

void CarouselManager::UpdateScroll() {
    if (_position.empty())
        return;
    // The nearest card is measured from _scrollPos, not from the moving scroll value, so the
    // target stays the same while the view glides towards it. With five cards and a release at
    // 0.6, 0.5 is 0.1 away and 0.75 is 0.15 away, so 0.5 wins.
    float target = _position.front();
    float best = std::numeric_limits<float>::max();
    for (float position : _position) {
        const float distance = std::fabs(_scrollPos - position);
        // The strict comparison gives a tie to the earlier card: 0.125 lies midway between 0 and
        // 0.25 and goes to 0.
        if (distance < best) {
            best = distance;
            target = position;
        }
    }
    const float value = ScrollValue();
    // Covers a tenth of the remaining distance each frame, slowing as it nears the target: from
    // 0.6 towards 0.5 it goes to 0.59, then 0.581.
    SetScrollValue(value + (target - value) * 0.1f);
}

void CarouselManager::UpdateScale() {
    if (!gameObject())
        return;
    const auto& cards = gameObject()->children();
    // Children may have been added or removed since the positions were computed; the smaller count
    // keeps both indexes in range.
    const std::size_t n = std::min(cards.size(), _position.size());
    for (std::size_t i = 0; i < n; ++i) {
        // With a single card it is always the one at rest.
        const bool near =
            _position.size() < 2 ||
            std::fabs(_scrollPos - _position[i]) < 0.5f / static_cast<float>(_position.size() - 1);
        // A card counts as near within half a step, 0.125 for five cards, so at most one is
        // enlarged. The others ease down to 0.8: from 1 to 0.98, then 0.962.
        const float target = near ? 1.0f : 0.8f;
        // A reference, so the additions below change the card's transform directly.
        auto& scale = cards[i]->transform().localScale;
        scale.x += (target - scale.x) * 0.1f;
        scale.y += (target - scale.y) * 0.1f;
    }
}

void CarouselManager::Update(float) {
    if (!_started || !_isRunning)
        return;
    if (_waitFrames > 0) {
        --_waitFrames;
        if (_waitFrames > 0)
            return;
        // With the wait set to 1, the first update after Setup already gets here and goes on to
        // scroll and scale in the same frame.
        InitializePositions();
        if (_position.empty()) {
            _isRunning = false;
            return;
        }
    }
    // When PointerHeld is set, it alone decides and the scroll view's own drag state is not
    // consulted.
    const bool held = PointerHeld ? PointerHeld() : (_scrollbar && _scrollbar->isDragging());
    // While held, _scrollPos follows the view; after release it keeps the last value, which picks
    // the card to snap to. It starts at 0, so an untouched carousel rests on the first card.
    if (held)
        _scrollPos = ScrollValue();
    else
        UpdateScroll();
    // Runs after the branch above so that scaling uses this frame's _scrollPos.
    UpdateScale();
}

void CarouselManager::Dispose() {
    _isRunning = false;
    SetEnabled(false);
}

// ---- event store --------------------------------------------------------------------------

std::shared_ptr<EventStore> EventStore::Create(engine::GameObject& parent, std::string name) {
    using engine::GameObject;
    auto object = GameObject::Create(std::move(name), &parent);
    auto store = object->AddComponent<EventStore>();
    auto cards = GameObject::Create("Cards", object.get());
    auto scroll = object->AddComponent<ui::ScrollRect>();
    scroll->SetVertical(false);
    scroll->SetContent(cards);
    store->_container = cards;
    // The carousel sits on the cards' parent because it counts and scales its own children.
    store->_carouselManager = cards->AddComponent<CarouselManager>();
    store->_carouselManager->_scrollbar = scroll;
    store->_eventCardTemplate = EventCard::Template();
    return store;
}

void EventStore::Setup(const std::vector<BundleDbo>& bundles) {
    auto catalogue = services::GetService<IGlobalDatabaseService>();
    // With no catalogue or no item list, each bundle below is logged and left out, and the store
    // stays empty.
    auto entries = catalogue ? catalogue->FetchShopItems(false) : nullptr;
    struct Card {
        // Both pointers refer to data owned elsewhere, the argument and the item list, so these
        // records are only for use within this call.
        const BundleDbo* bundle;
        const ItemShopDbo* entry;
    };
    std::vector<Card> order;
    for (const BundleDbo& bundle : bundles) {
        const ItemShopDbo* entry = entries ? entries->TryGet(bundle.Id.Str()) : nullptr;
        if (!entry) {
            log::Error("EventStore: the bundle {} has no store entry; it is left out",
                       bundle.Id.Str());
            continue;
        }
        order.push_back({&bundle, entry});
    }
    // Sorts by the numeric value of the rarity, lowest first. Bundles A, B and C with values 2, 0
    // and 2 come out as B, A, C.
    std::stable_sort(order.begin(), order.end(), [](const Card& a, const Card& b) {
        return static_cast<int>(a.entry->Rarity) < static_cast<int>(b.entry->Rarity);
    });
    if (_container && _eventCardTemplate.IsValid())
        for (const Card& c : order) {
            auto object = engine::Instantiate(_eventCardTemplate, _container.get());
            auto card = object ? object->GetComponent<EventCard>() : nullptr;
            if (!card)
                continue;
            _cards.push_back(card);
            // Setup takes both by value, so the card's load has its own copies and may outlast
            // this call.
            card->Spawn(card->Setup(*c.bundle, *c.entry));
        }
    // This only arms the carousel; the children are counted in a later update, when the cards
    // created above are in place.
    if (_carouselManager)
        _carouselManager->Setup();
}

void EventStore::Dispose() {
    // Stops only the carousel. The cards remain, and each removes its own click listener when it
    // is destroyed.
    if (_carouselManager)
        _carouselManager->Dispose();
}

}  // namespace gorvane
