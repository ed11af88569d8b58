// The item popover, the stamina-item chooser, the item popover button and the new-items panel.
#include "tests/Support/IdleAuthenticationService.h"
#include "tests/UI/Popovers/ItemPopoverFixture.h"

namespace gorvane {
namespace {

using testing::Json;

// Tests here read the screens through shared pointers. OpenItem and OpenChooser hand back null
// when no screen of the wanted type became active, so a test asserts the pointer before it touches
// a widget.
class ItemPopoversTest : public testing::ItemPopoverTest {
protected:
    // Opens the item popover for `id` and lets its stock load.
    std::shared_ptr<ItemPopoverScreen> OpenItem(const std::string& id) {
        // Opening takes several frames, so the screen is awaited first; Settle then lets the stock
        // and icon answers arrive before a test reads the texts.
        popovers->OpenItemPopover(id);
        auto popover = WaitFor<ItemPopoverScreen>();
        Settle();
        return popover;
    }
    // Answers the item popover's confirmation with yes.
    ::testing::AssertionResult ConfirmUse() {
        // Confirm on the item popover only brings up the question. The yes button exists once the
        // confirmation screen is active, hence the wait between the two clicks. A failed click is
        // returned as it is, so the driver's own output ends up in the test message.
        if (auto clicked = Click("ItemPopover:ItemPopover/Panel/ConfirmButton"); !clicked)
            return clicked;
        if (!WaitFor<ConfirmationPopoverScreen>())
            return ::testing::AssertionFailure() << "no confirmation popover";
        return Click("ConfirmationPopover:ConfirmationPopover/Panel/YesButton");
    }
    std::shared_ptr<SelectItemPopoverScreen> OpenChooser() {
        popovers->OpenSelectItemPopover();
        auto chooser = WaitFor<SelectItemPopoverScreen>();
        Settle();
        return chooser;
    }
    // Lists the quantity texts in icon order and marks the highlighted icon with a star. {"0",
    // "2*"} reads as none of the first item, two of the second, and the second one selected.
    static std::vector<std::string> Quantities(const SelectItemPopoverScreen& chooser) {
        std::vector<std::string> shown;
        for (const auto& icon : chooser.Icons())
            shown.push_back(icon->_itemQuantity->text() + (icon->IsHighlighted() ? "*" : ""));
        return shown;
    }
};

TEST_F(ItemPopoversTest, ADnaResetFromTheDnaScreenIsSpentOnTheEditedMonster) {
    Own("bioCodeShift", 2);
    // The DNA editing screen listens first and answers with the monster it shows.
    auto edited = std::make_shared<testing::FakeMonster>("9");
    // The listener has to be in place before the popover opens, because the open event is raised
    // once during opening. Answering it with a monster makes the popover take monster 9; without
    // an answer it takes the roster's current one, 7, as the next test shows.
    listeners.Add<OpenItemPopoverEvent>([&](const OpenItemPopoverEvent&) {
        bus().Invoke(MonsterIndexEvent{edited, 1});
    });

    auto popover = OpenItem("bioCodeShift");
    ASSERT_TRUE(popover);
    EXPECT_EQ(popover->MonsterId(), "9");
    EXPECT_EQ(Text(popover->_itemNameText), "Bio Code Shift");
    EXPECT_EQ(Text(popover->_itemNameQuantityText), "1 X Bio Code Shift");
    EXPECT_EQ(Text(popover->_itemsAvailableText),
              "Bio Code Shift Available: <color=#2DC8FF>2</color>");
    EXPECT_EQ(Text(popover->_itemInfoText), "Frees the DNA points");
    EXPECT_TRUE(popover->_itemImage->sprite());
    EXPECT_TRUE(popover->_confirmButton->_button->interactable());

    ASSERT_TRUE(ConfirmUse());
    // Checked before Settle, so the popover has to go on the yes itself and not when the server's
    // reply comes in.
    EXPECT_TRUE(popover->IsDestroyed() || Open<ItemPopoverScreen>().empty())
        << "the popover closes at once on yes";
    Settle();
    EXPECT_EQ(raised, std::vector<std::string>{"monster 9"});
    // Reads the stored record as well as the event, which proves that the reset changed monster 9
    // on the server and was not just announced.
    auto stored = server->ReadStorage("Monsters", "nftId-9", userId);
    EXPECT_EQ(Json::parse(stored->Value)["attributes"][0]["currentValue"], 3);
    EXPECT_EQ(icons->loads, icons->releases) << "the icon is given back when the popover goes";
    EXPECT_TRUE(logs.Contains("item pop over dispose"));
}

TEST_F(ItemPopoversTest, AnEnergyItemRaisesTheMonsterThenTheStaminaGain) {
    Own("chowForNow", 1);
    auto popover = OpenItem("chowForNow");
    ASSERT_TRUE(popover);
    EXPECT_EQ(popover->MonsterId(), "7") << "the roster's current monster";
    ASSERT_TRUE(ConfirmUse());
    Settle();
    // The vector comparison fixes the order too: the updated monster is announced before the gain.
    // Chow For Now gives 50 here, while Cluck Charge gives 100 in the chooser test.
    EXPECT_EQ(raised, (std::vector<std::string>{"monster 7", "stamina 50"}));
}

TEST_F(ItemPopoversTest, OtherItemsArePlainUsesAndAnEmptyMonsterIdRaisesNothing) {
    Own("nameTag", 1);
    // Script sets the reply of one RPC and returns the list of requests it received, so the test
    // can check both how often the call was made and what it carried.
    auto uses = Script("useItemRpc", R"({"success":true,"message":"ok"})");
    ASSERT_TRUE(OpenItem("nameTag"));
    ASSERT_TRUE(ConfirmUse());
    Settle();
    ASSERT_EQ(uses->size(), 1u);
    EXPECT_EQ((*uses)[0], Json({{"monsterId", "7"}, {"itemId", "nameTag"}}));
    // A plain use succeeds without a monster or stamina event, unlike the reset and energy items
    // above.
    EXPECT_TRUE(raised.empty());

    // A reset that the server accepts for no monster announces no monster.
    Own("bioCodeShift", 1);
    // With an empty id on the current monster the request is still sent once. The reply then
    // carries an empty nftId, and that is what keeps the event from being raised.
    roster->current = std::make_shared<testing::FakeMonster>("");
    auto resets =
        Script("redistributePointsEffectRpc", R"({"success":true,"monster":{"nftId":""}})");
    ASSERT_TRUE(OpenItem("bioCodeShift"));
    ASSERT_TRUE(ConfirmUse());
    Settle();
    ASSERT_EQ(resets->size(), 1u);
    EXPECT_TRUE(raised.empty());
}

TEST_F(ItemPopoversTest, AnItemThatIsNotOwnedLeavesTheLaidOutTextsAndTheConfirmOff) {
    auto popover = OpenItem("cluckCharge");
    ASSERT_TRUE(popover);
    EXPECT_EQ(Text(popover->_itemNameText), "");
    EXPECT_EQ(Text(popover->_itemsAvailableText), "");
    // With no stock entry for the item, confirm stays off, so an item the player does not own
    // cannot reach the use request.
    EXPECT_FALSE(popover->_confirmButton->_button->interactable());
    EXPECT_EQ(Text(popover->_itemInfoText), "Restores stamina") << "the look still loads";

    // A refused use is silent.
    Own("chowForNow", 1);
    auto recharges = Script("rechargeEnergyRpc", R"({"success":false,"errorMessage":"no"})");
    // The first popover is closed before the next one opens. Otherwise it would still be the
    // active ItemPopoverScreen and WaitFor could return it in place of the new one.
    popover->CloseSelf();
    ASSERT_TRUE(OpenItem("chowForNow"));
    ASSERT_TRUE(ConfirmUse());
    Settle();
    // One recorded request shows that the use did reach the server, so the empty event list comes
    // from the refusal and not from a click that did nothing.
    EXPECT_EQ(recharges->size(), 1u);
    EXPECT_TRUE(raised.empty());
}

TEST_F(ItemPopoversTest, APopoverMissingAServiceAddsNoListener) {
    // The null registration has to come before the popover opens, as the popover looks its
    // services up while it is being set up. The screen still opens, but it stays blank and the
    // fixture's item service is not asked for anything.
    locator().Register<IItemService>(nullptr);
    Own("chowForNow", 1);
    auto popover = OpenItem("chowForNow");
    ASSERT_TRUE(popover);
    EXPECT_EQ(Text(popover->_itemNameText), "");
    EXPECT_TRUE(itemService->asked.empty());
}

TEST_F(ItemPopoversTest, AChooserWithoutOwnedEnergyItemsOffersNothing) {
    auto chooser = OpenChooser();
    ASSERT_TRUE(chooser);
    EXPECT_EQ(Text(chooser->_tittleText), "Choose one item to use");
    // Neither entry has a star: with zero of both items there is no default selection, which
    // leaves the description empty and confirm off.
    EXPECT_EQ(Quantities(*chooser), (std::vector<std::string>{"0", "0"}));
    EXPECT_FALSE(chooser->_confirmButton->interactable());
    EXPECT_EQ(Text(chooser->_descriptionText), "");
}

TEST_F(ItemPopoversTest, TheFirstOwnedItemIsSelectedAndAnUnownedOneCannotBeUsed) {
    // Owning just the second item makes the default choice visible: the chooser passes over index
    // 0 with its quantity of 0 and selects index 1, giving {"0", "2*"}.
    Own("cluckCharge", 2);
    auto chooser = OpenChooser();
    ASSERT_TRUE(chooser);
    EXPECT_EQ(Quantities(*chooser), (std::vector<std::string>{"0", "2*"}));
    EXPECT_TRUE(chooser->_confirmButton->interactable());
    EXPECT_EQ(Text(chooser->_descriptionText),
              "Do you wish to use <color=#2DC8FF>Cluck Charge</color>, it will recover "
              "<color=#2DC8FF>100</color>% of Stamina");

    // Clicks the first icon, whose item is not owned. The selection still moves there, but the
    // text changes to the refusal and confirm is switched off, so selecting and being able to use
    // are separate states.
    ASSERT_TRUE(Click("SelectItemPopover:SelectItemPopover/Panel/Items/ItemIcon/Icon"));
    EXPECT_EQ(Quantities(*chooser), (std::vector<std::string>{"0*", "2"}));
    EXPECT_FALSE(chooser->_confirmButton->interactable());
    EXPECT_EQ(Text(chooser->_descriptionText),
              "You don't have <color=#2DC8FF>Chow For Now</color> to use");
}

TEST_F(ItemPopoversTest, UsingTheChosenItemRechargesTheMonsterAndCloses) {
    Own("cluckCharge", 1);
    auto refused = Script("rechargeEnergyRpc", R"({"success":false})");
    auto chooser = OpenChooser();
    ASSERT_TRUE(chooser);
    chooser->_confirmButton->Press();
    Settle();
    ASSERT_EQ(refused->size(), 1u);
    EXPECT_EQ((*refused)[0], Json({{"monsterId", "7"}, {"itemId", "cluckCharge"}}));
    EXPECT_FALSE(chooser->IsDestroyed()) << "a refusal leaves the chooser open";
    // After a refusal confirm stays off until an icon is selected again, so the same press cannot
    // be repeated straight away.
    EXPECT_FALSE(chooser->_confirmButton->interactable());

    // Puts the regular inventory handlers back in place of the scripted refusal, so the second
    // attempt is answered with success.
    InventoryRpcs::Install(*server);
    // Selecting the owned icon turns confirm on again; without this step the next press would do
    // nothing.
    chooser->Icons()[1]->_itemButton->Press();
    chooser->_confirmButton->Press();
    Settle();
    EXPECT_EQ(raised, (std::vector<std::string>{"monster 7", "stamina 100"}));
    EXPECT_TRUE(Open<SelectItemPopoverScreen>().empty());
}

TEST_F(ItemPopoversTest, OnlyTheIconsOfTheNewestChooserReactToSelections) {
    Own("chowForNow", 1);
    auto first = OpenChooser();
    ASSERT_TRUE(first);
    // Keeping shared pointers to the old icons lets the test inspect them after their chooser is
    // gone.
    auto oldIcons = first->Icons();
    ASSERT_TRUE(Click("SelectItemPopover:SelectItemPopover/Panel/CloseButton"));
    Settle();
    auto second = OpenChooser();
    ASSERT_TRUE(second);
    ASSERT_NE(second, first);
    // Index 1 is not owned, yet the highlight moves to it, so the new icons are listening: {"1",
    // "0*"}.
    second->Icons()[1]->_itemButton->Press();
    EXPECT_EQ(Quantities(*second), (std::vector<std::string>{"1", "0*"}));
    for (const auto& icon : oldIcons)
        EXPECT_TRUE(icon->IsDestroyed());
}

TEST_F(ItemPopoversTest, TheButtonOpensThePopoverForTheItemOfItsType) {
    auto object = engine::GameObject::Create("EnergyButton");
    // The id and type are assigned before EndBuild, so the component has both when its build
    // finishes. No ui::Button is added by hand, which is why the test then checks that one is
    // there.
    engine().BeginBuild(engine().scenes().activeScene());
    auto button = object->AddComponent<ItemPopoverButton>();
    button->EnergyPotionId = "chowForNow";
    button->_popoverType = ItemPopoverType::EnergyPotion;
    engine().EndBuild();
    ASSERT_TRUE(button->_button) << "the button it needs is added";
    // The popover type picks which of the component's ids is used; EnergyPotion leads to
    // EnergyPotionId.
    EXPECT_EQ(button->Id(), "chowForNow");
    button->SetInteractable(false);
    EXPECT_FALSE(button->_button->Press());
    button->SetInteractable(true);
    ASSERT_TRUE(button->_button->Press());
    auto popover = WaitFor<ItemPopoverScreen>();
    ASSERT_TRUE(popover);
    Settle();
    EXPECT_EQ(popover->ItemId(), "chowForNow");
}

// Enough of the authentication service for the panel to find one.
using PresentAuthentication = testing::IdleAuthenticationService;

TEST_F(ItemPopoversTest, TheNewItemsPanelStartsHiddenAndShowsTheReceivedItem) {
    auto panelObject = engine::GameObject::Create("NewItems");
    auto panel = panelObject->AddComponent<PopupShowNewItems>();
    panel->_cGroup = panelObject->AddComponent<ui::CanvasGroup>();
    auto loadingObject = engine::GameObject::Create("Loading");
    panel->_loadingBg = loadingObject->AddComponent<ui::CanvasGroup>();
    panel->_displayText =
        engine::GameObject::Create("Text", panelObject.get())->AddComponent<ui::Label>();
    panel->_confirmBttn =
        engine::GameObject::Create("Ok", panelObject.get())->AddComponent<ui::Button>();
    panel->_closePopupBttn =
        engine::GameObject::Create("Close", panelObject.get())->AddComponent<ui::Button>();

    // Setup returns early while no authentication service is registered, so the panel object stays
    // active. The same call after registration hides it, which shows that Setup may be run again.
    panel->Setup();
    EXPECT_TRUE(panelObject->activeSelf()) << "without the authentication service: untouched";

    locator().Register<IAuthenticationService>(std::make_shared<PresentAuthentication>());
    panel->Setup();
    EXPECT_FALSE(panelObject->activeSelf());
    EXPECT_EQ(panel->_cGroup->alpha(), 0.0f);
    EXPECT_FALSE(panel->_cGroup->blocksRaycasts());

    panel->ShowPopup("Cluck Charge");
    EXPECT_EQ(panel->_displayText->text(), "You just received: Cluck Charge");
    EXPECT_TRUE(panelObject->activeSelf());
    EXPECT_EQ(panel->_cGroup->alpha(), 1.0f);
    EXPECT_TRUE(panel->_cGroup->interactable());
    // The loading layer is made transparent and also stops taking raycasts, since an invisible
    // group that still blocked them would swallow the clicks meant for the panel's buttons.
    EXPECT_EQ(panel->_loadingBg->alpha(), 0.0f);
    EXPECT_FALSE(panel->_loadingBg->blocksRaycasts());
    EXPECT_FALSE(panel->_loadingBg->interactable());

    ASSERT_TRUE(panel->_confirmBttn->Press());
    EXPECT_FALSE(panelObject->activeSelf());
    // Confirm has already hidden the panel, so it is shown again before the close button is tried.
    panel->ShowPopup("Name Tag");
    ASSERT_TRUE(panel->_closePopupBttn->Press());
    EXPECT_FALSE(panelObject->activeSelf());
}

}  // namespace
}  // namespace gorvane
