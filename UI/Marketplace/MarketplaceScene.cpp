/*
 * Builds the object trees of the store and of its checkout popup and hands the widgets to the two
 * screens through their public fields. The tap handlers of the slots, the back buttons and the buy
 * button are attached later by the screens' own Setup, so each builder has to finish filling the
 * fields before Setup runs. Parts are created before the parts that refer to them: the filters,
 * for example, take the finished grid and the two areas next to it.
 */
#include "UI/Marketplace/MarketplaceScene.h"

#include "Platform/UI/Layout.h"
#include "Platform/UI/ScrollRect.h"
#include "UI/Core/ScreenSceneParts.h"
#include "UI/Marketplace/MarketplaceScreen.h"
#include "UI/Marketplace/StorePopUp.h"
#include "UI/MonsterOverview/MonsterSceneParts.h"
#include "UI/Store/BundleOffers.h"
#include "UI/Store/BuyItemPopover.h"
#include "UI/Store/EventStore.h"
#include "UI/Store/MarketItemSlot.h"
#include "UI/Store/StoreFilters.h"
#include "UI/WalletCoins/WalletCoins.h"

namespace gorvane {

namespace {

using engine::GameObject;
using scene_parts::AddButton;
using scene_parts::AddLabel;
using scene_parts::Child;

// A vertical scroll area `name` whose Viewport/Content takes the rows.
std::shared_ptr<ui::ScrollRect> AddScrollArea(GameObject& parent, std::string name,
                                              std::shared_ptr<GameObject>& content) {
    // Nests Viewport under the scroll object and Content under Viewport. The content object is
    // returned through the reference parameter, because the caller has to put its rows there and
    // not on the scroll object itself.
    auto object = GameObject::Create(std::move(name), &parent);
    auto area = object->AddComponent<ui::ScrollRect>();
    auto viewport = GameObject::Create("Viewport", object.get());
    content = GameObject::Create("Content", viewport.get());
    content->AddComponent<ui::VerticalLayoutGroup>();
    area->SetViewport(viewport);
    area->SetContent(content);
    area->SetHorizontal(false);
    return area;
}

}  // namespace

void BuildMarketplaceScene(engine::Scene&, const MarketplaceSceneData& data) {
    auto screen = scene_parts::AddScreenRoot<MarketplaceScreen>("MarketplaceScreen");
    GameObject& root = *screen->gameObject();
    Child(root, "Background");

    auto topBar = GameObject::Create("TopBar", &root);
    screen->_backToHomeButtons = {
        scene_parts::AddBackToHomeButton(*topBar, "BackButton", "Back", data.home),
        scene_parts::AddBackToHomeButton(*topBar, "HomeButton", "Home", data.home)};

    // The balances and the way to buy credits; the store needs no button to itself.
    auto wallet = GameObject::Create("Wallet", &root);
    auto coins = wallet->AddComponent<WalletCoins>();
    coins->_gvtText = AddLabel(*wallet, "GVT");
    coins->_nrgText = AddLabel(*wallet, "NRG");
    coins->_crText = AddLabel(*wallet, "Credits");
    // The credits button exists only when there is a screen for it to open. Without that data both
    // fields keep their defaults and the header shows just the balances.
    if (data.credits) {
        coins->_iapCreditsButton = AddButton(*wallet, "CreditsButton", "+");
        coins->_iapCreditsScreenData = data.credits;
    }
    screen->_walletCoins = coins;

    auto featured = GameObject::Create("FeaturedBundle", &root);
    screen->_bundleCard = BundleCard::Create(*featured, "BundleCard");

    auto items = GameObject::Create("Items", &root);
    screen->_scrollRect = items->AddComponent<ui::ScrollRect>();
    screen->_marketItemSlotManager = MarketItemSlotManager::Create(*items, "Grid");
    screen->_rawImage = GameObject::Create("DragImage", &root)->AddComponent<ui::RawImage>();
    // The drag image starts hidden and is handed to the slot grid during the screen's set-up.
    screen->_rawImage->gameObject()->SetActive(false);

    auto filters = GameObject::Create("Filters", &root);
    // Must come after the slot manager, the featured area and the item area exist, since all three
    // are passed in here.
    AddStoreFilters(*filters, screen->_marketItemSlotManager, featured, items);

    // The event bundles show in place of the grid when the Events tab is chosen.
    screen->_eventStore = EventStore::Create(root, "Events");
    // Hidden at first so that the store opens on the grid; HandleSwitchStore later swaps the two
    // areas.
    screen->_eventStore->gameObject()->SetActive(false);
    screen->_buyItemPopover = BuyItemPopover::Create(root, "BuyItemPopover");

    scene_parts::AddMonsterSpawnPoints(*screen, root, 3.0f, -3.0f);
    screen->_popupScreenData = data.popup;
    screen->_introDialogueScreenData = data.introDialogueScreen;
    screen->_introDialogueData = data.introDialogue;
}

void BuildStorePopUpScene(engine::Scene&) {
    auto screen = scene_parts::AddScreenRoot<StorePopUp>("StorePopUpScreen");
    GameObject& root = *screen->gameObject();
    auto panel = GameObject::Create("Panel", &root);
    screen->_popup = panel;
    screen->_background = AddButton(*panel, "Background");
    screen->_closeButton = AddButton(*panel, "CloseButton", "Close");
    // The call also fills _container with the Content object, which is where the popup
    // instantiates its rows.
    screen->_scrollRect = AddScrollArea(*panel, "Rows", screen->_container);
    // Only the recipe for a row is stored here; the rows themselves are made in the popup's Setup.
    screen->_itemTemplate = CheckoutItem::Template();
    screen->_price = AddLabel(*panel, "Price");
    screen->_buyButton = AddButton(*panel, "BuyButton", "Buy");
}

}  // namespace gorvane
