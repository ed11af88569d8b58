/*
 * Builds the object tree of the credits screen and the template of its offer cards in code.
 * BuildCreditsScene creates the root, fills in the fields that IAPCreditsScreen works with and
 * hands over the pack data, while the cards themselves are made later, when the screen
 * instantiates the template for each product.
 */
#include "UI/Credits/CreditsScene.h"

#include "UI/Core/ScreenSceneParts.h"
#include "UI/Credits/IAPCreditsScreen.h"
#include "UI/Credits/OfferCard.h"
#include "UI/Credits/Selection.h"
#include "UI/Widgets/SharedWidgets.h"

namespace gorvane {

engine::Prefab OfferCardTemplate(bool withAmount) {
    // The lambda builds one card for each instantiation, after this function has returned, so
    // withAmount is captured by value.
    return engine::Prefab{
        "OfferCard", [withAmount](engine::GameObject& root) {
            root.AddComponent<ui::Image>();
            auto card = root.AddComponent<OfferCard>();
            card->_icon = scene_parts::Child(root, "Icon")->GetComponent<ui::Image>();
            card->_title = scene_parts::AddLabel(root, "Title");
            card->_price = scene_parts::AddLabel(root, "Price");
            if (withAmount)
                card->_amount = scene_parts::AddLabel(root, "Amount");
            card->_discountFlag = scene_parts::Child(root, "DiscountFlag");
            card->_discount = scene_parts::AddLabel(*card->_discountFlag, "Discount");
            // The discount flag and the highlight below both start inactive, so a fresh card shows
            // neither a discount nor a selection.
            card->_discountFlag->SetActive(false);
            auto handler = root.AddComponent<SelectionHandler>();
            auto highlight = scene_parts::Child(root, "Highlight");
            scene_parts::AddLabel(*highlight, "Label", "Selected");
            handler->_highlight = highlight->GetComponent<ui::Image>();
            highlight->SetActive(false);
        }};
}

std::shared_ptr<IAPCreditsScreen> BuildCreditsScene(engine::Scene&,
                                                    std::shared_ptr<CreditsScreenData> data) {
    auto screen = scene_parts::AddScreenRoot<IAPCreditsScreen>("IAPCreditsScreen");
    engine::GameObject& root = *screen->gameObject();
    scene_parts::Child(root, "Background");
    scene_parts::AddLabel(root, "Title", "CREDITS");
    screen->_closeButton = scene_parts::AddButton(root, "CloseButton", "Close");
    screen->_offerCardsHolder = engine::GameObject::Create("Cards", &root);
    // The selection manager sits on the same object that becomes the parent of the cards.
    screen->_selectionManager = screen->_offerCardsHolder->AddComponent<SelectionManager>();
    auto buy = scene_parts::AddButton(root, "BuyButton");
    // ButtonWithText goes onto the button's own object and is wired to that button and its label.
    screen->_buyButton = buy->gameObject()->AddComponent<ButtonWithText>();
    screen->_buyButton->_button = buy;
    screen->_buyButton->_text = scene_parts::AddLabel(*buy->gameObject(), "Label", "Buy");
    screen->_waitingText = scene_parts::AddLabel(root, "WaitingText");
    // A credit pack's amount is in its title ("200 Credits"): its card has no amount label.
    screen->_offerCardTemplate = OfferCardTemplate(false);
    screen->_creditsItemDataRef = std::move(data);
    return screen;
}

}  // namespace gorvane
